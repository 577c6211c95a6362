// The career season's competition record inside block A: stages, team
// places, standings with their tie-breaks, fixtures, results and the tables
// derived from them.
#pragma once

#include "console/types.h"

inline constexpr u32 kCompRecordOffset = 784028;
inline constexpr u32 kCompRecordSize = 52528;
// Places for the teams of all stages together. Indices run from 0 to 210, which leaves 254 and 255
// free to mark an absent team.
inline constexpr u32 kCompTeams = 211;
inline constexpr u32 kCompStages = 32;
inline constexpr u32 kCompCompetitions = 10;
inline constexpr u32 kCompFixturePairs = 1133;
// Lies past kCompStages, so compStageRecord turns it into null and compStageOfTeam's answer can be
// passed straight on.
inline constexpr u8 kCompNoStage = 100;
// Opponent value for a round without a match.
inline constexpr u8 kCompNoMatch = 254;

// Offsets inside the record.
inline constexpr u32 kCompRankLists = 211;
// Holds the number of stages in use; ranking and rank list lookups refuse a stage at or above it.
inline constexpr u32 kCompStageCount = 9159;
inline constexpr u32 kCompTeamCount = 9160;
inline constexpr u32 kCompDecidedBits = 9208;
inline constexpr u32 kCompCurrentStage = 10717;
inline constexpr u32 kCompGoalBytes = 10720;
inline constexpr u32 kCompRoundCodes = 24197;
inline constexpr u32 kCompMeetingCodes = 28565;
inline constexpr u32 kCompPositions = 33306;
inline constexpr u32 kCompCompStageCounts = 42042;
// Two bytes for each of the 1133 pairs: 42052 + 2266 = 44318, where the stage records begin.
inline constexpr u32 kCompFixtures = 42052;
// 32 records of 12 bytes, ending at 44702.
inline constexpr u32 kCompStageRecords = 44318;
inline constexpr u32 kCompStandings = 44704;
// The last 12 bytes of the record: 52516 + 12 = 52528.
inline constexpr u32 kCompTailOffset = 52516;

// Laid over the record's bytes. The fields must keep their order, since compStageBase reads teams
// as byte 2, and their size, since stages are found in steps of 12.
struct StageRecord {
    u8 currentRound;
    u8 byte1;
    u8 teams;
    // compLeagueRoundResult divides the round by this to get the meeting: with 19, round 20
    // belongs to meeting 1.
    u8 roundsPerCycle;
    u8 rounds;
    u8 matchesPerRound;
    u8 legs;
    u8 meetings;
    u8 cyclesToPlay;
    u8 byte9, byte10;
    // Length of the stage's rank list, set together with teams.
    u8 listLength;
};
static_assert(sizeof(StageRecord) == 12);

// One team's tallies, found at 16 times its index. compClearResults zeroes the first eight bytes
// only, so a tally placed behind points would survive a recompute.
struct StandingsEntry {
    u16 scored;
    u16 conceded;
    u8 wins;
    u8 losses;
    u8 draws;
    u8 points;
    u8 byte8, byte9;
    u8 unused[6];
};
static_assert(sizeof(StandingsEntry) == 16);

u8* compRecord();
u8* compTeamSlotTable();
u8* compGoalBytes();
u8* compTail();
void compClear();
void compSetTeamCount(u8 n);
StageRecord* compStageRecord(u32 stage);
u8 compCurrentStage();
void compSetStageCycles(u32 stage, u8 v);
void compSetStageTeamCount(u32 stage, u8 v);
void compSetCompStageCount(u32 competition, u8 v);
u8 compCompStageCount(u32 competition);
u8 compCupFirstStage(u32 competition);
u32 compCupTeamCount(u32 competition);
u8 compStageListCount(u32 stage);
u8 compStageBase(u32 stage);
u8 compStageOfTeam(u32 index);
u8 compStageOfTeamChecked(u32 index);
u8 compTeamSlotOfIndex(u32 index);
u16 compTeamIdOfIndex(u32 index);
u8 compIndexUserMark(u32 index);
u8 compStageIndexOfSlot(u32 stage, u32 slot);
u8 compStageTeamAt(u32 pos, u32 stage);
u8 compCurrentStageTeamAt(u32 pos);
u16 compStageTeamIdAt(u32 pos, u32 stage);
u16 compStageTeamId(u32 pos);

