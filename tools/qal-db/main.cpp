// qal-db: shows what a football database holds, read through the program's
// own accessors from a disc folder.
//
//   qal-db dump [--teams|--players|--team ID] [--disc DIR]
//   qal-db kits HOME AWAY [--disc DIR]
//   qal-db emblems list [--ms DIR]
//   qal-db emblems export INDEX OUT.png [--ms DIR]
//   qal-db profile [--ms DIR] [--disc DIR]
#include "archive_reader.h"
#include "console/io.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/custom_emblems.h"
#include "console/utility_savedata.h"
#include "football/database.h"
#include "football/formations.h"
#include "football/kits.h"
#include "football/match_team_data.h"
#include "football/name_alias.h"
#include "football/players.h"
#include "football/squads.h"
#include "football/teams.h"
#include "football/user_data.h"
#include "football/user_record.h"
#include "football/save_files.h"
#include "overlays/defaultdataset/defaultdataset.h"
#include "runtime/game_work.h"
#include "screens/setup/kit_choice.h"
#include "screens/setup/setup_flow.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "runtime/packed_file.h"
#include "texture_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Printed to stdout with status 0 when asked for, and to stderr with status 2 when the arguments
// do not parse.
constexpr const char* kUsage =
    "usage: qal-db dump [--teams|--players|--team ID] [--disc DIR]\n"
    "       qal-db kits HOME AWAY [--disc DIR]\n"
    "       qal-db emblems list [--ms DIR]\n"
    "       qal-db emblems export INDEX OUT.png [--ms DIR]\n"
    "       qal-db profile [--ms DIR] [--disc DIR]\n"
    "\n"
    "Shows the football database of a disc folder (default: the sample disc, disc/\n"
    "beside the program), read through the program's own accessors.\n"
    "  dump              a summary: the image, the user data, the stadiums, the teams with players\n"
    "  --teams           every team that has players: id, category, names, emblem, stadium, squad size\n"
    "  --players         every base player with a name: id, name, shirt name, position, name call\n"
    "  --team ID         one team (0-372) with its kits, formations, role slots, key players and squad\n"
    "  kits HOME AWAY    the kit choice of a match between two teams (0-372): each side's kit\n"
    "                    byte, the officials' kit and the two side colours\n"
    "  --disc DIR        the disc folder to read\n"
    "  emblems list      the custom emblems of the memory card's saved database\n"
    "  emblems export    one of them as a 64 x 64 PNG; INDEX 0-89 for emblems 354-443,\n"
    "                    90 and 91 for the user teams' 444 and 445\n"
    "  profile           the profile saved on a memory card: play time, achievements, totals and\n"
    "                    the last ten matches (team names from the disc's database when it reads)\n"
    "  --ms DIR          the memory card folder (default: ms0/ beside the program)\n"
    "  --help            this text\n";

// The heap spans 8 MB. The scratch area starts 1 MB below it, so an overlay image larger than
// 0x100000 bytes there would run into the heap.
constexpr u32 kHeapBase = 0x09400000, kHeapEnd = 0x09C00000;
constexpr u32 kScratch = 0x09300000;   // overlay images are expanded here

// Returns 1 so that callers can write return fail(...) and end with the status for failed work; 2
// is kept for bad arguments.
int fail(const std::string& why) {
    std::fprintf(stderr, "qal-db: %s\n", why.c_str());
    return 1;
}

// The three archives a file id can point into. openDatabase() opens them all, and member() picks
// one for each read.
struct Disc {
    ArchiveFile sound, text, overlays;
};

// Splits a file id into an archive and a member: bits 16 to 18 choose the archive, the low 16 bits
// are the member's id. For 0x1D100 the category is 1, so member 0xD100 is read from text. Any
// category other than 0 and 1 goes to overlays. On failure the full id is put in front of the
// reader's own reason.
bool member(const Disc& d, u32 fileId, std::vector<u8>& out, std::string* why) {
    const u32 cat = fileId >> 16 & 7;
    const ArchiveFile& a = cat == 0 ? d.sound : cat == 1 ? d.text : d.overlays;
    if (!archiveMemberById(a, fileId & 0xFFFF, out, why)) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%05x", fileId);
        *why = std::string("file ") + id + ": " + *why;
        return false;
    }
    return true;
}

