/*
 * Answers the commentary's questions about one match from a CommentaryMatchInfo record that is
 * filled elsewhere; nothing here changes the record. The plain queries read a field, or test the
 * kind, competition or round against fixed lists of codes. Player queries go through memoOf, which
 * turns a side and slot, or an actor, into that player's memory entry. Competition codes are read
 * differently under game mode 13, so many of the competition tests check the mode first.
 */
#include "commentary/match_info.h"

#include "commentary/context.h"
#include "commentary/lines_entries.h"
#include "commentary/queries.h"
#include "match/team_ratings.h"
#include "football/database.h"
#include "match/match_players.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <initializer_list>

namespace {

bool inSet(s32 v, std::initializer_list<s32> set) {
    for (s32 x : set)
        if (x == v) return true;
    return false;
}

// Entries are matched by player id, not by slot, so an entry's place in the list need not equal
// the slot. A side above 1 leaves p null and returns before players[side] is indexed. Id 0 is
// refused, since it could otherwise match an entry whose id is zero.
const CmiPlayerMemo* memoOf(const CommentaryMatchInfo* info, u32 side, u32 slot) {
    const MatchPlayer* p = side < 2 ? mchPlayer(side, slot) : nullptr;
    if (!info || !p || p->playerId == 0) return nullptr;
    for (const CmiPlayerMemo& m : info->players[side])
        if (m.playerId == p->playerId) return &m;
    return nullptr;
}

const CmiPlayerMemo* memoOfActor(const CommentaryMatchInfo* info, u32 actor) {
    return memoOf(info, cmqGetActorTeam(actor), cmqGetActorSlot(actor));
}

}  // namespace

u16 cmiTeamId(const CommentaryMatchInfo* info, u32 side) { return info && side < 2 ? info->teamId[side] : 0; }
u8 cmiCurrentRound(const CommentaryMatchInfo* info) { return info->round; }
s32 cmiRoundNameCode(const CommentaryMatchInfo* info) { return info->roundName; }

// A side above 1 still returns 1 and yields 0, so the return value does not tell a bad side from a
// real 0. cmiSideRuleValue does the same, and cmiLastResult does so with 4.
int cmiObjective(s32* out, const CommentaryMatchInfo* info, u32 side) {
    *out = side < 2 ? info->objective[side] : 0;
    return 1;
}

int cmiSideRuleValue(s32* out, const CommentaryMatchInfo* info, u32 side) {
    *out = side < 2 ? info->side[side].ruleValue : 0;
    return 1;
}

int cmiLastResult(s32* out, const CommentaryMatchInfo* info, u32 side) {
    *out = side < 2 ? info->side[side].lastResult : 4;
    return 1;
}

// Kinds 12 and 18 read the first-leg bits. Kind 5, though cmiIsSecondLegKind accepts it, reads the
// side's own result bits.
int cmiResultBits(s32* out, const CommentaryMatchInfo* info, u32 side) {
    if (side >= 2) {
        *out = 0;
        return 0;
    }
    *out = info->kind == 12 || info->kind == 18 ? info->firstLegBits[side] : info->side[side].resultBits;
    return 1;
}

// Only second-leg kinds have a state to give; otherwise the output is 4 and the return is 0.
int cmiAggregateState(s32* out, const CommentaryMatchInfo* info, u32 side) {
    if (cmiIsSecondLegKind(info->kind) && side < 2) {
        *out = info->firstLegState[side];
        return 1;
    }
    *out = 4;
    return 0;
}

int cmiIsSecondLegKind(s32 k) { return inSet(k, {5, 12, 18}); }
int cmiIsFirstLegKind(s32 k) { return inSet(k, {4, 11, 17}); }
int cmiIsKindGroupB(const CommentaryMatchInfo* i) { return inSet(i->kind, {7, 8, 9, 10, 16}); }
int cmiIsKnockoutKind(const CommentaryMatchInfo* i) { return inSet(i->kind, {11, 12, 13}); }
// Kind 4 gives 1 here, although cmiIsFirstLegKind counts it as a first leg.
int cmiIsNotTieFirstLeg(const CommentaryMatchInfo* i) { return inSet(i->kind, {11, 17}) ? 0 : 1; }
// Kind 11 is left out, so the first leg of a two-legged round 5 is not the final, while its second
// leg, kind 12, is.
int cmiIsFinal(const CommentaryMatchInfo* i) { return inSet(i->kind, {12, 13}) && i->koRound == 5; }
int cmiIsSpotlightOpponent(const CommentaryMatchInfo* i, u32 s) { return s < 2 && i->spotlight[s] == 3; }
int cmiIsSpotlightSide(const CommentaryMatchInfo* i, u32 s) { return s < 2 && i->spotlight[s] == 2; }
int cmiHasSpotlightTeam(const CommentaryMatchInfo* i) { return i->spotlight[0] == 2 || i->spotlight[1] == 2; }

