// What is at stake in the match, as the commentary keeps it: the match kind,
// competition and round, standings, objectives and the per-player memory.
#pragma once

#include "console/types.h"

struct CmiSideInfo {
    s32 lastResult;
    s32 ruleValue;
    s32 savedObjective;
    s16 ruleTarget[2];
    u8 strategyByte;
    u8 positionClass;
    u8 spare[2];
    s32 outlookCode;
    s32 groupOutlook;
    s32 decisiveCode;
    u8 position;
    u8 prevPosition;
    s8 samePosition;
    u8 rivalLevel;
    s32 trend;
    s16 lastGoals[2];
    u8 prevFormation;
    u8 formation;
    u8 strengthClass;
    u8 spare2;
    s32 nextCompetition;
    s32 nextFixtureCode;
    s32 resultBits;
    s16 flagRun;
    u8 spare3[2];
};

struct CmiPlayerMemo {
    u16 playerId;
    s16 appearances;
    s16 absentRun;
    s16 lastGoals;
    s16 lastStatA;
    s16 lastStatB;
    s16 scoringRun;
    s16 lastStatC;
    u8 goalDrought;
    u8 lineupCode;
    u8 spare[2];
    s32 role;
    s32 matchCount;
    u32 flags;
};

// A row of the commentary's copy of the stage table; -1 fields in an empty row.
struct CmiStandingRow {
    s16 teamId;
    s16 points;
    s16 position;
    s16 goalsFor;
    s16 goalsAgainst;
    u8 applied;
    u8 gap;
    u8 aboveRank;
    u8 tiedOthers;
    u8 compIndex;
    u8 spare;
};

inline constexpr u32 kCmiStandingRows = 20;

struct CmiStandingTable {
    s16 count;
    u8 valid;
    u8 complete;
    CmiStandingRow rows[kCmiStandingRows];
    CmiStandingRow ownRow[2];
    // the rows as the snapshot took them: each projection starts from them
    CmiStandingRow taken[kCmiStandingRows];
};

struct CmiGroupRow {
    u16 teamId;
    u8 spare[2];
    s32 rankCode;
    s32 decisiveCode;
};

struct CommentaryMatchInfo {
    s32 kind;
    s32 venue;
    s32 setupFlag;
    u8 derbyLevel;
    u8 round;
    u8 lastRound;
    u8 night;
    s32 koRound;
    s32 roundName;
    s32 bracketClass;
    s32 comfortClass;
    s32 temperatureClass;
    s32 humidityClass;
    s32 competition;
    s32 leagueClass;
    s32 friendlyCount;
    s16 stageTarget;
    u16 teamId[2];
    s32 objective[2];
    s32 spotlight[2];
    CmiSideInfo side[2];
    CmiPlayerMemo players[2][32];
    s32 prevRoundResult[2];
    u8 nextOpponentSlot[2];
    u8 weather;
    u8 prevWeather;
    s32 strengthGap[2];
    s32 firstLegState[2];
    s32 firstLegBits[2];
    u8 drawFlag[2];
    u8 winsSinceDefeat[2];
    u8 winsAfterDraw[2];
    u8 winsBeforeDraw[2];
    CmiStandingTable table;
    CmiGroupRow group[4];
};

enum : s32 {
    kMatchFriendly = 1,
    kMatchSpecialEvent = 2,
    kMatchMode5 = 3,
    kMatchLeague = 6,
    kMatchGroup = 8,
    kMatchTieFirst = 17,
    kMatchTieSecond = 18,
    kMatchShootout = 19,
};

CommentaryMatchInfo* cmiGet();   // the record in the commentary work
// The league table: the snapshot taken by the builder, the projection with
// the current score and the round's other results, and a team's row (user
// team ids as their base id; null without one).
void cmiSnapshotTable(CommentaryMatchInfo* info);
int cmiProjectTable(CommentaryMatchInfo* info);
CmiStandingRow* cmiFindStandingRow(CommentaryMatchInfo* info, s32 teamId);
const CmiStandingRow* cmiFindStandingRow(const CommentaryMatchInfo* info, s32 teamId);
// Byte 1 of the side's match-rules record.
s32 cmiRuleSideByte(u32 side);
int cmiBuild(CommentaryMatchInfo* info);