// A packed file expanded onto heap 1; null with a reason.
u8* expandPacked(const std::vector<u8>& packed, u32* size, std::string* why) {
    // Only a pointer at this stage: the length test below comes before packCheck, so a file too
    // short for a header is never read through it.
    auto* h = reinterpret_cast<const PackedHeader*>(packed.data());
    if (packed.size() < kPackedHeaderSize || !packCheck(h, u32(packed.size()))) {
        *why = "not a packed file";
        return nullptr;
    }
    const u32 out = packOutputSize(h);
    // An empty output still asks for one byte, so a null result can be taken to mean that the heap
    // is full.
    u8* dst = static_cast<u8*>(memAlloc(1, out ? out : 1));
    if (!dst || packExpandInto(h, u32(packed.size()), dst, out) < 0) {
        *why = dst ? "packed data damaged" : "out of memory";
        return nullptr;
    }
    *size = out;
    // The block lies on heap 1 and no caller here frees it. The database image is installed
    // straight from such a block, so it has to stay where it is.
    return dst;
}

// Loads the image, the language overlay, the language files, the team tables and the aliases, in
// that order. The first two are required and end the load when they fail. From the language files
// on, a problem is only printed and the load goes on, so why may hold a message even when the
// result is true.
bool loadDatabase(const Disc& d, std::string* why) {
    std::vector<u8> bytes;
    u32 size = 0;
    if (!member(d, 0x10000 | 0xD100, bytes, why)) return false;
    u8* image = expandPacked(bytes, &size, why);
    if (!image) {
        *why = "database image: " + *why;
        return false;
    }
    // Checked before installing, because after that the image is read by the accessors with no
    // size alongside it.
    if (!dbImageSizeOk(size, "the disc")) {
        *why = "database image has " + std::to_string(size) + " bytes, want " + std::to_string(kDbFileSize);
        return false;
    }
    dbInstallDatabaseFile(image);

    // The language overlay of the data language, as the program would load it.
    const s32 overlay = dbLangOverlayOf(dbLanguage());
    if (overlay < 0) {
        *why = "no language overlay for data language " + std::to_string(dbLanguage());
        return false;
    }
    if (!member(d, ovlGetFileId(overlay), bytes, why)) return false;
    // Overlay images are stored as they lie in their area.
    const u32 area = ovlAreaSize(ovlGetArea(overlay));
    // The area is cleared first, so an image shorter than its area is followed by zeros rather
    // than by leftovers. A longer one is cut to the area's size below, which keeps the copy in
    // bounds.
    std::memset(mem::ptr(kScratch), 0, area);
    if (bytes.size() > area) bytes.resize(area);
    std::memcpy(mem::ptr(kScratch), bytes.data(), bytes.size());
    if (!ovlRestoreAndInit(overlay, mem::ptr(kScratch))) {
        *why = "language overlay " + std::to_string(overlay) + " cannot be prepared";
        return false;
    }
    // Each language file stands alone: one that is missing or damaged is reported, and the next is
    // still tried.
    for (u8 f : kDdsLanguageFiles) {
        if (!member(d, dbLangFileId(f, dbLanguage()), bytes, why)) {
            std::fprintf(stderr, "qal-db: language file %u: %s\n", f, why->c_str());
            continue;
        }
        u8* block = expandPacked(bytes, &size, why);
        // The destinations for this file are set before its sub-blocks are expanded; keep that
        // order.
        ddsSetLanguageDestinations(f);
        // Sub-blocks are numbered across all files, so a file's count is the next file's first
        // number minus its own. A file starting at 10 with the next at 14 has four.
        const u32 first = dbLangFirstSubBlock(f), count = dbLangFirstSubBlock(f + 1) - first;
        if (!block || !dbLangDataExpand(block, size, first, count))
            std::fprintf(stderr, "qal-db: language file %u is damaged; its tables stay empty\n", f);
    }
    // The team tables of language data file 1, as the match set-up loads them.
    if (member(d, dbLangFileId(kTableFile, dbLanguage()), bytes, why)) {
        u8* block = expandPacked(bytes, &size, why);
        // This file takes the same route as those above but has its own call to set the
        // destinations, which again must come before the expansion.
        mtdTeamTablesSetDestinations();
        const u32 first = dbLangFirstSubBlock(kTableFile), count = dbLangFirstSubBlock(kTableFile + 1) - first;
        if (!block || !dbLangDataExpand(block, size, first, count))
            std::fprintf(stderr, "qal-db: language file %u is damaged; the team tables keep their defaults\n", kTableFile);
    } else {
        std::fprintf(stderr, "qal-db: language file %u: %s\n", kTableFile, why->c_str());
    }
    // The alias file is installed as read, with no expandPacked step. Without it the database
    // still counts as loaded.
    if (member(d, kNameAliasFileId, bytes, why)) {
        if (!dbNameAliasInstall(bytes.data(), u32(bytes.size()), 1)) std::fprintf(stderr, "qal-db: the alias file is damaged\n");
    } else {
        std::fprintf(stderr, "qal-db: %s\n", why->c_str());
    }
    return true;
}

