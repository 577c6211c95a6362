/*
 * Holds the addresses of the football database's parts, not copies of them. dbInstallDatabaseFile
 * points the file-backed slots into a loaded image, dbSetSlot installs a single one, and the
 * accessors hand out what the slots hold. A second registry does the same for the tables of the
 * data language, whose overlay is selected here and whose kept copies have a fixed layout in one
 * heap block. The user teams' records and the per-team tables are made on first use; dbResetAll
 * clears their contents along with both registries.
 */
#include "football/database.h"

#include "competition/mode_blocks.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/teams.h"
#include "football/user_data.h"
#include "overlays/database/database_lang.h"
#include "overlays/league_prog/league_prog.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "runtime/settings.h"

#include <array>
#include <cstring>

namespace {

// Bytes in each slot, by slot number. Language tables that mirror a slot take their size from
// here, so a change can also move tables in the language store.
constexpr std::array<u32, kDbSlotCount> kSlotSizes = {
    5048, 5048, 156, 1550, 3108, 618760, 22816, 1725, 4608, 3450, 9216, 30552,
    87480, 48640, 11880, 8356, 8356, 155624, 73528, 260, 260, 65340, 828, kDbFileSize};

// Byte offset of each slot in the image, -1 for those the file does not hold. Slot 19 follows slot
// 0 directly, 12 + 5048 = 5060, and slot 23 is the whole image.
constexpr std::array<s32, kDbSlotCount> kSlotOffsets = {
    12, -1, 5320, 5488, 7038, 32988, 10160, 652588, 654313, 658922, 662372, 757020,
    787572, 875052, 745128, -1, -1, 923704, 671588, 5060, -1, -1, 651748, 0};

// The install order of the file-backed slots.
constexpr u8 kInstallOrder[] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 22, 23};

std::array<u32, kDbSlotCount> gSlots{};
std::array<u32, kLangTables> gLangTables{};
UserTeamRecord* gUserTeams[2] = {nullptr, nullptr};
u8* gTeamTables = nullptr;
u32 gStore = 0;   // the language table store

constexpr u32 kTeamTable1 = kTeamCount;
constexpr u32 kTeamTable4 = kTeamCount * 4;
constexpr u32 kTeamTablesSize = 3 * kTeamTable1 + 3 * kTeamTable4;

// Made on first use and kept: dbResetAll zeroes the tables in place, so pointers to them stay
// valid.
u8* teamTables() {
    if (!gTeamTables) gTeamTables = static_cast<u8*>(mem::staticAlloc(kTeamTablesSize));
    return gTeamTables;
}

// i must be 0 or 1, for team 371 or 372. The record is made once and keeps its address.
UserTeamRecord* userTeam(u32 i) {
    if (!gUserTeams[i]) gUserTeams[i] = mem::staticRecord<UserTeamRecord>();
    return gUserTeams[i];
}

// Does no range check; a slot number from outside goes through dbSlot, which has one.
u8* slot(u32 s) { return mem::ptr<u8>(gSlots[s]); }

// Overlay of each data language 0-18.
constexpr u8 kLangOverlays[19] = {2, 3, 4, 6, 12, 7, 2, 2, 14, 2, 10, 8, 11, 5, 13, 9, 1, 15, 2};
// One past the last data language, so it serves both as the range limit and as the mark that no
// overlay has been selected.
constexpr u32 kNoLanguage = 19;
u32 gOverlayLanguage = kNoLanguage;

}  // namespace

s32 dbSlotOffset(u32 s) { return s < kDbSlotCount ? kSlotOffsets[s] : -1; }

// dbInstallDatabaseFile does not look at the size, so an image has to pass here before it is
// installed.
int dbImageSizeOk(u32 size, const char* source) {
    if (size == kDbFileSize) return 1;
    logf("database: image from %s refused: %u bytes, want %u", source ? source : "?", size, kDbFileSize);
    return 0;
}

// The slots point into the image, which must stay in memory as long as they are used. A null image
// installs nothing and returns the current one.
u8* dbInstallDatabaseFile(u8* image) {
    if (!image) return slot(DB_SLOT_IMAGE);
    // A slot in the install order needs a real offset; -1 would place it one byte before the
    // image.
    for (u8 s : kInstallOrder) dbSetSlot(image + kSlotOffsets[s], s);
    return image;
}

