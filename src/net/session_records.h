// The player's network records: the own profile, the versus records of up
// to 20 opponents, the result of the finished match and the exchange record
// each console sends at the end of a match. All are byte arrays at fixed
// offsets, saved and sent as they stand.
#pragma once

#include "console/types.h"

inline constexpr u32 kSessProfileSize = 1796;
inline constexpr u32 kSessVersusSize = 6724;
inline constexpr u32 kSessVersusEntrySize = 336;
inline constexpr u32 kSessVersusMax = 20;
inline constexpr u32 kSessExchangeSize = 236;
inline constexpr u32 kSessResultSize = 24;
inline constexpr u32 kSessHeadSize = 12;
inline constexpr u32 kSessKnownIdsSize = 256;
inline constexpr u32 kSessCountCap = 9998, kSessGoalCap = 9999;
// The other consoles of a match whose records are exchanged: a party has up
// to eight members.
inline constexpr u32 kSessParticipantsMax = 7;

// Profile offsets.
enum : u32 {
    kSpDate = 0, kSpWins = 4, kSpLosses = 8, kSpDraws = 12, kSpGoalsFor = 16, kSpGoalsAgainst = 20, kSpPacked = 24,
    kSpFlags = 28, kSpTotalA = 32, kSpTotalB = 36, kSpFlagBits = 40, kSpBlockWord = 44, kSpBlock = 48, kSpId = 172,
    kSpBlock52 = 176, kSpName = 212, kSpHistory = 228, kSpBest = 348, kSpStreaks = 912,
};
inline constexpr u32 kSpBestSize = 140, kSpBestRecord = 44, kSpStreakSize = 296, kSpStreakEntry = 28;
// Versus entry offsets.
enum : u32 {
    kSvDate = 0, kSvFlags = 4, kSvFlags2 = 5, kSvWins = 8, kSvLosses = 12, kSvDraws = 16, kSvGoalsFor = 20,
    kSvGoalsAgainst = 24, kSvHistory = 28, kSvBlock52 = 148, kSvBlock = 200, kSvPoints = 324, kSvWord = 328, kSvKey = 332,
};
// Exchange record offsets.
enum : u32 {
    kSxFlags = 0, kSxStats = 4, kSxBlock = 16, kSxWord = 140, kSxId = 144, kSxMac = 148, kSxBlock52 = 156,
    kSxPairs = 208, kSxPairCount = 232,
};

u32 sessPackedDate();
void sessUnpackDate(u32 date, u16* out);

// The finished match.
void sessBuildResult(u32 ownSideCode);
void sessClampResult();
u8* sessGetResult();
void sessResultGoals(u8* out4);   // goals 0, 1, extra 0, 1 of the match result record

// The exchange.
void sessBeginVersus();
u8* sessBuildExchange();
int sessReceiveExchange(const u8* record);
u32 sessMatchPoints();
void sessRecordMatch(const u8* record);
void sessCountProfile();
void sessUpdateStreaks(const u8* record);
void sessUpdateBest(const u8* record);

// Profile.
void sessInitProfile(const u8* block52);
u8* sessGetProfile();
void sessSetProfileBlock(u32 word, const u8* block);
int sessProfileFlag();
int sessGetDirty();
void sessSetDirty(int value);
int sessGetGrade();
int sessGetSubGrade();
const char* sessGetName();
void sessProfileBlock52Set(const u8* block);
int sessProfileFlagTest(u32 n);
void sessProfileFlagSet(u32 n, int on);
void sessTotalASet(u32 v);
void sessTotalAAdd(u32 v);
u32 sessTotalAGet();
void sessTotalBSet(u32 v);
void sessTotalBAdd(u32 v);
u32 sessTotalBGet();
u8* sessProfilePtr();
// Why a profile's bytes cannot be taken (a count, grade or list out of its
// range), or null when they can.
const char* sessProfileFault(const u8* profile);
// 1 taken; 0 refused (logged), the profile unchanged.
int sessProfileLoad(const u8* source);
u8* sessProfileBytes();
void sessComputeGrade(u32 completion);
// A profile that others are to meet: an id made from the clock and the MAC
// when it has none, and the blocks others see carrying the name when empty.
void sessPrepareProfile();