// Rounds count from 0 for kinds 6 and 8, but koRound 1 is the opening one for kinds 11 and 13.
// Kind 12 is absent because a second leg cannot open anything.
int cmiIsCompetitionStart(const CommentaryMatchInfo* i) {
    if ((i->kind == 6 || i->kind == 8) && i->round == 0) return 1;
    return (i->kind == 11 || i->kind == 13) && i->koRound == 1;
}

// For competitions 8 and 64 the round that qualifies depends on the bracket class: class 4 needs
// koRound 1, class 3 needs 3, class 2 needs 4. So class 3 at koRound 1 gives 0.
int cmiContinuesEarlierStage(const CommentaryMatchInfo* i) {
    if (i->kind == 12) return 0;
    const s32 c = i->competition, k = i->koRound;
    if (gwbGameMode() == 13) return inSet(c, {15, 20, 22, 24}) && k == 1;
    if (c == 8 || c == 64)
        return (i->bracketClass == 4 && k == 1) || (i->bracketClass == 3 && k == 3) || (i->bracketClass == 2 && k == 4);
    if (inSet(c, {9, 38, 45, 57, 66})) return k == 1;
    return c == 10 && k == 3;
}

// With checkPair 0 the derby level alone decides. Otherwise the teams must also be a listed pair;
// each pair is stored in both orders, so 115 against 119 matches whichever side each is on.
int cmiIsDerbyPair(const CommentaryMatchInfo* i, int checkPair) {
    if (i->derbyLevel != 1) return 0;
    if (!checkPair) return 1;
    static const u16 kPairs[4][2] = {{119, 115}, {115, 119}, {117, 124}, {124, 117}};
    for (const auto& p : kPairs)
        if (i->teamId[0] == p[0] && i->teamId[1] == p[1]) return 1;
    return 0;
}

const CmiPlayerMemo* cmiPlayerMemoAt(const CommentaryMatchInfo* i, u32 side, u32 slot) { return memoOf(i, side, slot); }

// 255 stands for no memory entry, keeping it apart from a remembered 0. The scoring run uses 0
// instead, and the line-up code 238.
s32 cmiPlayerLastGoals(const CommentaryMatchInfo* i, u32 actor) {
    const CmiPlayerMemo* m = memoOfActor(i, actor);
    return m ? m->lastGoals : 255;
}

s32 cmiPlayerScoringRun(const CommentaryMatchInfo* i, u32 actor) {
    const CmiPlayerMemo* m = memoOfActor(i, actor);
    return m ? m->scoringRun : 0;
}

s32 cmiPlayerLineupCodeAt(const CommentaryMatchInfo* i, u32 side, u32 slot) {
    const CmiPlayerMemo* m = memoOf(i, side, slot);
    return m ? m->lineupCode : 238;
}

s32 cmiPlayerLastStatA(const CommentaryMatchInfo* i, u32 actor) {
    const CmiPlayerMemo* m = memoOfActor(i, actor);
    return m ? m->lastStatA : 255;
}

u32 cmiPlayerFlags(const CommentaryMatchInfo* i, u32 actor, u32 mask) {
    const CmiPlayerMemo* m = memoOfActor(i, actor);
    return m ? m->flags & mask : 0;
}

u32 cmiPlayerFlagsRuled(const CommentaryMatchInfo* i, u32 actor, u32 mask) {
    // Bits 24 and 25 answer only under the mode data's setting 1, which no mode here sets.
    if (mask & (3u << 24)) return 0;
    return cmiPlayerFlags(i, actor, mask);
}

int cmiActorIsSpotlightSide(const CommentaryMatchInfo* i, u32 actor) {
    return cmiIsSpotlightSide(i, cmqGetActorTeam(actor));
}

int cmiActorIsSpotlightOpponent(const CommentaryMatchInfo* i, u32 actor) {
    const u8 side = cmqGetActorTeam(actor);
    return side < 2 && cmiIsSpotlightOpponent(i, side);
}

int cmiCompGroupE(const CommentaryMatchInfo* i) {
    if (gwbGameMode() == 13) return inSet(i->competition, {21, 22});
    return inSet(i->competition, {40, 41, 42, 43, 47, 50, 52, 54});
}

int cmiCompGroupF(const CommentaryMatchInfo* i) {
    if (gwbGameMode() == 13) return inSet(i->competition, {21, 22, 23, 24});
    return inSet(i->competition, {0, 9, 40, 41, 42, 43, 44, 45, 56, 57});
}