// A null p is a query: it returns the slot's present address and changes nothing, so emptying the
// slots is left to dbResetAll. Installing some slots writes to the block, because names are
// terminated in place.
u8* dbSetSlot(u8* p, u32 s) {
    if (s >= kDbSlotCount) return nullptr;
    if (!p) return slot(s);
    gSlots[s] = mem::addrOf(p);
    // The user team's record keeps its own reference to the data block, and it must follow the
    // slot: the custom emblem lookups go through the record.
    if (s == DB_SLOT_USER_TEAM_A || s == DB_SLOT_USER_TEAM_B) userTeam(s - DB_SLOT_USER_TEAM_A)->dataBlock.set(p);
    // Names from the image and the card end inside their fields, so that no
    // reader runs past one into the next record.
    if (s == DB_SLOT_CLUB_RECORDS) dbTeamRecordsTerminateNames(p, kSlotSizes[s] / kClubRecordSize);
    if (s == DB_SLOT_USER_TEAM_A || s == DB_SLOT_USER_TEAM_B) dbTeamRecordsTerminateNames(p, 1);
    if (s == DB_SLOT_STADIUM_NAMES || s == DB_SLOT_LEAGUES) dbUserNamesTerminate(p, s);
    return p;
}

u8* dbSlot(u32 s) { return s < kDbSlotCount ? slot(s) : nullptr; }

// A slot out of range gives the size of the whole file, not 0.
u32 dbSlotSize(u32 s) { return s < kDbSlotCount ? kSlotSizes[s] : kDbFileSize; }

// Forgets the installed addresses but keeps the user team records and team tables allocated, only
// zeroed. With gStore at 0, the next dbLangStore call allocates again.
void dbResetAll() {
    gSlots.fill(0);
    gLangTables.fill(0);
    for (u32 i = 0; i < 2; ++i) std::memset(userTeam(i), 0, sizeof(UserTeamRecord));
    std::memset(teamTables(), 0, kTeamTablesSize);
    gOverlayLanguage = kNoLanguage;
    dbLangDataReset();
    gStore = 0;
}

// These return the slot's address at the time of the call, so a pointer fetched before a new
// install may be out of date. Slots 15, 21 and 23 have no accessor in this group and are reached
// through dbSlot.
u8* dbUserData() { return slot(0); }
u8* dbUserDataSaved() { return slot(1); }
u8* dbSlot2Block() { return slot(2); }
u8* dbNameSlots() { return slot(3); }
u8* dbLeagueRecords() { return slot(4); }
u8* dbBasePlayers() { return slot(5); }
u8* dbEditedPlayers() { return slot(6); }
u8* dbNationalShirtNumbers() { return slot(7); }
u8* dbClubShirtNumbers() { return slot(8); }
u8* dbNationalSquads() { return slot(9); }
u8* dbClubSquads() { return slot(10); }
u8* dbKitSetsNational() { return slot(11); }
u8* dbKitSetsClub() { return slot(12); }
u8* dbKitDesigns() { return slot(13); }
u8* dbClubRecords() { return slot(14); }
u8* dbUserTeam372Data() { return slot(16); }
u8* dbCustomEmblems() { return slot(17); }
u8* dbFormationRecords() { return slot(18); }
u8* dbGameOptions() { return slot(19); }
u8* dbGameOptionsSaved() { return slot(20); }
u8* dbColourBlocks() { return slot(22); }

// ---- per-language table registry

void dbLangTableSet(void* p, u32 entry) {
    // Entries 22 and 23 are dropped without a message; nothing else fills the registry, so their
    // addresses stay 0.
    if (entry >= kLangTables || entry == 22 || entry == 23) return;
    gLangTables[entry] = mem::addrOf(p);
}

u8* dbLangTable(u32 entry) { return entry < kLangTables ? mem::ptr<u8>(gLangTables[entry]) : nullptr; }

// An unknown entry gives 0 and would take no space in the store layout.
u32 dbLangTableSize(u32 entry) {
    switch (entry) {
    case LT_STADIUM_NAMES: return 24 * 61;
    case LT_BASE_PLAYERS: return kSlotSizes[5];
    case LT_EDITED_PLAYERS: return kSlotSizes[6];
    case LT_NATIONAL_SHIRTS_ALT: return kSlotSizes[7];
    case LT_CLUB_SHIRTS_ALT: return kSlotSizes[8];
    case LT_NATIONAL_SQUADS_ALT: return kSlotSizes[9];
    case LT_CLUB_SQUADS_ALT: return kSlotSizes[10];
    case LT_KITS_NATIONAL: return kSlotSizes[11];
    case LT_KITS_202: return 40 * kNationalKitSetSize;
    case LT_KITS_311: return 16 * kNationalKitSetSize;
    case LT_KITS_280: return 31 * kClubKitSetSize;
    case LT_KITS_CLUB: return kSlotSizes[12];
    case LT_KITS_331: return 19 * kClubKitSetSize;
    case LT_KITS_242: return 38 * kClubKitSetSize;
    case LT_FORMATIONS_202: return 40 * kFormationRecordSize;
    case LT_FORMATIONS_242: return 38 * kFormationRecordSize;
    case LT_EXTRA_PLAYERS: return kExtraPlayers * kPlayerRecordSize;
    case LT_SHIRTS_242: return 38 * 32;
    case LT_SQUADS_242: return 38 * 32 * 2;
    case LT_COLOUR_BLOCKS: return kSlotSizes[22];
    default: return 0;
    }
}

