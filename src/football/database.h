// The football database: the installed file image reached through 24 slots,
// the per-language data loaded beside it, the per-language table registry and
// the id spaces of teams, players and emblems.
#pragma once

#include "console/types.h"
#include "runtime/file_loader.h"

using TeamId = u16;      // 0xffff none
using PlayerId = u16;
using EmblemId = u32;
using TeamCategory = u8; // 0 national kind, 2 unlockable national team, 3 club kind; 4 (argument only) raw

inline constexpr TeamId kTeamNone = 0xffff;
inline constexpr u32 kTeamCount = 373;          // ids 0-372
inline constexpr TeamId kUserTeamA = 371;
inline constexpr TeamId kUserTeamB = 372;
inline constexpr EmblemId kEmblemNone = 460;
inline constexpr EmblemId kEmblemNeutral = 101;

// ---- the database file
inline constexpr u32 kDbFileSize = 1095432;
inline constexpr u32 kDbSlotCount = 24;
inline constexpr u32 kPlayerRecordSize = 124;
inline constexpr u32 kBasePlayers = 4990;
inline constexpr u32 kEditedPlayers = 184;
inline constexpr u32 kExtraPlayers = 979;
inline constexpr u32 kClubRecordSize = 88;
inline constexpr u32 kFormationRecordSize = 364;
inline constexpr u32 kNationalKitSetSize = 456;
inline constexpr u32 kClubKitSetSize = 648;
inline constexpr u32 kKitDesignSize = 608;
inline constexpr u32 kUserTeamBlockSize = 8356;

enum DbSlot : u32 {
    DB_SLOT_USER_DATA = 0,
    DB_SLOT_USER_DATA_SAVED = 1,
    DB_SLOT_BLOCK2 = 2,
    DB_SLOT_STADIUM_NAMES = 3,
    DB_SLOT_LEAGUES = 4,
    DB_SLOT_BASE_PLAYERS = 5,
    DB_SLOT_EDITED_PLAYERS = 6,
    DB_SLOT_NATIONAL_SHIRTS = 7,
    DB_SLOT_CLUB_SHIRTS = 8,
    DB_SLOT_NATIONAL_SQUADS = 9,
    DB_SLOT_CLUB_SQUADS = 10,
    DB_SLOT_KITS_NATIONAL = 11,
    DB_SLOT_KITS_CLUB = 12,
    DB_SLOT_KIT_DESIGNS = 13,
    DB_SLOT_CLUB_RECORDS = 14,
    DB_SLOT_USER_TEAM_A = 15,
    DB_SLOT_USER_TEAM_B = 16,
    DB_SLOT_EMBLEMS = 17,
    DB_SLOT_FORMATIONS = 18,
    DB_SLOT_GAME_OPTIONS = 19,
    DB_SLOT_GAME_OPTIONS_SAVED = 20,
    DB_SLOT_BLOCK21 = 21,
    DB_SLOT_COLOUR_BLOCKS = 22,
    DB_SLOT_IMAGE = 23,
};

// Where each file-backed slot lies in the image; -1 for the slots mode code fills.
s32 dbSlotOffset(u32 slot);

// Checks an image's size; 0 (with a log line naming the source) when it is not
// the database size. The install itself takes any pointer.
int dbImageSizeOk(u32 size, const char* source);
u8* dbInstallDatabaseFile(u8* image);
u8* dbSetSlot(u8* p, u32 slot);
u8* dbSlot(u32 slot);      // the slot's pointer, null when unset or out of range
u32 dbSlotSize(u32 slot);
void dbResetAll();         // empties the slot table, the language registry and the user team records

u8* dbUserData();
u8* dbUserDataSaved();
u8* dbSlot2Block();
u8* dbNameSlots();
u8* dbLeagueRecords();
u8* dbBasePlayers();
u8* dbEditedPlayers();
u8* dbNationalShirtNumbers();
u8* dbClubShirtNumbers();
u8* dbNationalSquads();
u8* dbClubSquads();
u8* dbKitSetsNational();
u8* dbKitSetsClub();
u8* dbKitDesigns();
u8* dbClubRecords();
u8* dbUserTeam372Data();
u8* dbCustomEmblems();
u8* dbFormationRecords();
u8* dbGameOptions();
u8* dbGameOptionsSaved();
u8* dbColourBlocks();

// ---- per-language data: 7 files, 40 sub-blocks
inline constexpr u32 kLangFiles = 7;
inline constexpr u32 kLangSubBlocks = 40;
u32 dbLangFileId(u32 file, u32 language);
u32 dbLangFirstSubBlock(u32 file);   // 8 for file 7 (one past the last)
u32 dbLangDataSize(u32 sub);
// Capacity of a sub-block's destination when the caller gives none: its
// unpacked size, or for the sub-blocks of size 0 that the match set-up fills
// the size of those tables.
u32 dbLangDataCapacity(u32 sub);
void dbLangDataSetSlot(void* buffer, u32 sub);
void dbLangDataSetSlotSized(void* buffer, u32 sub, u32 capacity);
void* dbLangDataSlot(u32 sub);
void dbLangDataSetHeap(s32 heap);
int dbLangDataLoad(u32 file);
int dbLangDataPollAll();
void dbLangDataLoaded(const FileLoadResult* result);
// Sub-blocks of the files loaded so far that failed (bit per sub-block), and
// files that failed as a whole (bit per file); cleared by dbLangDataClearFailures.
u64 dbLangDataFailedSubBlocks();
u32 dbLangDataFailedFiles();
void dbLangDataClearFailures();
// The expansion of one file's bytes, without the loader: relocates the block in
// place and expands the destinations of sub-blocks first..first+count-1. 1 when
// every set destination was filled.
int dbLangDataExpand(u8* block, u32 size, u32 first, u32 count);