// Counts filled slots, not slots: dbSquadSize gives the range to walk, and empty places within it
// are left out. A result of zero is how the dumps below recognise a team to skip.
u32 playersOf(TeamId t) {
    u32 n = 0;
    for (u32 s = 0; s < dbSquadSize(t); ++s) n += !dbPlayerIsEmpty(dbSquadPlayerId(t, s, 0));
    return n;
}

// The length is capped at 16 because the name may fill its field with no terminator. A missing
// name becomes an empty string, so the result can always be printed.
std::string shirtName(u32 id, TeamId team) {
    const char* s = dbPlayerShirtNameForTeam(id, team);
    return s ? std::string(s, strnlen(s, 16)) : "";
}

// Writes "#rrggbb" and its terminator, so out must hold 8 bytes. The colour starts as black in
// case the lookup leaves it untouched, and the fourth byte is not shown.
void rgb(TeamId t, s32 kit, u32 entry, char* out) {
    u8 c[4] = {0, 0, 0, 0};
    tkitColourToRgba(t, kit, entry, c);
    std::snprintf(out, 8, "#%02x%02x%02x", c[0], c[1], c[2]);
}

int dumpSummary() {
    char profile[46];
    dbUserNameText(profile);
    std::printf("database image: %u bytes, data language %u, system language %u\n", kDbFileSize, dbLanguage(),
                dbSystemLanguage());
    std::printf("profile name: %s\n", profile);
    std::printf("alias file: %u records\n", dbNameAliasCount());
    std::printf("stadiums:\n");
    // Stadium names come from the first name slots, so the stadium number serves directly as the
    // slot number.
    for (u32 n = 0; n < kStadiumCount; ++n) std::printf("  %2u %s\n", n, dbNameSlotTextOrDefault(n));
    std::printf("teams with players:\n");
    for (u32 t = 0; t < kTeamCount; ++t)
        if (const u32 n = playersOf(TeamId(t))) std::printf("  %3u %-24s %u players\n", t, dbTeamName(TeamId(t), 0, 0), n);
    return 0;
}

int dumpTeams() {
    std::printf("  id cat short name                     emblem stadium players\n");
    for (u32 i = 0; i < kTeamCount; ++i) {
        const TeamId t = TeamId(i);
        // The count is both the filter and the last column, so it is taken once.
        const u32 n = playersOf(t);
        if (!n) continue;
        std::printf("%4u %3u %-5s %-24s %6u %7u %7u\n", t, dbTeamCategory(t), dbTeamName(t, 1, 0), dbTeamName(t, 0, 0),
                    dbTeamEmblemId(t), dbTeamHomeStadium(t, 0), n);
    }
    return 0;
}

// The registered position, 0 for a player without an ability block.
u32 position(u32 id) {
    const PlayerAbilities* a = dbPlayerAbilities(id);
    // The position is the upper half of byte 1: 0x53 gives 5. A byte below 0x10 gives 0 as well,
    // so a 0 in the tables does not prove that the block is missing.
    return a ? a->bytes[1] >> 4 : 0;
}

int dumpPlayers() {
    std::printf("  id name                     shirt name       pos call\n");
    for (u32 id = 1; id < kBasePlayers; ++id) {
        // A player whose name part is that of the shared empty record has no entry of his own.
        // Skipping him leaves gaps in the printed ids.
        if (dbPlayerPart(id, 0, 0, 0) == dbEmptyPlayerRecord()->name) continue;
        std::printf("%4u %-24s %-16s %3u %5u\n", id, dbPlayerNameText(id, 0), shirtName(id, 0).c_str(), position(id),
                    dbPlayerNameCallCat(id, 0));
    }
    return 0;
}