// The save stand-in's copy of the profile and the versus records, one file
// beside the save's others: stored when a session asks the menu to save,
// read back at boot. 1 done, 0 not (logged).
// After them the party members' points (below), a table that older files
// lack: they load with it empty.
inline constexpr const char* kSessRecordsFile = "RECORDS.BIN";
inline constexpr u32 kSessRecordsOldSize = kSessProfileSize + kSessVersusSize;
inline constexpr u32 kSessMemberPointsMax = 8, kSessMemberPointsEntry = 12;
inline constexpr u32 kSessMemberPointsSize = 4 + kSessMemberPointsMax * kSessMemberPointsEntry;
inline constexpr u32 kSessRecordsFileSize = kSessRecordsOldSize + kSessMemberPointsSize;
int sessRecordsSave();
int sessRecordsLoad();

// The points of a party's members past the session data's four member
// records, by member MAC: a header {'P', 'M', count, 0}, then per member its
// MAC, two zero bytes and its points (u32), the latest first.
s32 sessMemberPoints(const u8* mac);   // 0 for a member not kept
// Keeps a member's points first; a member new to a full table takes the last one's place.
void sessMemberPointsSet(const u8* mac, s32 points);
u8* sessMemberPointsTable();
// A table from a file: 1 taken, 0 refused (logged) and the table left empty.
int sessMemberPointsLoad(const u8* source);

// Versus records.
s32 sessFindVersus(u32 key);
int sessVersusCountWithBlock();
int sessVersusBlockState(u32 n);
void sessVersusAddPoints(u32 n, u32 value);
void sessVersusRemove(u32 n);
u8* sessVersusEntry(u32 n);
u8* sessVersusPtr();
// 1 taken, entries that fail their checks dropped (logged); 0 refused whole
// (a count past 20), the records unchanged.
int sessVersusLoad(const u8* source);
u32 sessVersusCount();
int sessCountResult(u32 n, const u8* result);
int sessUpdateVersus(const u8* record);
u8* sessVersusBlock(u32 n);

// Participants of the match (at most seven).
void sessClearParticipants();
void sessSetParticipantCount(u32 n);
void sessSetParticipant(u32 n, const u8* mac, u32 id, u8 side);
void sessParticipantsBegin();
void sessSetParticipant(const u8* memberBlock, u8 side);   // the next slot, id from the block
int sessParticipantCount();
// The name the session knows participant n by (its nickname), kept with the
// participants for the points rows of one whose records lack a name.
void sessSetParticipantName(u32 n, const char* name);
const char* sessParticipantName(u32 id);   // "" for an id not among them

// Exchange state.
int sessAllReceived();
void sessClearReceived();
void sessClearBuilt();
u32 sessGetReceived();
void sessSetReceived(u32 value);
u32 sessPointsReceived();
// Counts the finished match against every participant whose record has not
// come, as if it had, from what this console knows of it; the number counted.
int sessCountUnreceived();
// Bit n for each participant whose record has come.
u32 sessReceivedMask();
// The points owed that the own record carried to participants not known to
// hold it (no bit n in `held`) go back into their versus entries, to travel
// in the next exchange. Once per record; the points given back.
u32 sessKeepUnsentPoints(u32 held);
u8 sessGetPlayKind();
void sessSetPlayKind();
// The own side byte and member id sessBuildResult takes from the library (tests set them).
void sessSetOwnSide(u8 side, u8 memberId);

// The known-id list.
void sessBuildKnownIds();
void sessStoreOwnRating();
void sessMarkKnownIds();
u8* sessKnownIds();
u32 sessKnownIdCount();
