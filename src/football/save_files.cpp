/*
 * Moves the game's saved data between memory and the card: the database and profile as one set,
 * and a league team from a file of its own. Reading goes through savReadSet, which checks a
 * database that came without its trailer, and callers judge the profile themselves before
 * importing it. Writing hands both images to a single call and marks the live data as saved only
 * once that has succeeded. At boot the profile is loaded first, and a new save is created only if
 * the card has neither file.
 */
#include "football/save_files.h"

#include "console/log.h"
#include "console/utility_savedata.h"
#include "football/custom_emblems.h"
#include "football/database.h"
#include "football/settings_tracking.h"
#include "football/user_record.h"
#include "net/session_records.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr u16 kLastRealTeam = 349;
constexpr u16 kUserSquadFirst = 0x7020, kUserSquadLast = 0x709F;   // 371's and 372's squad ids
constexpr int kSquadOrderAt = 6;   // inside the formation record

// Brings the saved copies level with the live records. Either pair is skipped when one of its
// sides is absent.
void refreshSavedCopies() {
    if (u8* u = dbUserData(); u && dbUserDataSaved()) std::memcpy(dbUserDataSaved(), u, dbSlotSize(DB_SLOT_USER_DATA));
    if (u8* g = dbGameOptions(); g && dbGameOptionsSaved())
        std::memcpy(dbGameOptionsSaved(), g, dbSlotSize(DB_SLOT_GAME_OPTIONS));
}

// Copies bytes because the fields sit at arbitrary offsets in a byte buffer, where a direct u16
// load could be misaligned.
u16 rd16(const u8* p) {
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}

u32 rd32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

constexpr u32 kDataLanguageAt = 812, kLanguages = 19;   // in the user data record
constexpr u32 kEmblemLarge = 30, kEmblemSlots = 90, kEmblemBlocksAt = 104;
constexpr u32 kFirstEmblem = 354, kLastEmblem = 443;

}  // namespace

const char* savDatabaseImageFault(const u8* image) {
    // The message lives in this static buffer, so a returned text lasts only until the next call
    // that formats one.
    static char why[64];
    if (!image) return "no image";
    const s32 user = dbSlotOffset(DB_SLOT_USER_DATA), store = dbSlotOffset(DB_SLOT_EMBLEMS);
    if (user < 0 || store < 0) return "no layout";
    if (const u8 lang = image[user + kDataLanguageAt]; lang >= kLanguages) {
        std::snprintf(why, sizeof why, "data language %u", lang);
        return why;
    }
    const u8* s = image + store;
    // The first test must come first: the subtraction is unsigned and would wrap for a count above
    // 30. Each unit of the first count takes two from the second's limit, so 10 allows up to 40.
    if (s[4] > kEmblemLarge || s[5] > 2 * (kEmblemLarge - s[4])) {
        std::snprintf(why, sizeof why, "custom emblem counts %u and %u", s[4], s[5]);
        return why;
    }
    // One byte for each emblem id from 354 to 443, holding a slot below 90 or the no-slot mark.
    for (u32 i = 0; i < kEmblemSlots; ++i)
        if (s[6 + i] >= kEmblemSlots && s[6 + i] != kCustomEmblemNoSlot) {
            std::snprintf(why, sizeof why, "custom emblem %u in slot %u", kFirstEmblem + i, s[6 + i]);
            return why;
        }
    for (u32 slot = 0; slot < kEmblemLarge; ++slot) {
        const u8* block = s + kEmblemBlocksAt + slot * kCustomEmblemLargeBytes;
        // The id is examined only when the block's first byte is 1; with 0 there, whatever the id
        // field holds is accepted.
        if (block[0] > 1 || (block[0] == 1 && (rd32(block + 4) < kFirstEmblem || rd32(block + 4) > kLastEmblem))) {
            std::snprintf(why, sizeof why, "custom emblem block %u", slot);
            return why;
        }
    }
    return nullptr;
}