// The team's three formations from its tables, the formation record's, its
// role slots and key players.
void dumpTactics(TeamId t) {
    // Prints one formation from 11 slot codes and 10 coordinate pairs. Slot 0 has no stored pair
    // and is shown at the fixed place (2,52), so the pair of slot s starts at 2 * (s - 1): slot 1
    // uses bytes 0 and 1, slot 10 uses bytes 18 and 19.
    auto formation = [](const char* label, const u8* codes, const u8* coords) {
        char name[16];
        frmFormationName(name, sizeof name, codes);
        std::printf("  %s %s, codes", label, name);
        for (u32 s = 0; s < 11; ++s) std::printf(" %u", codes[s]);
        std::printf(", places (2,52)");
        for (u32 s = 1; s < 11; ++s) std::printf(" (%u,%u)", coords[2 * (s - 1)], coords[2 * (s - 1) + 1]);
        std::printf("\n");
    };
    // The tables are read value by value and packed into the layout the formation record uses, so
    // both sources can be printed by the same lambda and compared line by line.
    for (int f = 0; f < 3; ++f) {
        u8 codes[11], coords[20];
        for (int s = 0; s < 11; ++s) codes[s] = u8(mtdFormationSlotCode(t, s, f));
        for (int s = 1; s < 11; ++s) {
            coords[2 * (s - 1)] = u8(mtdFormationSlotX(t, s, f));
            coords[2 * (s - 1) + 1] = u8(mtdFormationSlotY(t, s, f));
        }
        const std::string label = "formation " + std::to_string(f) + ":";
        formation(label.c_str(), codes, coords);
    }
    // A team without a formation record simply gets no such line. The codes and places are found
    // relative to a block that starts kLupBlocks bytes after the record's first six.
    if (const u8* r = dbTeamFormationRecord(t)) {
        const u8* b = r + 6 + kLupBlocks;
        formation("formation record:", b + kFbCodes, b + kFbCoords);
    }
    std::printf("  role slots:");
    for (int k = 0; k < 5; ++k) std::printf(" %d", mtdTeamRoleSlot(t, k));
    std::printf(", extra role slot %d\n", mtdTeamExtraRoleSlot(t));
    // Three key players are kept as parallel runs: their ids as 16-bit values at bytes 16, 18 and
    // 20, their roles at 22 to 24 and their shares at 25 to 27.
    const u8* tac = mtdTeamTacticsRecord(t);
    std::printf("  key players:");
    bool any = false;
    for (u32 k = 0; k < 3; ++k) {
        const u16 id = rdU16(tac + 16 + 2 * k);
        if (!id) continue;
        // 255 means that the player is not in this squad. His name is then not looked up for the
        // team, and a dash stands in for it.
        const u32 slot = dbSquadIndexOfPlayer(id, t);
        const char* name = slot == 255 ? "-" : dbPlayerNameTextForTeam(id, t);
        // any is false only until the first entry is printed, so it also decides on the separator.
        // The temporary slot text lives until printf returns, which makes its c_str() valid here.
        std::printf("%s %u %s (role %u, share %u, %s)", any ? ";" : "", id, name ? name : "-", tac[22 + k], tac[25 + k],
                    slot == 255 ? "not in the squad" : ("squad slot " + std::to_string(slot)).c_str());
        any = true;
    }
    std::printf("%s\n", any ? "" : " none");
}

int dumpTeam(TeamId t) {
    std::printf("team %u: %s (%s)\n", t, dbTeamName(t, 0, 0), dbTeamName(t, 1, 0));
    // The stadium name is tested for null before it is printed, because printf must not be given a
    // null string.
    std::printf("  category %u, country %u, emblem %u, home stadium %u (%s), kit-number style %u\n", dbTeamCategory(t),
                dbTeamCountry(t), dbTeamEmblemId(t), dbTeamHomeStadium(t, 0),
                dbNameSlotTextOrDefault(dbTeamHomeStadium(t, 0)) ? dbNameSlotTextOrDefault(dbTeamHomeStadium(t, 0)) : "-",
                dbTeamKitNumberStyle(t, 0));
    for (s32 k = 0; k < 2; ++k) {
        // A team may lack one of the two kits, and that kit's line is then left out.
        if (!tkitColourRecord(t, k)) continue;
        // Three separate buffers, since all three colours are arguments of the same printf.
        char a[8], b[8], c[8];
        rgb(t, k, 0, a);
        rgb(t, k, 1, b);
        rgb(t, k, 2, c);
        std::printf("  kit %d: shirt %s, shorts %s, socks %s\n", k, a, b, c);
    }
    dumpTactics(t);
    const u32 size = dbSquadSize(t);
    std::printf("  squad (%u of %u slots):\n", playersOf(t), size);
    std::printf("  slot  no     id name                     shirt name       pos\n");
    // Slots keep their own numbers, so empty ones show as gaps. The number of rows equals the
    // first count in the heading, because playersOf() applies the same test to the same slots.
    for (u32 s = 0; s < size; ++s) {
        const u16 id = dbSquadPlayerId(t, s, 0);
        if (dbPlayerIsEmpty(id)) continue;
        // 255 stands for no shirt number and is printed as a dash.
        const u8 no = dbSquadShirtNumber(t, s, 0);
        std::printf("  %4u %3s %6u %-24s %-16s %3u\n", s, no == 255 ? "-" : std::to_string(no).c_str(), id,
                    dbPlayerNameTextForTeam(id, t), shirtName(id, t).c_str(), position(id));
    }
    return 0;
}