u16 cmiTeamId(const CommentaryMatchInfo* info, u32 side);
u8 cmiCurrentRound(const CommentaryMatchInfo* info);
s32 cmiRoundNameCode(const CommentaryMatchInfo* info);
int cmiObjective(s32* out, const CommentaryMatchInfo* info, u32 side);
int cmiSideRuleValue(s32* out, const CommentaryMatchInfo* info, u32 side);
int cmiLastResult(s32* out, const CommentaryMatchInfo* info, u32 side);
int cmiResultBits(s32* out, const CommentaryMatchInfo* info, u32 side);
int cmiAggregateState(s32* out, const CommentaryMatchInfo* info, u32 side);
int cmiIsSecondLegKind(s32 kind);
int cmiIsFirstLegKind(s32 kind);
int cmiIsKindGroupB(const CommentaryMatchInfo* info);
int cmiIsKnockoutKind(const CommentaryMatchInfo* info);
int cmiIsNotTieFirstLeg(const CommentaryMatchInfo* info);
int cmiIsFinal(const CommentaryMatchInfo* info);
int cmiIsSpotlightOpponent(const CommentaryMatchInfo* info, u32 side);
int cmiIsSpotlightSide(const CommentaryMatchInfo* info, u32 side);
int cmiHasSpotlightTeam(const CommentaryMatchInfo* info);
int cmiIsCompetitionStart(const CommentaryMatchInfo* info);
int cmiContinuesEarlierStage(const CommentaryMatchInfo* info);
int cmiIsDerbyPair(const CommentaryMatchInfo* info, int checkPair);
const CmiPlayerMemo* cmiPlayerMemoAt(const CommentaryMatchInfo* info, u32 side, u32 slot);
s32 cmiPlayerLastGoals(const CommentaryMatchInfo* info, u32 actor);
s32 cmiPlayerScoringRun(const CommentaryMatchInfo* info, u32 actor);
s32 cmiPlayerLastStatA(const CommentaryMatchInfo* info, u32 actor);
u32 cmiPlayerFlags(const CommentaryMatchInfo* info, u32 actor, u32 mask);
u32 cmiPlayerFlagsRuled(const CommentaryMatchInfo* info, u32 actor, u32 mask);
int cmiActorIsSpotlightSide(const CommentaryMatchInfo* info, u32 actor);
int cmiActorIsSpotlightOpponent(const CommentaryMatchInfo* info, u32 actor);
int cmiCompGroupA(const CommentaryMatchInfo* info);
// The conditions' classes, a side's plans and standing, more of a player's memory.
int cmiTemperatureClass(s32* out, const CommentaryMatchInfo* info);
int cmiHumidityClass(s32* out, const CommentaryMatchInfo* info);
int cmiComfortClass(s32* out, const CommentaryMatchInfo* info);
int cmiStrategyAndOutlook(u8* strategy, s32* outlook, const CommentaryMatchInfo* info, u32 side);
int cmiGroupOutlook(s32* out, const CommentaryMatchInfo* info, u32 side);
int cmiDecisiveCode(s32* out, const CommentaryMatchInfo* info, u32 side);
int cmiPositionBlock(const u8** out, const CommentaryMatchInfo* info, u32 side);   // position, previous, same, rival level
u32 cmiPlayerFlagsAt(const CommentaryMatchInfo* info, u32 side, u32 slot, u32 mask);
s32 cmiPlayerLastStatB(const CommentaryMatchInfo* info, u32 actor);
s32 cmiPlayerLastStatC(const CommentaryMatchInfo* info, u32 actor);
s32 cmiPlayerGoalDrought(const CommentaryMatchInfo* info, u32 actor);
// The sides' competition slot pair: 0 for (0, 1) or (1, 2), 1 for (2, 3) or (3, 4), else 255.
int cmiSlotPairClass(s32* out);
// Wins, losses, draws and points of the side's team; 0 without a competition record.
int cmiStandingValues(const CommentaryMatchInfo* info, u8* out, u32 side);
// The competition's value of the actor's player, 0 without a memo entry.
int cmiPlayerCompStat(s32* out, const CommentaryMatchInfo* info, u32 actor);
int cmiCompGroupB(const CommentaryMatchInfo* info);
int cmiCompGroupC(const CommentaryMatchInfo* info);
int cmiCompGroupD(const CommentaryMatchInfo* info);
int cmiCompGroupE(const CommentaryMatchInfo* info);
int cmiCompGroupF(const CommentaryMatchInfo* info);
int cmiCompGroupG(const CommentaryMatchInfo* info);
int cmiCompGroupH(const CommentaryMatchInfo* info);
s16 cmiRuleTarget(const CommentaryMatchInfo* info, u32 side);
s32 cmiPlayerLineupCodeAt(const CommentaryMatchInfo* info, u32 side, u32 slot);
// The league stage class of a stage of `rounds` rounds at `round`.
s32 cmiLeagueClass(u32 round, u32 rounds);
// The venue class 1-4 (0 for an unknown code) from the set-up's venue code and flag.
s32 cmiVenueOf(u8 code, u8 flag);
// Knock-out codes: the bracket class of an entrant count, the round code of
// a bracket round index, and the round name of the two.
s32 cmiBracketClassOf(u32 entrants);
s32 cmiKoRoundOf(s32 bracketClass, u32 roundIndex, s32 competition, bool careerMode);
s32 cmiRoundNameOf(s32 koRound, s32 bracketClass);