SavSet savReadSet(u8* database, u8* profile, bool log) {
    // The set is always read as two files, so a buffer the caller left out is replaced by a
    // full-sized scratch one that is dropped on return.
    std::vector<u8> dbScratch(database ? 0 : kDbFileSize), profileScratch(profile ? 0 : kUrecImageSize);
    SaveDlgSlot slots[2] = {
        {kSaveDatabaseName, database ? database : dbScratch.data(), kDbFileSize, kDbFileSize, 0, 0, 0, 0},
        {kSaveProfileName, profile ? profile : profileScratch.data(), kUrecImageSize, kUrecImageSize, 0, 0, 0, 0}};
    SaveDlgSetInfo info{};
    SavSet r{};
    r.result = saveDlgReadSet(kSaveFolder, slots, 2, &info);
    r.dbSize = slots[0].size;
    r.profileSize = slots[1].size;
    r.generation = info.generation;
    r.whole = info.whole;
    r.dbTaken = slots[0].taken;
    r.profileTaken = slots[1].taken;
    r.dbUnchecked = slots[0].unchecked;
    r.profileUnchecked = slots[1].unchecked;
    // Only an image that arrived without a trailer needs its fields examined here.
    if (r.dbSize >= 0 && r.dbUnchecked) {
        if (const char* why = savDatabaseImageFault(slots[0].buf ? static_cast<const u8*>(slots[0].buf) : nullptr)) {
            logf("save: %s%s refused: no check trailer and %s out of range; the disc's database is used",
                 kSaveDatabaseName, saveDlgNameSuffix(r.dbTaken), why);
            // Only dbSize records the refusal: result keeps the reader's value and the buffer
            // keeps the refused bytes, so callers must test dbSize before using the image.
            r.dbSize = SAVEDLG_ERR_DAMAGED;
        } else if (log) {
            logf("save: %s has no check trailer; loaded unchecked", kSaveDatabaseName);
        }
    }
    if (log && r.result == SAVEDLG_OK)
        logf("save: generation %u on the card (%s%s, %s%s)%s", r.generation, kSaveDatabaseName,
             r.dbSize >= 0 ? saveDlgNameSuffix(r.dbTaken) : " refused", kSaveProfileName,
             r.profileSize >= 0 ? saveDlgNameSuffix(r.profileTaken) : " none", r.whole ? "" : ", not one generation");
    return r;
}

// The text may sit in a static buffer that the next call overwrites.
const char* savLeagueTeamFault(const u8* record) {
    static char why[48];
    if (!record) return "no record";
    const u16 team = rd16(record + offsetof(UserTeamRecord, baseTeam));
    if (team == 0 || team > kLastRealTeam) {
        std::snprintf(why, sizeof why, "unknown team id %u", team);
        return why;
    }
    const u8* order = record + offsetof(UserTeamRecord, formation) + kSquadOrderAt;
    // These bytes serve as indexes into 32 players, so anything above 31 other than the 0xFF mark
    // would point past them.
    for (int k = 0; k < 32; ++k)
        if (order[k] > 31 && order[k] != 0xFF) return "squad order byte above 31";
    for (int i = 0; i < 32; ++i) {
        const u16 source = rd16(record + offsetof(UserTeamRecord, sourcePlayers) + 2 * i);
        const u16 squad = rd16(record + offsetof(UserTeamRecord, squad) + 2 * i);
        // A squad id of 0 passes as an empty place. The source id is tested first, so it is the
        // one named when both are wrong.
        if (source >= kBasePlayers || (squad && (squad < kUserSquadFirst || squad > kUserSquadLast))) {
            std::snprintf(why, sizeof why, "unknown player id %u", source >= kBasePlayers ? source : squad);
            return why;
        }
    }
    return nullptr;
}

s32 savLoadLeagueTeam() {
    UserTeamRecord* t = dbUserTeamRecord(kUserTeamA);
    u8* block = t ? t->dataBlock.get() : nullptr;
    if (!block) {
        logf("save: no user team 371 to load the career league team into");
        return SAVEDLG_ERR_ARG;
    }
    // One byte more than the 12,860 the format needs leaves room for a longer count, which the
    // exact size test below refuses.
    std::vector<u8> image(kLeagueTeamFileSize + 1, 0);
    const s32 n = saveDlgRead(kSaveFolder, kSaveLeagueTeamName, image.data(), u32(image.size()), kLeagueTeamFileSize);
    if (n < 0) {
        logf("save: no career league team: %s/%s: %s", kSaveFolder, kSaveLeagueTeamName, saveDlgErrorText(n));
        return n;
    }
    if (u32(n) != kLeagueTeamFileSize) {
        logf("save: career league team refused: %d bytes, not %u", n, kLeagueTeamFileSize);
        return SAVEDLG_ERR_DAMAGED;
    }
    if (const char* why = savLeagueTeamFault(image.data())) {
        logf("save: career league team refused: %s", why);
        return SAVEDLG_ERR_DAMAGED;
    }
    // The record in the file carries a pointer word from the session that wrote it. The copy
    // overwrites the live one, so it is kept aside and put back; otherwise dataBlock would point
    // at an unrelated address. All checks come before this point, which is why a refusal leaves
    // the team untouched.
    const Ptr32<u8> keep = t->dataBlock;
    std::memcpy(t, image.data(), kLeagueTeamRecordSize);
    t->dataBlock = keep;
    // The player data goes into the block the team already had, so nothing is allocated or
    // released.
    std::memcpy(block, image.data() + kLeagueTeamRecordSize, kLeagueTeamDataSize);
    logf("save: career league team loaded: team %u", t->baseTeam);
    return SAVEDLG_OK;
}