// The choice the menu's match makes for the pair: the outfield kits as the
// set-up screens pick them, then the whole kit choice.
int showKits(TeamId home, TeamId away) {
    // The two kit calls take no arguments: they work on the shared match set-up. The mode and both
    // teams must therefore be in place first, and the results are read back from the same set-up
    // afterwards.
    gwbSetGameMode(GAME_MODE_EXHIBITION);
    MatchSetup* s = mstSetup();
    s->teamId[0] = home;
    s->teamId[1] = away;
    kitChooseOutfieldKits();
    kitChooseAll();
    for (int side = 0; side < 2; ++side) {
        const KitRgba& c = kitSideColor(side);
        const u8 k = s->sideKitChoice[side];
        // Bit 0 of the kit byte picks outfield kit 3 over 1, and any of bits 3 to 5 (mask 56)
        // picks keeper kit 2 over 0. A byte of 9 has bits 0 and 3 set and shows as kits 3 and 2; a
        // byte of 0 shows as 1 and 0.
        std::printf("side %d: team %u %s: kit byte %u (outfield kit %d, keeper kit %d), side colour %02X%02X%02X\n", side,
                    u32(s->teamId[side]), dbTeamName(s->teamId[side], 0, 0), u32(k), k & 1 ? 3 : 1, k & 56 ? 2 : 0, c.r,
                    c.g, c.b);
    }
    std::printf("officials' kit %u\n", u32(s->officialsKit));
    return 0;
}

// The card's save as the program reads it: database and profile as one set
// of the newest whole generation, under whichever of the three names.
SavSet readCardSet(const std::string& ms, u8* database, u8* profile) {
    // The root must be set first, since the save code finds the card through the "ms0:" device. A
    // caller that wants only one of the two parts passes null for the other.
    io::setRoot("ms0:", ms);
    return savReadSet(database, profile, false);
}

void printCardSet(const SavSet& set) {
    // A negative size means that part was not read, and it is shown as none. Otherwise the suffix
    // tells which of the names the data was taken from.
    std::printf("card: generation %u (%s%s, %s%s)%s\n", set.generation, kSaveDatabaseName,
                set.dbSize >= 0 ? saveDlgNameSuffix(set.dbTaken) : " none", kSaveProfileName,
                set.profileSize >= 0 ? saveDlgNameSuffix(set.profileTaken) : " none",
                set.whole ? "" : ", not one generation");
    // The unchecked flag is looked at only for a part that was read; for an absent one it would
    // say nothing.
    if (set.dbSize >= 0 && set.dbUnchecked) std::printf("card: %s has no check trailer; loaded unchecked\n", kSaveDatabaseName);
    if (set.profileSize >= 0 && set.profileUnchecked)
        std::printf("card: %s has no check trailer; loaded unchecked\n", kSaveProfileName);
}

// The card's saved database image installed as the program reads it.
bool loadCardImage(const std::string& ms, std::string* why) {
    // Used in messages only; the reading itself goes through the console path set in
    // readCardSet().
    const fs::path folder = fs::path(ms) / "PSP/SAVEDATA/QAL2010DATA";
    // Taken from heap 1, so the heap must exist before this is called. The image is installed in
    // place and stays allocated for the rest of the run.
    u8* image = static_cast<u8*>(memAlloc(1, kDbFileSize));
    if (!image) {
        *why = "out of memory";
        return false;
    }
    const SavSet set = readCardSet(ms, image, nullptr);
    // An absent save gets its own message. The exact size test after it covers the other error
    // codes, which are negative, as well as a file of the wrong length.
    if (set.dbSize == SAVEDLG_ERR_NOT_FOUND) {
        *why = "no saved database on the card: " + (folder / kSaveDatabaseName).string();
        return false;
    }
    if (set.dbSize != s32(kDbFileSize)) {
        *why = (folder / kSaveDatabaseName).string() + ": damaged, short or not a saved database under any name";
        return false;
    }
    printCardSet(set);
    dbInstallDatabaseFile(image);
    for (u32 s : {u32(DB_SLOT_USER_TEAM_A), u32(DB_SLOT_USER_TEAM_B)})
        dbSetSlot(static_cast<u8*>(memCalloc(1, 1, kUserTeamBlockSize)), s);
    return true;
}

