// Match statistics: counts and finds over the engine's event log, the per-player
// and per-team statistics, the end-of-match summaries, recording with its
// listeners and saved state, scores and results, appearances and line values,
// and the pitch zone maps.
#pragma once

#include "console/types.h"

#include <cstddef>

inline constexpr u32 kMssNone = 0xffffffffu;
inline constexpr u32 kPlayerStats = 41;
inline constexpr u32 kTeamStats = 34;

struct StatFilterState {
    u8 player;      // PlayerKey of player statistics
    u8 team;        // side of team statistics
    u8 period;      // a time byte whose period the position-side statistics use
    u8 lastActor;   // 255 none
};

struct MatchSummaryPlayer {
    s16 periodGoals[4];
    s16 goals;
    s16 stat1, stat18, stat4, stat12, stat10, stat14;
    u8 zero22[6];
    u8 stat16, stat17;
    u8 zero30[2];
    u32 playerValue;
    f32 rating;
};
static_assert(sizeof(MatchSummaryPlayer) == 40);
static_assert(offsetof(MatchSummaryPlayer, stat16) == 28);
static_assert(offsetof(MatchSummaryPlayer, playerValue) == 32);

struct MatchSummary {
    s16 periodGoals[4];
    s16 goals;
    s16 stat2, stat5, stat6, stat12, stat10, stat14, stat15, stat21, stat22;
    u8 stat16, stat17;
    u8 zero30[2];
    u32 sideValue;
    MatchSummaryPlayer players[18];
};
static_assert(sizeof(MatchSummary) == 756);
static_assert(offsetof(MatchSummary, stat16) == 28);
static_assert(offsetof(MatchSummary, sideValue) == 32);
static_assert(offsetof(MatchSummary, players) == 36);

struct SubstitutionList {
    u8 incoming[11];
    u8 outgoing[11];
    u8 zero[2];
    s32 count;
};
static_assert(sizeof(SubstitutionList) == 28);

struct GoalInfo {
    u8 side, player, secondPlayer, minute;
    u32 flag;
    u32 kindCode;
    u32 event;
};
static_assert(sizeof(GoalInfo) == 16);

struct StatQueryKey;

// ---- core
StatFilterState* mssFilter();
u32 mssCountPlayerStat(u32 fromMark, u32 toMark, u8 key, u32 stat);
u32 mssCountTeamStat(u32 fromMark, u32 toMark, u32 side, u32 stat);
u32 mssFindPlayerStat(u32 fromMark, u32 toMark, u8 key, u32 stat, u32 n);
u32 mssFindTeamStat(u32 fromMark, u32 toMark, u32 side, u32 stat, u32 n);
u32 mssCountPlayerStatIn(u32 from, u32 to, u8 key, u32 stat);
u32 mssCountTeamStatIn(u32 from, u32 to, u32 side, u32 stat);
u32 mssFindPlayerStatIn(u32 from, u32 to, u8 key, u32 stat, u32 n);
u32 mssFindTeamStatIn(u32 from, u32 to, u32 side, u32 stat, u32 n);
u32 mssFindLastTeamStatIn(u32 from, u32 to, u32 side, u32 stat);
s16 mssPlayerPeriodStat(u32 side, u32 player, u32 selector, u32 range);
// A player's count of one statistic over a range code of mssPlayerPeriodStat.
u32 mssCountPlayerStatOverRange(u32 side, u32 player, u32 stat, u32 range);
u32 mssTimeEventOf(u32 index);
u8 mssTimeByteOf(u32 index);   // byte 1 of the time event, 0 when there is none
void mssBuildSummary(MatchSummary* out, u32 side);
void mssBuildPlayerSummary(MatchSummaryPlayer* out, u8 key);
void mssPostMatchSummary();
// The pair the last full time posted, kept past the engine's unload for the
// match after it (a second leg); null once cleared.
const u8* mssPostedSummaryPair();
void mssClearPostedSummaryPair();
void mssInitQuery(StatQueryKey* out, u32 kind, u32 team, u32 player, u32 index);
f32 mssQueryValue(const StatQueryKey* key, u32 column, u32 row);
s32 mssQueryValueB(const StatQueryKey* key, u32 column, u32 row);
u8 mssGetAuxByte();
void mssSetAuxByte(u8 b);

// Pitch point of an event's cell; false when the event has no record.
bool mssEventPoint(u32 index, f32* x, f32* z);
bool mssInPenaltyArea(u32 index);
// The distance a player carried the ball over events [from, to); 0 for a bad range or key 255.
f32 mssPlayerCarryDistance(u32 from, u32 to, u8 key);

// ---- player and team statistics: predicate code addresses, 0 past the tables
u32 mssPlayerStatFn(u32 stat);
u32 mssTeamStatFn(u32 stat);
u32 mssPlayerStat(u32 stat, u32 index);   // a predicate called directly
u32 mssTeamStat(u32 stat, u32 index);
u32 mssNextScoringEvent(u32 e);
u32 mssNextOpponentKind20(u32 e);
u32 mssNextTeammateEvent(u32 e);