u8 compIndexPoints(u32 index);
u16 compIndexConceded(u32 index);
u16 compIndexScored(u32 index);
u8 compIndexLosses(u32 index);
u8 compIndexDraws(u32 index);
u8 compIndexWins(u32 index);
u8 compIndexByte9(u32 index);
u8 compIndexByte8(u32 index);
u8 compFinalPosition(u32 index);

// The same by (event, club slot), 0 for a club the event does not hold.
u8 compSlotPoints(u32 event, u32 slot);
u16 compSlotConceded(u32 event, u32 slot);
u16 compSlotScored(u32 event, u32 slot);
u8 compSlotLosses(u32 event, u32 slot);
u8 compSlotDraws(u32 event, u32 slot);
u8 compSlotWins(u32 event, u32 slot);
u8 compTeamPositionAtRound(u32 round, u32 event, u32 slot);
u8 compFinalPositionOfSlot(u32 event, u32 slot);
// The meeting code of the club's league match of the round (1 won, 2 lost,
// 3 drawn), in events 0 and 6 only; 0 none.
u8 compLeagueRoundResult(u32 slot, u32 round);
// The career's round query for the round before the current stage's, 0 at round 0.
u8 compPreviousRoundInfo();

// 1 when a ranks ahead of b, -1 when behind, 0 when level under the stage's rule. entries is
// indexed by team index.
int compStandingsCompare(u32 a, u32 b, const u8* entries);
// end is the last place sorted, not one past it.
void compSortStageList(u8* list, u32 start, u32 end, const u8* entries);
// Expects the round's results to be in entries already. list is the rank table of all stages, not
// the stage's own part.
void compRankStage(u32 round, u32 stage, u8* list, u8* entries);
// k is the size of the sets examined; sets of one or two change nothing.
void compMiniTablePass(u32 round, u32 stage, u8* list, u8* entries, u32 k);
void compPoints(u8* entries, u32 count, const u8* teams);
// limit caps the matches taken from each round.
void compRebuildStandings(u32 limit, u8* list, u8* entries);
void compRecompute();
void compClearResults();
int compHeadToHead(u32 a, u32 b);
int compCompareMutualGoals(u32 a, u32 b);
int compCompareAwayGoals(u32 a, u32 b);

// Fixtures, results and round progress.
u8 compFixtureTeam(u32 round, u32 match, u32 side, u32 stage);
u8 compOpponentInRound(u32 round, u32 index);
u8* compMatchGoals(u32 index, u32 round, u32 leg);
void compSetGoals(u32 index, u32 round, u32 leg, u8 v);
u8 compLegGoals(u32 index, u32 round, u32 leg);
u32 compRoundGoals(u32 index, u32 round);
u8* compRoundCodeAddress(u8* table, u32 index, u32 round);
u8 compRoundCode(u8* table, u32 index, u32 round);
void compSetRoundCode(u8* table, u32 index, u32 round, u8 v);
u8* compMatchResult(u32 a, u32 b, u32 meeting);
// meeting counts from 0 the times the two teams face each other in their stage.
u8 compMeetingCode(u32 a, u32 b, u32 meeting);
int compRoundDecided(u32 index, u32 round);
void compSetRoundDecided(u32 index, u32 round, int on);
void compApplyMatch(u32 round, u32 match, u32 stage, u8* entries);
int compRoundPlayed(u32 stage, u32 round);
int compStagePlayed(u32 stage);
int compAllPlayed();
u8 compStageLastRound();
u8 compStageRoundState();
u8 compCurrentStageRound();
u8 compStageInEvent();

// The mini-table work area (tests).
u32 compMiniTableMode();