// Maps the command line index to an emblem id in two ranges: 0 gives 354, 89 gives 443, 90 gives
// 444 and 91 gives 445.
s32 emblemOfIndex(long index) { return index < 90 ? s32(354 + index) : s32(444 + (index - 90)); }

// Lists the 90 ordinary emblems only; the two of the user teams can be exported but do not appear
// here. Bytes 4 and 5 of the store are the large and small counts, and a slot byte for each emblem
// follows from byte 6.
int emblemsList() {
    const u8* store = dbCustomEmblems();
    std::printf("custom emblems: %u large, %u small\n", store[4], store[5]);
    std::printf("index    id  kind   slot\n");
    int n = 0;
    for (long i = 0; i < 90; ++i) {
        const s32 id = emblemOfIndex(i);
        // Null pixels mark an unused id, which is skipped. The index column therefore keeps the
        // number that export expects.
        if (!dbCustomEmblemPixels(id)) continue;
        std::printf("%5ld %5d  %-6s %4u\n", i, id, dbCustomEmblemKind(id) == 2 ? "large" : "small", store[6 + i]);
        ++n;
    }
    if (!n) std::printf("none\n");
    return 0;
}

int emblemsExport(long index, const std::string& out) {
    const s32 id = emblemOfIndex(index);
    const u8* px = dbCustomEmblemPixels(id);
    const u8* pal = dbCustomEmblemPalette(id);
    const u8* head = dbCustomEmblemHeader(id);
    // All three parts must be present. For the user teams' emblems the first header byte must also
    // be 1, so pixels alone do not make one of these exportable.
    if (!px || !pal || !head || (id >= 444 && head[0] != 1))
        return fail("index " + std::to_string(index) + " (emblem " + std::to_string(id) + ") holds no emblem");
    texw::Picture p;
    p.w = p.h = 64;
    p.rgba.resize(64 * 64 * 4);
    // A small emblem packs its 4096 pixels into 2048 bytes and can reach 16 colours; a large one
    // has a byte for each pixel. In a small one, a byte of 0x5A gives index 10 for the even pixel
    // and 5 for the odd one after it. Each index selects four palette bytes, copied as they are.
    const bool small = dbCustomEmblemKind(id) == 1;
    for (int i = 0; i < 64 * 64; ++i) {
        // Small emblems hold two indices a byte, the low nibble first.
        const u8 v = small ? u8(i & 1 ? px[i / 2] >> 4 : px[i / 2] & 15) : px[i];
        std::memcpy(&p.rgba[size_t(i) * 4], pal + 4 * v, 4);
    }
    // The picture gets its final name only once it is completely written, so a failure leaves an
    // existing file alone. Both failure paths remove the temporary one.
    const std::string temp = out + ".part";
    if (!texw::writePng(temp, p)) {
        std::remove(temp.c_str());
        return fail("cannot write " + out);
    }
    std::error_code ec;
    fs::rename(temp, out, ec);
    if (ec) {
        std::remove(temp.c_str());
        return fail("cannot write " + out + ": " + ec.message());
    }
    std::printf("emblem %d written to %s\n", id, out.c_str());
    return 0;
}

// Handles the emblems command on its own, with no disc. The plain arguments are taken by position:
// the subcommand, then the index, then the output file, each filling the first variable still
// unset. Anything left over, such as an extra word after list, brings up the usage text.
int emblemsMain(int argc, char** argv) {
    std::string ms, sub, out;
    long index = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--ms") {
            if (i + 1 >= argc) return fail("--ms needs a folder");
            ms = argv[++i];
        } else if (sub.empty() && (a == "list" || a == "export")) {
            sub = a;
        } else if (sub == "export" && index < 0) {
            char* end = nullptr;
            index = std::strtol(argv[i], &end, 10);
            // The whole argument must be a number: an empty one fails the first test, and "12x"
            // stops at the x and fails the second. The range check also keeps index from staying
            // negative, which would make the next argument be read as the index again.
            if (!*argv[i] || *end || index < 0 || index > 91) return fail("not an emblem index (0-91): " + a);
        } else if (sub == "export" && out.empty()) {
            out = a;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (sub.empty() || (sub == "export" && out.empty())) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The default folder is found from the program's own path, not from the current folder.
    if (ms.empty()) ms = (fs::path(argv[0]).parent_path() / "ms0").string();
    // Memory comes first, then the console, then the heap. loadCardImage() allocates from heap 1,
    // so it has to wait for all of them.
    mem::init();
    kernel::boot();
    memInit();
    memCreateHeap(1, kHeapBase, kHeapEnd);
    memSetCurrentHeap(1);
    std::string why;
    if (!loadCardImage(ms, &why)) return fail(why);
    const int r = sub == "list" ? emblemsList() : emblemsExport(index, out);
    // _Exit does not flush the standard streams, so without this the output could be lost when it
    // goes to a file or a pipe.
    std::fflush(stdout);
    std::_Exit(r);
}

}  // namespace

