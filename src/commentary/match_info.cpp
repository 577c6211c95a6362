#include "commentary/match_info.h"

#include "commentary/context.h"
#include "commentary/lines_entries.h"
#include "commentary/queries.h"
#include "match/team_ratings.h"
#include "football/database.h"
#include "football/match_team_data.h"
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

constexpr s32 kComfort[3][3] = {{3, 3, 1}, {1, 3, 2}, {1, 2, 2}};

s32 kindByMode() {
    switch (gwbGameMode()) {
    case 5: return kMatchMode5;
    case 7: return kMatchShootout;
    default: return kMatchFriendly;
    }
}

s32 strengthGapOf(u32 side) {
    u8 own[5] = {}, other[5] = {};
    mchGetTeamRatings(own, mtdSideTeamId(int(side & 1)), 0);
    mchGetTeamRatings(other, mtdSideTeamId(int((side ^ 1) & 1)), 0);
    float a = 0, b = 0;
    for (int i = 0; i < 5; ++i) {
        a += float(own[i]) * 1.0f;
        b += float(other[i]) * 1.0f;
    }
    const float d = a * 0.2f - b * 0.2f;
    return d > 9 ? 1 : d > 4.5f ? 2 : d > -4.5f ? 3 : d > -9 ? 4 : 5;
}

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

s32 cmiLeagueClass(u32 round, u32 lastRound) {
    if (lastRound == 255) return 7;
    if (round == 0) return 2;
    if (round >= lastRound) return 6;
    const u32 third = (lastRound + 1) / 3;
    // A stage shorter than three rounds has no thirds: its middle rounds are the first third.
    if (third == 0) return 3;
    const s32 c = s32(round / third) + 3;
    return c == 6 ? 5 : c;
}

int cmiBuild(CommentaryMatchInfo* info) {
    if (!info) return 0;
    info->kind = kindByMode();
    const MatchSetup* setup = mstSetup();
    for (u32 s = 0; s < 2; ++s) info->teamId[s] = setup ? u16(dbBaseTeamId(setup->team[s])) : 0;
    info->venue = 4;
    info->setupFlag = 0;
    info->koRound = 0;
    info->bracketClass = 0;
    info->roundName = 0;
    const bool staged = info->kind == kMatchLeague || info->kind == kMatchGroup;
    if (!staged) info->round = info->lastRound = 255;
    info->leagueClass = staged ? cmiLeagueClass(info->round, info->lastRound) : 1;
    info->competition = 67;
    for (u32 s = 0; s < 2; ++s) {
        info->firstLegState[s] = 3;
        info->spotlight[s] = 1;
        info->nextOpponentSlot[s] = 255;
    }
    info->temperatureClass = 2;
    info->humidityClass = 2;
    info->comfortClass = kComfort[info->humidityClass - 1][info->temperatureClass - 1];
    cmiSnapshotTable(info);
    if (info->kind == kMatchFriendly) info->friendlyCount++;
    info->prevWeather = info->weather;
    if (setup) info->weather = setup->winter ? 3 : 1;
    for (u32 s = 0; s < 2; ++s) {
        info->strengthGap[s] = strengthGapOf(s);
        info->objective[s] = 15;
        info->drawFlag[s] = info->winsSinceDefeat[s] = info->winsAfterDraw[s] = info->winsBeforeDraw[s] = 0;
        if (!staged || info->round == 0 || info->round == 255) info->prevRoundResult[s] = 4;
    }
    info->night = setup && setup->night == 1 ? 1 : 0;
    CommentaryContext* c = cmtGetContext();
    c->stageWordA = c->stageWordB = 0;
    info->stageTarget = 30000;
    return 1;
}

u16 cmiTeamId(const CommentaryMatchInfo* info, u32 side) { return info && side < 2 ? info->teamId[side] : 0; }
u8 cmiCurrentRound(const CommentaryMatchInfo* info) { return info->round; }
s32 cmiRoundNameCode(const CommentaryMatchInfo* info) { return info->roundName; }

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

int cmiResultBits(s32* out, const CommentaryMatchInfo* info, u32 side) {
    if (side >= 2) {
        *out = 0;
        return 0;
    }
    *out = info->kind == 12 || info->kind == 18 ? info->firstLegBits[side] : info->side[side].resultBits;
    return 1;
}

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
int cmiIsNotTieFirstLeg(const CommentaryMatchInfo* i) { return inSet(i->kind, {11, 17}) ? 0 : 1; }
int cmiIsFinal(const CommentaryMatchInfo* i) { return inSet(i->kind, {12, 13}) && i->koRound == 5; }
int cmiIsSpotlightOpponent(const CommentaryMatchInfo* i, u32 s) { return s < 2 && i->spotlight[s] == 3; }
int cmiIsSpotlightSide(const CommentaryMatchInfo* i, u32 s) { return s < 2 && i->spotlight[s] == 2; }
int cmiHasSpotlightTeam(const CommentaryMatchInfo* i) { return i->spotlight[0] == 2 || i->spotlight[1] == 2; }

int cmiIsCompetitionStart(const CommentaryMatchInfo* i) {
    if ((i->kind == 6 || i->kind == 8) && i->round == 0) return 1;
    return (i->kind == 11 || i->kind == 13) && i->koRound == 1;
}

int cmiContinuesEarlierStage(const CommentaryMatchInfo* i) {
    if (i->kind == 12) return 0;
    const s32 c = i->competition, k = i->koRound;
    if (gwbGameMode() == 13) return inSet(c, {15, 20, 22, 24}) && k == 1;
    if (c == 8 || c == 64)
        return (i->bracketClass == 4 && k == 1) || (i->bracketClass == 3 && k == 3) || (i->bracketClass == 2 && k == 4);
    if (inSet(c, {9, 38, 45, 57, 66})) return k == 1;
    return c == 10 && k == 3;
}

int cmiIsDerbyPair(const CommentaryMatchInfo* i, int checkPair) {
    if (i->derbyLevel != 1) return 0;
    if (!checkPair) return 1;
    static const u16 kPairs[4][2] = {{119, 115}, {115, 119}, {117, 124}, {124, 117}};
    for (const auto& p : kPairs)
        if (i->teamId[0] == p[0] && i->teamId[1] == p[1]) return 1;
    return 0;
}

const CmiPlayerMemo* cmiPlayerMemoAt(const CommentaryMatchInfo* i, u32 side, u32 slot) { return memoOf(i, side, slot); }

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