// ---- the per-language table registry (29 entries)
inline constexpr u32 kLangTables = 29;
enum LangTableEntry : u32 {
    LT_STADIUM_NAMES = 0,
    LT_BASE_PLAYERS = 2,
    LT_EDITED_PLAYERS = 3,
    LT_NATIONAL_SHIRTS_ALT = 4,
    LT_CLUB_SHIRTS_ALT = 5,
    LT_NATIONAL_SQUADS_ALT = 6,
    LT_CLUB_SQUADS_ALT = 7,
    LT_KITS_NATIONAL = 8,
    LT_KITS_202 = 9,
    LT_KITS_311 = 10,
    LT_KITS_280 = 11,
    LT_KITS_CLUB = 12,
    LT_KITS_331 = 13,
    LT_KITS_242 = 14,
    LT_FORMATIONS_202 = 20,
    LT_FORMATIONS_242 = 24,
    LT_EXTRA_PLAYERS = 25,
    LT_SHIRTS_242 = 26,
    LT_SQUADS_242 = 27,
    LT_COLOUR_BLOCKS = 28,
};
void dbLangTableSet(void* p, u32 entry);
u8* dbLangTable(u32 entry);
u8* dbLangNameSlotDefaults();
u8* dbLangBasePlayersDefault();
u8* dbLangEditedPlayersDefault();
u8* dbLangNationalShirtNumbersAlt();
u8* dbLangClubShirtNumbersAlt();
u8* dbLangNationalSquadsAlt();
u8* dbLangClubSquadsAlt();
u8* dbLangKitSetsNationalDefault();
u8* dbLangKitSets202();
u8* dbLangKitSets311();
u8* dbLangKitSets280();
u8* dbLangKitSetsClubDefault();
u8* dbLangKitSets331();
u8* dbLangKitSets242();
u8* dbLangFormations202();
u8* dbLangFormations242();
u8* dbLangExtraPlayers();
u8* dbLangShirtNumbers242();
u8* dbLangSquads242();
u8* dbLangColourBlocksDefault();
// Bytes of the table an entry is laid out for (0 for the entries without a reader).
u32 dbLangTableSize(u32 entry);

// The six per-team tables, indexed by TeamId 0-372.
u8* dbTeamHomeStadiumTable();   // 1 byte per team
u8* dbTeamKitStyleTable();      // 1 byte
u8* dbTeamClimateTable();       // 1 byte
u8* dbTeamEmblemColourTable();  // 4 bytes
u8* dbTeamTableA();             // 4 bytes, mode code only
u8* dbTeamTableB();             // 4 bytes, mode code only

// ---- language overlay
s32 dbLangOverlayOf(u32 language);
void dbLangOverlaySelect(u32 language);
int dbLangOverlayIsLoaded();
u32 dbLanguage();

// ---- id spaces
TeamCategory dbTeamCategory(TeamId team);
TeamCategory dbTeamCategoryAlias(TeamId team);
struct UserTeamRecord;
UserTeamRecord* dbUserTeamRecord(TeamId team);
UserTeamRecord* dbUserTeamRecordAlias(TeamId team);
TeamId dbBaseTeamId(TeamId team);
UserTeamRecord* dbEnsureUserTeam372();
void dbNop();

// ---- the mode hooks' questions, in the order the accessors ask them
bool dbCareerMode();        // game mode 13
bool dbCareerActive();      // game mode 13 with the career data active
int dbProgState();          // the competition programme's state, 0 when area 5 does not hold it
bool dbMainMenuMode();      // game mode 2 inside the main menu

// The region table handed to the image sets at start-up: the fixed place where
// every language overlay keeps its table.
const void* dbRegionTable();

// A user team (ids 371 and 372): in memory, beside its data block in the image.
struct UserTeamRecord {
    Ptr32<u8> dataBlock;                 // slot 15 or 16
    u8 formation[kFormationRecordSize];
    u16 baseTeam;
    u8 created;
    u8 chant;
    u8 players[32][kPlayerRecordSize];
    u16 sourcePlayers[32];
    u16 squad[32];
    u8 shirtNumbers[32];
    u8 unused[4];
};
static_assert(sizeof(UserTeamRecord) == 4504);
static_assert(offsetof(UserTeamRecord, baseTeam) == 368);
static_assert(offsetof(UserTeamRecord, players) == 372);

// The store of the per-language tables that the language overlays register:
// one block, allocated on first use and kept for the run. Entry 2 (a second
// copy of every base player) is not held.
u8* dbLangStore();               // null when it cannot be allocated
s32 dbLangStoreOffset(u32 entry); // -1 for an entry the store does not hold
u32 dbLangStoreSize();
void dbLangDataReset();