u8* dbLangNameSlotDefaults() { return dbLangTable(LT_STADIUM_NAMES); }
u8* dbLangBasePlayersDefault() { return dbLangTable(LT_BASE_PLAYERS); }
u8* dbLangEditedPlayersDefault() { return dbLangTable(LT_EDITED_PLAYERS); }
u8* dbLangNationalShirtNumbersAlt() { return dbLangTable(LT_NATIONAL_SHIRTS_ALT); }
u8* dbLangClubShirtNumbersAlt() { return dbLangTable(LT_CLUB_SHIRTS_ALT); }
u8* dbLangNationalSquadsAlt() { return dbLangTable(LT_NATIONAL_SQUADS_ALT); }
u8* dbLangClubSquadsAlt() { return dbLangTable(LT_CLUB_SQUADS_ALT); }
u8* dbLangKitSetsNationalDefault() { return dbLangTable(LT_KITS_NATIONAL); }
u8* dbLangKitSets202() { return dbLangTable(LT_KITS_202); }
u8* dbLangKitSets311() { return dbLangTable(LT_KITS_311); }
u8* dbLangKitSets280() { return dbLangTable(LT_KITS_280); }
u8* dbLangKitSetsClubDefault() { return dbLangTable(LT_KITS_CLUB); }
u8* dbLangKitSets331() { return dbLangTable(LT_KITS_331); }
u8* dbLangKitSets242() { return dbLangTable(LT_KITS_242); }
u8* dbLangFormations202() { return dbLangTable(LT_FORMATIONS_202); }
u8* dbLangFormations242() { return dbLangTable(LT_FORMATIONS_242); }
u8* dbLangExtraPlayers() { return dbLangTable(LT_EXTRA_PLAYERS); }
u8* dbLangShirtNumbers242() { return dbLangTable(LT_SHIRTS_242); }
u8* dbLangSquads242() { return dbLangTable(LT_SQUADS_242); }
u8* dbLangColourBlocksDefault() { return dbLangTable(LT_COLOUR_BLOCKS); }

// Three tables of one byte per team come first, then three of four bytes. With N teams they start
// at 0, N, 2N, 3N, 7N and 11N, and the last ends at 15N.
u8* dbTeamHomeStadiumTable() { return teamTables(); }
u8* dbTeamKitStyleTable() { return teamTables() + kTeamTable1; }
u8* dbTeamClimateTable() { return teamTables() + 2 * kTeamTable1; }
u8* dbTeamEmblemColourTable() { return teamTables() + 3 * kTeamTable1; }
u8* dbTeamTableA() { return teamTables() + 3 * kTeamTable1 + kTeamTable4; }
u8* dbTeamTableB() { return teamTables() + 3 * kTeamTable1 + 2 * kTeamTable4; }

// ---- the language table store

namespace {

// Table 2, the default copy of every base player (618,760 bytes), is not
// kept: the main arena could not hold it beside a match, and its sub-block is
// expanded straight into the database's own players where defaults are
// restored. Source-1 reads of base players answer null without it.
constexpr u8 kStoreEntries[] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 24, 25, 26, 27, 28};
constexpr s32 kStoreHeap = 1;   // the main arena: kept for the run

}  // namespace

// Sums the rounded sizes of the entries listed before this one, so reordering kStoreEntries moves
// the tables. Sizes are rounded up to 16: 1464 bytes take 1472. An entry that is not kept, such as
// 2, gives -1.
s32 dbLangStoreOffset(u32 entry) {
    u32 at = 0;
    for (u8 e : kStoreEntries) {
        if (e == entry) return s32(at);
        at += (dbLangTableSize(e) + 15) & ~15u;
    }
    return -1;
}