// The 64 bytes after the first four must contain a zero, or reading the name as a string would run
// on into the next field.
int savProfileImageOk(const u8* image, u32 size) {
    if (!image || size != kUrecImageSize) return 0;
    // the name must end inside its field
    const u8* name = image + 4;
    return std::memchr(name, 0, 64) != nullptr ? 1 : 0;
}

s32 savWriteAll() {
    u8* image = dbInstallDatabaseFile(nullptr);
    if (!image || !urecRecord()) {
        logf("save: nothing to save (no database or no user record)");
        return SAVEDLG_ERR_ARG;
    }
    // The profile is exported to a temporary image, while the database is written straight from
    // the installed one.
    std::vector<u8> profile(kUrecImageSize, 0);
    urecExport(profile.data());
    const SaveDlgFile files[2] = {{kSaveDatabaseName, image, kDbFileSize},
                                  {kSaveProfileName, profile.data(), kUrecImageSize}};
    u32 generation = 0;
    // Both files go in one call so that they share a generation, which savReadSet later reports as
    // whole.
    const s32 r = saveDlgWrite(kSaveFolder, files, 2, &generation);
    if (r != SAVEDLG_OK) {
        logf("save: failed: %s; the save on the card is unchanged", saveDlgErrorText(r));
        return r;
    }
    // Reached only after a successful write. Doing this earlier would make a failed save look
    // finished and lose track of the unsaved changes.
    refreshSavedCopies();
    sctClearDirty();
    logf("save: generation %u written: database and profile (%u matches, %u s played)", generation,
         u32(urecGetMatchesPlayed()), urecGetPlaySeconds());
    return SAVEDLG_OK;
}

int savLoadProfile() {
    if (!urecRecord()) return 0;
    std::vector<u8> image(kUrecImageSize, 0);
    // Reads the database as well, into scratch, because the profile is chosen as part of a set.
    const SavSet set = savReadSet(nullptr, image.data(), false);
    const s32 n = set.profileSize;
    // Having no profile is normal on a new card, so it is not logged as a refusal.
    if (n == SAVEDLG_ERR_NOT_FOUND) return 0;
    // The sign is tested first because an error code cast to u32 would become a huge size.
    if (n < 0 || !savProfileImageOk(image.data(), u32(n))) {
        logf("save: %s/%s%s refused: %s", kSaveFolder, kSaveProfileName, saveDlgNameSuffix(set.profileTaken),
             n < 0 ? "no whole copy" : "not a profile image");
        return 0;
    }
    if (set.profileUnchecked) logf("save: %s has no check trailer; loaded unchecked", kSaveProfileName);
    urecImport(image.data());
    logf("save: profile loaded: %u matches, %u s played", u32(urecGetMatchesPlayed()), urecGetPlaySeconds());
    return 1;
}

void savBootCheck() {
    const int profile = savLoadProfile();
    sessRecordsLoad();
    // A profile of 0 can also mean that one was refused. The two existence tests keep a damaged
    // save from being replaced by a fresh one.
    const bool cardEmpty =
        !profile && !saveDlgExists(kSaveFolder, kSaveDatabaseName) && !saveDlgExists(kSaveFolder, kSaveProfileName);
    if (!dbInstallDatabaseFile(nullptr)) return;
    sctSetSaveTargets(0, 0);
    if (cardEmpty) {
        logf("save: no save on the memory card; creating it");
        // The result is not used: a failed first save is logged and boot carries on.
        savWriteAll();
    }
}