namespace {

// The disc's archives opened, the console booted and the database loaded.
bool openDatabase(const std::string& disc, Disc& d, std::string* why) {
    // The archives are opened before the console is started, so a wrong folder fails early and
    // with the reader's own reason.
    const fs::path usr = fs::path(disc) / "PSP_GAME/USRDIR";
    if (!archiveOpen(d.sound, (usr / "0SOUND.cpk").string(), why) || !archiveOpen(d.text, (usr / "0TEXT.cpk").string(), why) ||
        !archiveOpen(d.overlays, (usr / "OVER.cpk").string(), why))
        return false;
    mem::init();
    kernel::boot();
    memInit();
    memCreateHeap(1, kHeapBase, kHeapEnd);
    memSetCurrentHeap(1);
    // Must come before loadDatabase(), which asks for an overlay's file id and area and then
    // prepares it.
    ovlInit();
    return loadDatabase(d, why);
}

// In the order of the first six totals: showProfile() uses the same index for the name and the
// value.
const char* kTotalNames[] = {"matches", "wins", "losses", "draws", "goals", "conceded"};

// Team ids are stored plus one, so that zero can mean none: 1 is team 0 and 373 is team 372.
// Without a database, or for an id above 372, only the number is returned and no name is looked
// up.
std::string teamLabel(s32 plusOne, bool named) {
    if (plusOne <= 0) return "?";
    const u32 t = u32(plusOne - 1);
    std::string s = std::to_string(t);
    if (named && t <= 372) {
        const char* n = dbTeamName(TeamId(t), 0, 0);
        if (n && *n) s += std::string(" ") + n;
    }
    return s;
}

// named tells whether the database was loaded. It must be false otherwise, because the labels of
// the matches would then ask for team names that are not there.
int showProfile(const UserProfile& p, bool named) {
    std::printf("profile: %.*s\n", int(strnlen(p.name, sizeof p.name)), p.name);
    // The seconds are split by division and remainder: 7325 gives 2 hours, 122 % 60 = 2 minutes
    // and 5 seconds, shown as 2:02:05.
    std::printf("play time: %u s (%u:%02u:%02u)\n", p.playSeconds, p.playSeconds / 3600, p.playSeconds / 60 % 60,
                p.playSeconds % 60);
    u32 got = 0;
    // Any nonzero byte counts as one achievement, so the bytes themselves are not added up.
    for (u8 a : p.achieved) got += a ? 1 : 0;
    std::printf("achievements: %u of %u:", got, kAchievements);
    for (u32 n = 0; n < kAchievements; ++n)
        if (p.achieved[n]) std::printf(" %u", n);
    std::printf("\nteams beaten: %u\n", p.beatenCount);
    const UrecStats& st = p.stats[0];
    std::printf("totals:");
    for (u32 i = 0; i < 6; ++i) std::printf(" %s %d", kTotalNames[i], st.totals.f[i]);
    std::printf(" (total 0 = %d, recorded %d, counted %d, best streak %d, hurt players %d, statistic 18 %d)\n",
                st.totals.f[0], st.totals.f[17], st.totals.f[18], st.totals.f[23], st.totals.f[16], st.totals.f[34]);
    std::printf("last matches, newest first:\n");
    for (u32 i = 0; i < kUrecHistory; ++i) {
        const UrecMatchEntry& e = st.history[i];
        // A zero in the first field marks an unused entry. The printed number is the place in the
        // history, so it does not close up over skipped entries.
        if (!e.f[0]) continue;
        std::printf("  %u: %d - %d %s v %s, possession %d%%\n", i + 1, e.f[4], e.f[5],
                    teamLabel(e.f[38], named).c_str(), teamLabel(e.f[39], named).c_str(), e.f[25]);
    }
    return 0;
}

// Handles the profile command. The card is read first and must hold a profile; the disc only adds
// team names, and the profile is shown without them when it cannot be read.
int main2(int argc, char** argv) {
    std::string disc, ms;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // A folder option given as the last argument has no value, so it falls through to the
        // usage text.
        if ((a == "--ms" || a == "--disc") && i + 1 < argc) {
            (a == "--ms" ? ms : disc) = argv[++i];
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (ms.empty()) ms = (fs::path(argv[0]).parent_path() / "ms0").string();
    if (disc.empty()) disc = (fs::path(argv[0]).parent_path() / "disc").string();
    const fs::path file = fs::path(ms) / "PSP/SAVEDATA/QAL2010DATA" / kSaveProfileName;
    std::vector<u8> bytes(kUrecImageSize);
    const SavSet set = readCardSet(ms, nullptr, bytes.data());
    // The order matters: not found and the other negative codes are dealt with first, so the size
    // is not negative when it is cast to u32 for the content check.
    if (set.profileSize == SAVEDLG_ERR_NOT_FOUND) return fail(file.string() + ": no saved profile");
    if (set.profileSize < 0) return fail(file.string() + ": damaged, short or not a saved profile under any name");
    if (!savProfileImageOk(bytes.data(), u32(set.profileSize)))
        return fail(file.string() + ": not a profile image (" + std::to_string(set.profileSize) + " bytes of data)");
    printCardSet(set);
    UserProfile p;
    // The profile starts four bytes into the image. It is copied into a real object instead of
    // being read through a cast pointer, which might not be aligned.
    std::memcpy(&p, bytes.data() + 4, sizeof p);
    // Team names when the disc's database reads; ids alone otherwise.
    Disc d;
    std::string why;
    // A failure here is not an error, so the reason is dropped and only the flag is passed on.
    const bool named = openDatabase(disc, d, &why);
    const int r = showProfile(p, named);
    std::fflush(stdout);
    std::_Exit(r);
}

}  // namespace

// The emblems and profile commands go to their own parsers before anything else is looked at. For
// the rest, what stays "summary" until a choice is made, and a second choice then matches no
// branch and ends in the usage text. For the same reason dump must come before the option that
// narrows it, while --disc may stand anywhere.
int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "emblems") return emblemsMain(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "profile") return main2(argc, argv);
    std::string disc, what = "summary";
    long team = -1, pair[2] = {-1, -1};
    bool dump = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "dump" && !dump && what == "summary") {
            dump = true;
        } else if (a == "kits" && !dump && what == "summary") {
            // Both ids must follow directly, so their presence is checked once before the loop
            // steps over them.
            if (i + 2 >= argc) return fail("kits needs two team ids");
            for (long& t : pair) {
                char* end = nullptr;
                // Base 0 accepts other notations: "0x10" is team 16 and "010" is team 8. The
                // emblem index, by contrast, is read as decimal only.
                t = std::strtol(argv[++i], &end, 0);
                if (!*argv[i] || *end || t < 0 || t > 372) return fail(std::string("not a team id (0-372): ") + argv[i]);
            }
            dump = true;
            what = "kits";
        } else if ((a == "--teams" || a == "--players") && what == "summary") {
            // Cutting off the two dashes gives the word that the choice at the end compares with:
            // "--teams" becomes "teams".
            what = a.substr(2);
        } else if (a == "--team" && what == "summary") {
            if (i + 1 >= argc) return fail("--team needs a team id");
            char* end = nullptr;
            team = std::strtol(argv[++i], &end, 0);
            if (!*argv[i] || *end || team < 0 || team > 372) return fail(std::string("not a team id (0-372): ") + argv[i]);
            what = "team";
        } else if (a == "--disc") {
            if (i + 1 >= argc) return fail("--disc needs a folder");
            disc = argv[++i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Options alone do not start anything: without dump or kits the console is not booted and the
    // usage text is shown.
    if (!dump) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (disc.empty()) disc = (fs::path(argv[0]).parent_path() / "disc").string();
    Disc d;
    std::string why;
    if (!openDatabase(disc, d, &why)) return fail(why);
    // Only "team" can reach the last branch, and it is set only together with a checked id, so the
    // initial -1 is never passed on as a team.
    int r = 0;
    if (what == "summary") r = dumpSummary();
    else if (what == "teams") r = dumpTeams();
    else if (what == "players") r = dumpPlayers();
    else if (what == "kits") r = showKits(TeamId(pair[0]), TeamId(pair[1]));
    else r = dumpTeam(TeamId(team));
    std::fflush(stdout);
    std::_Exit(r);   // the console's threads are not wound down
}