// ---- recording
void mssStartEventLog(s32 flags);
void mssStopEventLog();
void mssRegisterCallbacks(s32 flags);
u32 mssGroupFlags();
int mssRecording();
void mssFrame();
u8* mssSaveState(u8* p);
const u8* mssLoadState(const u8* p);                 // trusts the stored sizes; prefer the bounded form
const u8* mssLoadState(const u8* p, u32 size);       // null when the block does not fit in size bytes
u32 mssStateSize();                                   // 36 + the chunks: the bytes mssSaveState writes
const u16* mssStateChunkSizes();
const u8* mssLoadLogBlock(const u8* p, u32 size);
u32 mssLogBlockSize();
u8* mssSaveLogBlock(u8* p);
u16 mssForwardCameraValue();
void mssRewriteLastEvent(u32 code, const u8* record);
void mssRepostCode8(u32 code, const u8* record);
void mssOnSquadTimeCode8(u32 code, const u8* record);
void mssOnSquadTimeCode2(u32 code, const u8* record);
void mssOnPlayerChanges(u32 side, const SubstitutionList* list);
void mssOnEventLogged(u32 word, u32 index);

// ---- scores and results (result 0 side 0 ahead, 1 side 1 ahead, 2 level)
u32 mssCompareScores(s32 a, s32 b, s32 c, s32 d);
u32 mssCompareTwoLegged(s32 a, s32 b, s32 c, s32 d);
u32 mssCompareResult(s32 a, s32 b, s32 c, s32 d);
s16 mssDecisiveScore(u32 side);
s16 mssSideGoals(u32 side, u32 mode);
u8 mssQuarterHourIndex();
u32 mssGoalEffect(u32 g);
u32 mssGoalEffectPlain(u32 g);
u32 mssDecidingGoal();
void mssGetGoalInfo(GoalInfo* out, u32 side, u32 n);
void mssFillGoalInfo(GoalInfo* out, u32 e);
u32 mssSecondPlayerEvent(u32 e);

// ---- appearances, line values and changes
u32 mssPlayerOnEvent(u8 key);
u32 mssPlayerOffEvent(u8 key);
u8 mssGetPlayerOnMinute(u8 key);
u8 mssGetPlayerOffMinute(u8 key);
int mssGetSubstitutions(SubstitutionList* out, u32 n, u32 side);
u8 mssLineupFirstPlayer(u32 limit, u32 side);
u32 mssLineValueAt(u32 limit, u8 key, u32 place);
u32 mssLineupPlaceAt(u32 limit, u8 key);
u32 mssPlayerLineAt(u32 limit, u8 key);
u32 mssLineStintCount(u32 from, u32 to, u8 key, u32 value);
u32 mssLineStintStart(u32 from, u32 to, u8 key, u32 value, u32 n);
u32 mssLineStintEnd(u32 a, u8 key);
u32 mssPlayerMainLine(u8 key);
u32 pabAptitudeForPosition(const u8* block, u8 positionCode);

// ---- zones, moves and distances
s32 mssAttackSign(u32 e, u32 side);
void mssZoneMapsUpdate(u32 word, const u8* record);
void mssRefreshZoneMaps();
void mssGetZoneInfluence(s32 out[48], u32 side);

// ---- the commentary's questions
struct StatSidePairs {
    u8 count;
    u8 pairs[11][2];   // the player going off and the one coming on, 5 bits each
};
using StatEventFilter = int (*)(u32 eventIndex);

// The side's player changes after the count-th change window, up to the next time stamp.
int mssCollectSidePairs(StatSidePairs* out, u32 count, u32 side);
s32 mssCountFilteredA(u32 fromMinute, u32 toMinute, u32 team, StatEventFilter filter);   // kind 15
s32 mssCountFilteredB(u32 fromMinute, u32 toMinute, u32 team, StatEventFilter filter);   // long balls of kind 11
u8 mssGetCurrentPlayerKey();
// The assisting event of a goal (kind 3) whose record names the assisting player; kMssNone none.
u32 mssFindAssist(u32 event);
void mssGetZoneValues(s32 out[48], u32 side);
f32 mssQueryTotal(const StatQueryKey* key);
void mssGetZoneCounts(s32 out[48], u32 side);
void mssBuildAttackZones(f32 out[48], u32 from, u32 to, u32 side);
void mssBuildTurnoverZones(s32 out[48], u32 from, u32 to, u32 side, u32 slot);
u32 mssMoveReachesAttack(u32 i);
f32 mssPointLineDistance(const f32* p, const f32* a, const f32* b);
u32 mssSegmentMayTouchRect(const f32* rect, const f32* a, const f32* b);
f32 mssPlayerPathLength(u32 from, u32 to, u8 key);
using MssSpanTest = u32 (*)(f32 xStart, f32 xEnd, f32 zEnd);
using MssPointTest = u32 (*)(f32 x);
u32 mssCountKind15Spans(u32 fromMark, u32 toMark, u32 side, MssSpanTest test);
u32 mssCountKind11Marked(u32 fromMark, u32 toMark, u32 side, MssPointTest test);
u32 mssKind15SpanStart(u32 i);
u32 mssKind15SpanEnd(u32 i);
u32 mssPossessionEnd(u32 i);
f32 mssZoneWeight(f32 d);   // the distance band of the attack zones