int cmiCompGroupA(const CommentaryMatchInfo* i) {
    return gwbGameMode() == 13 ? 0 : inSet(i->competition, {48, 49, 51, 53, 55});
}

int cmiCompGroupB(const CommentaryMatchInfo* i) {
    if (gwbGameMode() == 13) return i->competition == 23 ? 1 : 0;
    return inSet(i->competition, {0, 44, 56});
}

int cmiCompGroupC(const CommentaryMatchInfo* i) {
    if (gwbGameMode() == 13) return inSet(i->competition, {14, 18, 21});
    return inSet(i->competition, {0, 7, 36, 44, 63, 65});
}

int cmiCompGroupD(const CommentaryMatchInfo* i) {
    return gwbGameMode() == 13 ? 0 : inSet(i->competition, {9, 45, 57});
}

// Outside mode 13 this lists the exceptions, so the 0 to 66 range test is needed: without it -1 or
// 67 would pass. For example, 12 is accepted and 13 is not.
int cmiCompGroupG(const CommentaryMatchInfo* i) {
    if (gwbGameMode() == 13) return inSet(i->competition, {2, 7, 14, 15, 16, 18, 19, 20, 21, 22, 23, 24});
    const s32 c = i->competition;
    return c >= 0 && c <= 66 && !inSet(c, {11, 13, 15, 18, 20, 22, 24, 26, 28, 30, 31, 32, 34, 35, 46}) ? 1 : 0;
}

// The same codes apply in every game mode, unlike the other competition groups.
int cmiCompGroupH(const CommentaryMatchInfo* i) { return inSet(i->competition, {5, 12, 13}); }

// Each side reads its own entry of its own pair: side 1 gives side[1].ruleTarget[1].
s16 cmiRuleTarget(const CommentaryMatchInfo* i, u32 side) { return side < 2 ? i->side[side].ruleTarget[side] : 0; }

int cmiTemperatureClass(s32* out, const CommentaryMatchInfo* i) {
    *out = i->temperatureClass;
    return 1;
}
int cmiHumidityClass(s32* out, const CommentaryMatchInfo* i) {
    *out = i->humidityClass;
    return 1;
}
int cmiComfortClass(s32* out, const CommentaryMatchInfo* i) {
    *out = i->comfortClass;
    return 1;
}

// For a side above 1 the outputs are left unwritten, so callers must check the return before using
// them. The three queries that follow behave alike.
int cmiStrategyAndOutlook(u8* strategy, s32* outlook, const CommentaryMatchInfo* i, u32 side) {
    if (side >= 2) return 0;
    *strategy = i->side[side].strategyByte;
    *outlook = i->side[side].outlookCode;
    return 1;
}
int cmiGroupOutlook(s32* out, const CommentaryMatchInfo* i, u32 side) {
    if (side >= 2) return 0;
    *out = i->side[side].groupOutlook;
    return 1;
}
int cmiDecisiveCode(s32* out, const CommentaryMatchInfo* i, u32 side) {
    if (side >= 2) return 0;
    *out = i->side[side].decisiveCode;
    return 1;
}
// Hands out a pointer into the record, not a copy. Callers read on from position into the bytes
// after it, so the order of those fields in CmiSideInfo must stay. samePosition is signed but is
// seen here as u8, so -1 reads as 255.
int cmiPositionBlock(const u8** out, const CommentaryMatchInfo* i, u32 side) {
    if (side >= 2) return 0;
    *out = &i->side[side].position;
    return 1;
}

// Takes the slot directly and, unlike cmiPlayerFlagsRuled, answers for bits 24 and 25 too.
u32 cmiPlayerFlagsAt(const CommentaryMatchInfo* i, u32 side, u32 slot, u32 mask) {
    const CmiPlayerMemo* m = memoOf(i, side, slot);
    return m ? m->flags & mask : 0;
}
s32 cmiPlayerLastStatB(const CommentaryMatchInfo* i, u32 actor) {
    const CmiPlayerMemo* m = memoOfActor(i, actor);
    return m ? m->lastStatB : 255;
}
s32 cmiPlayerLastStatC(const CommentaryMatchInfo* i, u32 actor) {
    const CmiPlayerMemo* m = memoOfActor(i, actor);
    return m ? m->lastStatC : 255;
}
// Without an entry the result is 255, which a plain "at least" comparison would take for a very
// long drought, so test for it first.
s32 cmiPlayerGoalDrought(const CommentaryMatchInfo* i, u32 actor) {
    const CmiPlayerMemo* m = memoOfActor(i, actor);
    return m ? m->goalDrought : 255;
}