// Must walk and round exactly as dbLangStoreOffset does, or the last tables would run past the
// block.
u32 dbLangStoreSize() {
    u32 n = 0;
    for (u8 e : kStoreEntries) n += (dbLangTableSize(e) + 15) & ~15u;
    return n;
}

// Allocates on the first call and returns the same block from then on. A failed allocation is only
// logged.
u8* dbLangStore() {
    if (!gStore) {
        void* p = memCalloc(kStoreHeap, 1, dbLangStoreSize());
        if (!p) logf("database: no room for the %u-byte language table store on heap %d", dbLangStoreSize(), kStoreHeap);
        gStore = mem::addrOf(p);
    }
    return mem::ptr<u8>(gStore);
}

// ---- language overlay

s32 dbLangOverlayOf(u32 language) { return language < kNoLanguage ? kLangOverlays[language] : -1; }

void dbLangOverlaySelect(u32 language) {
    const s32 overlay = dbLangOverlayOf(language);
    if (overlay < 0) {
        logf("database: no language overlay for data language %u", language);
        return;
    }
    // Skips the load only when the language is the same and its overlay still occupies the area,
    // which another may have taken. Languages 0, 6, 7, 9 and 18 share overlay 2, yet a change
    // between them loads it again.
    if (gOverlayLanguage == language && ovlGetAreaOverlay(kDboArea) == overlay) return;
    ovlClearArea(kDboArea);
    ovlLoad(overlay);
    // Recorded without waiting for the file; dbLangOverlayIsLoaded tells when it is done.
    gOverlayLanguage = language;
}

int dbLangOverlayIsLoaded() {
    // With nothing recorded the id is no overlay's, which the loader never holds.
    return fileIsDone(ovlGetFileId(gOverlayLanguage == kNoLanguage ? -1 : kLangOverlays[gOverlayLanguage]));
}

// Byte 812 of the user data holds the language; without user data, setting 1 stands in.
u32 dbLanguage() {
    const u8* u = dbUserData();
    return u ? u[812] : cfgGet(1);
}

// ---- id spaces

TeamCategory dbTeamCategory(TeamId t) {
    // The tests run in rising order, so each range starts where the last one ended: 60-66 gives 2,
    // 67-201 gives 3, 202-241 gives 0.
    if (t <= 59) return 0;
    if (t <= 66) return 2;
    if (t <= 201) return 3;
    if (t <= 241) return 0;
    if (t <= 349) return 3;
    if (t == 350) return 0;
    if (t <= 357) return 3;
    if (t <= 362) return 0;
    if (t <= 370) return 3;
    if (t <= 372) {
        // A user team takes its base team's category. A base that is itself a user team gives 3 at
        // once, which keeps the recursion to one level.
        const TeamId base = userTeam(t - kUserTeamA)->baseTeam;
        return base == kUserTeamA || base == kUserTeamB ? 3 : dbTeamCategory(base);
    }
    return 0;
}

TeamCategory dbTeamCategoryAlias(TeamId t) { return dbTeamCategory(t); }

UserTeamRecord* dbUserTeamRecord(TeamId t) {
    return t == kUserTeamA || t == kUserTeamB ? userTeam(t - kUserTeamA) : nullptr;
}

UserTeamRecord* dbUserTeamRecordAlias(TeamId t) { return dbUserTeamRecord(t); }

// Resolves one level only: a user team based on the other user team gives that team's id.
TeamId dbBaseTeamId(TeamId t) {
    const UserTeamRecord* u = dbUserTeamRecord(t);
    return u ? u->baseTeam : t;
}

// Both records are resident for the whole run, so no block is ever made here.
UserTeamRecord* dbEnsureUserTeam372() { return userTeam(1); }

void dbNop() {}

// ---- mode hooks

bool dbCareerMode() { return gwbGameMode() == GAME_MODE_CAREER; }
// mdaIsActive is asked only in career mode.
bool dbCareerActive() { return dbCareerMode() && mdaIsActive(); }

int dbProgState() {
    // lpoProgState belongs to an overlay, so it may be called only while that overlay holds the
    // area and is ready; otherwise the state is 0.
    if (ovlGetAreaOverlay(kLpoArea) != kLpoOverlay || !ovlIsAreaReady(kLpoArea)) return 0;
    return lpoProgState();
}

bool dbMainMenuMode() { return gwbGameMode() == GAME_MODE_LEAGUE && flowGetMode(0) == 4; }

// A fixed address: the call neither loads nor checks anything, so a pointer from here does not
// show that the table is present.
const void* dbRegionTable() { return mem::ptr<const void>(kDboRegionTableAddr); }
