// The player and side memory: fresh entries, the mending of a restored
// record, the ranking bits, the squad roles and the match-end updates.
#include "commentary/goal.h"
#include "commentary/lines_entries.h"
#include "commentary/lines_followups.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "competition/career_ranking.h"
#include "competition/career_squads.h"
#include "competition/commentary_sources_least.h"
#include "competition/league_meetings.h"
#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "football/players.h"
#include "match/match_players.h"
#include "players/special_match.h"
#include "runtime/game_work.h"

#include <algorithm>
#include <cstring>

namespace {

// One count serves both the squad slots asked of mchPlayer and the memory entries of a side. After
// a restore an entry's index need not equal its player's squad slot, so the two are paired by
// player id through entryOf.
constexpr u32 kSquad = 32;
constexpr u32 kFlagDatabase = 1u << 23, kFlagJoined = 1u << 24;
constexpr u32 kFlagSecondStatus = 1u << 29, kFlagFirstStatus = 1u << 30, kFlagMarked = 1u << 31;

bool career() { return gwbGameMode() == GAME_MODE_CAREER; }

// An empty squad slot gives id 0, which entryOf refuses, so the two calls can be chained without a
// test in between.
u16 squadId(u32 side, u32 k) {
    const MatchPlayer* p = mchPlayer(side, k);
    return p ? p->playerId : 0;
}

// Id 0 marks a free entry. Without the first test an empty squad slot would match the first free
// entry, and callers would write a player's data into it.
CmiPlayerMemo* entryOf(CommentaryMatchInfo* info, u32 side, u16 id) {
    if (id == 0) return nullptr;
    for (CmiPlayerMemo& m : info->players[side])
        if (m.playerId == id) return &m;
    return nullptr;
}

// A fresh entry; one made while mending a restored squad keeps lastGoals at 0.
void freshEntry(CmiPlayerMemo& m, u16 id, bool created = true) {
    m = CmiPlayerMemo{};
    m.playerId = id;
    // With id 0 the entry keeps its default values and so counts as free; the 255 marks below are
    // for real players.
    if (id == 0) return;
    if (created) m.lastGoals = 255;
    m.lastStatA = m.lastStatB = m.lastStatC = 255;
    m.scoringRun = 0;
    m.goalDrought = 255;
    m.lineupCode = 238;
    m.matchCount = 1;
}

// Entry k takes squad slot k, so after this call index and slot agree. Whatever the side
// remembered before is lost.
void freshSide(CommentaryMatchInfo* info, u32 side, bool created = true) {
    for (u32 k = 0; k < kSquad; ++k) freshEntry(info->players[side][k], squadId(side, k), created);
}

// The bit is both set and cleared here, so the step can be repeated on entries that already carry
// flags. It has to come after freshEntry, which wipes the flags.
void databaseFlag(CommentaryMatchInfo* info, u32 side) {
    for (u32 k = 0; k < kSquad; ++k)
        if (CmiPlayerMemo* m = entryOf(info, side, squadId(side, k))) {
            if (dbPlayerFlagBit(m->playerId, 2)) m->flags |= kFlagDatabase;
            else m->flags &= ~kFlagDatabase;
        }
}

// The player's place in the competition's first (0) or second (1) ranking list; 0 unlisted.
u32 rankPlace(u32 list, u32 side, u16 id) {
    // Both slots start at 255, so a slot left unwritten is passed on as 255 and not as an
    // undefined value.
    u8 slots[2] = {255, 255};
    career() ? mdaTeamSlotPair(slots) : mdbTeamSlotPair(slots);
    const u32 slot = slots[side & 1];
    if (career()) return list == 0 ? mdaRankInListA(slot, id) : mdaRankInListB(slot, id);
    return list == 0 ? mdbScorerRank(slot, id) : mdbScorerRank2(slot, id);
}

}  // namespace

// Places 1 to 5 get a bit each, and places 6 to 10 share one. First place 3 gives bit 19 and
// second place 7 gives bit 15, together 0x88000. Place 0 and places beyond 10 add nothing.
u32 cmiRankingBits(u32 first, u32 second) {
    u32 bits = 0;
    if (first >= 1 && first <= 5) bits |= 1u << (16 + first);
    else if (first >= 6 && first <= 10) bits |= 1u << 22;
    if (second >= 1 && second <= 5) bits |= 1u << (9 + second);
    else if (second >= 6 && second <= 10) bits |= 1u << 15;
    return bits;
}

// The line-up code of the match just played: a changed player's comes from
// his substitution record (the last that names him), a starter's from his
// order position in the current formation; other roles keep theirs.
u8 cmiLineupCode(u32 side, u32 slot, s32 role, u8 keep) {
    const SideTeamRecord* team = mtdSideTeam(int(side));
    if (!team) return keep;
    if (role == 5 || role == 6) {
        // At most seven records are looked at, whatever count the query returns.
        const u32 n = std::min<u32>(cmqGetSideEntryIndexB(side), 7);
        u8 code = keep;
        for (u32 i = 0; i < n; ++i)
            if (team->subPlans[i][role == 5 ? 1 : 0] == slot) code = team->subPlans[i][3];
        return code;
    }
    if (role != 2) return keep;
    const SideTacticsRecord* tactics = mtdSideTactics(int(side));
    // The formation number is used as an index below, so a value above 2 keeps the old code.
    if (!tactics || tactics->curFormation > 2) return keep;
    // The position at which the slot stands in the order is also the offset of its code: a player
    // at order[4] takes kFbCodes + 4 of the current formation.
    for (u32 i = 0; i < 11; ++i)
        if (team->order[i] == slot) return tactics->formations[tactics->curFormation][kFbCodes + i];
    return keep;
}

void cmiSideMemoClear(CommentaryMatchInfo* info) { info->side[0].prevFormation = info->side[1].prevFormation = 0; }

void cmiMemoCreate(CommentaryMatchInfo* info) {
    for (u32 side = 0; side < 2; ++side) {
        freshSide(info, side);
        databaseFlag(info, side);
    }
}

int cmiMemoEmptyHook(CommentaryMatchInfo*, u32) { return 1; }

// Only the given side's restored entries are mended; the other side is built anew from its squad.
// The order matters: entries are freed first, then filled with newcomers, and the rankings are
// written last, when each squad player has had his chance of an entry.
int cmiMemoRestore(CommentaryMatchInfo* info, u32 side) {
    side &= 1;
    CmiPlayerMemo* e = info->players[side];
    // Entries of players who left the squad are dropped.
    for (u32 i = 0; i < kSquad; ++i) {
        bool inSquad = false;
        // The test for a nonzero id is needed because a free entry and an empty squad slot both
        // have id 0 and would otherwise count as a match.
        for (u32 k = 0; k < kSquad && !inSquad; ++k) inSquad = e[i].playerId != 0 && squadId(side, k) == e[i].playerId;
        if (!inSquad) e[i] = CmiPlayerMemo{};
    }
    // New squad players take the first free entries.
    const u8 round = cmiCurrentRound(info);
    for (u32 k = 0; k < kSquad; ++k) {
        const u16 id = squadId(side, k);
        // Players already remembered keep their history, and an id that occurs twice in the squad
        // gets one entry only, as the second time it is found.
        if (id == 0 || entryOf(info, side, id)) continue;
        for (u32 i = 0; i < kSquad; ++i)
            if (e[i].playerId == 0) {
                freshEntry(e[i], id, false);
                // In rounds 0 and 255 a newcomer is entered without the joined mark.
                if (round != 0 && round != 255) e[i].flags |= kFlagJoined;
                break;
            }
    }
    freshSide(info, side ^ 1, false);
    for (u32 s = 0; s < 2; ++s)
        for (u32 k = 0; k < kSquad; ++k)
            if (CmiPlayerMemo* m = entryOf(info, s, squadId(s, k))) {
                m->flags &= ~(0x3fu << 9 | 0x7fu << 16);
                m->flags |= cmiRankingBits(rankPlace(0, s, m->playerId), rankPlace(1, s, m->playerId));
            }
    // A player whose status says he is clear again loses last match's mark.
    for (u32 s = 0; s < 2; ++s)
        for (u32 k = 0; k < kSquad; ++k)
            if (CmiPlayerMemo* m = entryOf(info, s, squadId(s, k)); m && (mchStatusByte(*mchPlayer(s, k)) & 2))
                m->flags &= ~kFlagMarked;
    return 1;
}

void cmiBuildPlayers(CommentaryMatchInfo* info) {
    cmiBuildPrevRoundResults(info);
    for (u32 side = 0; side < 2; ++side) databaseFlag(info, side);
    cmiBuildGroupCodes(info);
    cmiBuildRuleTargets(info);
    cmiBuildSidePositions(info);
    cmiBuildClasses(info);
    cmiBuildRuleValues(info);
}

// Sets the roles the match-end step starts from. With n = 18, entries 0 to 10 get role 2, entries
// 11 to 17 get role 3 and entries 18 to 31 get role 4.
void cmiMarkSquadRoles(CommentaryMatchInfo* info) {
    u32 n;
    if (mmsGetSpecialFlagA()) n = 18;
    else if (mmsGetSpecialFlagB()) n = 17;
    else if (gwbGameMode() == 4 && (info->competition == 29 || info->competition == 33)) n = 18;
    else n = u32(mrlByte3()) <= 23 ? u32(mrlByte3()) : 23;
    for (u32 side = 0; side < 2; ++side)
        for (u32 j = 0; j < kSquad; ++j) info->players[side][j].role = j < n ? (j < 11 ? 2 : 3) : 4;
}

// Condenses the match into one word of bits for a side. The lead code picks one of three groups:
// above 13, exactly 13 or below 13, which cmiSideMatchEnd stores as results 1, 3 and 2. The groups
// use separate bits, except that 0x10000000 is shared by the last two. Without a tracker the code
// counts as 13.
s32 cmiComputeResultBits(CommentaryMatchInfo* info, const LeadTracker* z, const CmtGoalRecord* g, u32 side) {
    side &= 1;
    const u32 o = side ^ 1;
    CmiSideInfo& si = info->side[side];
    const s32 a = z ? cmtLeadAggCode(z, side) : 13;
    s32 h[2], g2[2];
    for (u32 s = 0; s < 2; ++s) {
        h[s] = cmqGetPeriodGoals(s, 0);
        g2[s] = cmqGetPeriodGoals(s, 1);
    }
    const s32 d = h[o] - h[side], gap = info->strengthGap[side];
    const bool goalless = z && cmtLeadGoalless(z, side), otherGoalless = z && cmtLeadGoalless(z, o);
    // The run is updated before the return below, so matches of kinds 12 and 18 count towards it
    // although they leave the stored bits alone.
    si.flagRun = goalless ? s16(si.flagRun + 1) : 0;
    if (info->kind == 12 || info->kind == 18) return 0;
    // Kinds 11 and 17 write to their own word, so the side's ordinary result bits survive such a
    // match.
    s32& w = info->kind == 11 || info->kind == 17 ? info->firstLegBits[side] : si.resultBits;
    u32 v = 0;
    // With no goal record both teams are 255, which equals neither side, so the scorer bits stay
    // off.
    const u8 scorer = g ? g->scorerTeam : 255, prev = g ? g->prevScorerTeam : 255;
    const u8 taker = z ? z->aggTaker : 255;
    auto put = [&](bool on, u32 bit) { v |= on ? bit : 0; };
    if (a > 13) {
        put(a > 18, 0x1);
        put(a > 18 && otherGoalless, 0x2);
        put(si.ruleValue > 4, 0x4);
        // The side was ahead on the goals of period 0 and its score is still that number, so it
        // has added none since.
        put(h[o] < h[side] && cmqGetScore(side) == h[side], 0x8);
        put(taker == side, 0x10);
        put(h[side] < h[o] && g2[o] < g2[side], 0x20);
        put((a == 15 || a == 16) && !otherGoalless, 0x40);
        put(a == 16 && scorer == o, 0x80);
        put(gap > 3, 0x100);
        put(gap < 3 && a == 16 && otherGoalless, 0x200);
        put(side == 0, 0x400);
        put(side == 1, 0x800);
    } else if (a == 13) {
        put(gap < 3, 0x1000);
        put(scorer == side, 0x2000);
        put(scorer == o, 0x4000);
        put(side == 0, 0x8000);
        put(side == 1, 0x10000);
        put(goalless && otherGoalless, 0x80000000u);
        put(info->winsAfterDraw[side] != 0, 0x10000000);
    } else {
        put(gap < 3, 0x20000);
        put(a < 8, 0x40000);
        put(si.ruleValue > 4, 0x100000);
        // A goal minute of 255 means no entry and has to be ruled out, since it would pass the
        // test for more than 80. A minute of 84 qualifies.
        put(scorer == side && prev == side && g && g->goalMinutes[side][1] != 255 && g->goalMinutes[side][1] > 80, 0x200000);
        // For example, a side with 1 goal against 3 in period 0, where the opponent adds none in
        // period 1.
        put(d == 2 && h[side] != 0 && g2[o] == 0, 0x400000);
        put(d == 1 && h[o] == 1, 0x800000);
        put(a == 10, 0x1000000);
        put(taker != 255 && taker != side, 0x2000000);
        put(side == 0, 0x4000000);
        put(side == 1, 0x8000000);
        put(info->winsAfterDraw[side] != 0, 0x10000000);
    }
    // The whole word is replaced, so no bit of an earlier match remains in it.
    w = s32(v);
    return 1;
}

int cmiSideMatchEnd(CommentaryMatchInfo* info, const LeadTracker* z, u32 side) {
    side &= 1;
    CmiSideInfo& si = info->side[side];
    // The goals are stored by team number and not as own and opposing, so both sides remember the
    // same pair.
    si.lastGoals[0] = cmqGetScore(0);
    si.lastGoals[1] = cmqGetScore(1);
    const s32 a = z ? cmtLeadAggCode(z, side) : 13;
    // Situation 22 overrides the lead code and gives result 4 whatever the score.
    si.lastResult = cmtGetSituation(22) ? 4 : a > 13 ? 1 : a == 13 ? 3 : 2;
    si.prevFormation = si.formation;
    cmiComputeResultBits(info, z, cmtGoalRecord(), side);
    return 1;
}

// Brings each squad player's entry up to date after a match. The role is settled first, because
// the goal runs and the line-up code both depend on whether he took part. Roles must be marked
// again before the next match: 5 and 6 fall to the default case and would count no appearance.
int cmiMemoMatchEnd(CommentaryMatchInfo* info, const LeadTracker* z, u32 side) {
    side &= 1;
    const CmtGoalRecord* g = cmtGoalRecord();
    u8 t = 0;
    cmqGetTimeCodeMinutes(&t);
    u32 statTeam = 255, statSlot = 255;
    cmqGetStatPlayer(&statTeam, &statSlot);
    for (u32 k = 0; k < kSquad; ++k) {
        CmiPlayerMemo* m = entryOf(info, side, squadId(side, k));
        if (!m) continue;
        u8 on = 255, off = 255;
        cmqGetPlayerOnMinute(&on, side, k);
        cmqGetPlayerOffMinute(&off, side, k);
        switch (m->role) {
        case 4: m->absentRun++; break;
        case 3:
            if (on != 255) {
                // From here on role 3 means a player who was never brought on; one who came on has
                // role 6 and is treated below like a starter.
                m->role = 6;
                m->appearances++;
                m->absentRun = 0;
            }
            break;
        case 2:
            if (off != t) m->role = 5;
            m->appearances++;
            m->absentRun = 0;
            break;
        default: break;
        }
        if (statTeam == side) m->flags = statSlot == k ? m->flags | 1u << 7 : m->flags & ~(1u << 7);
        m->flags = cmqGetPlayerValue(side, k) ? m->flags | 1u << 8 : m->flags & ~(1u << 8);
        s16 goals = 0;
        cmqGetPlayerGoals(&goals, side, k);
        if (m->role == 2 || m->role == 5 || m->role == 6) {
            m->lastGoals = goals;
            const MatchPlayer* p = mchPlayer(side, k);
            const bool carried = p && p->engineValue != 0;
            // The goal count 255 stands for no value and must not pass as a score.
            const bool scored = goals != 255 && goals > 0;
            if (scored) {
                m->scoringRun++;
                m->goalDrought = 0;
            } else {
                m->scoringRun = 0;
                // The cast makes the count wrap: from 255 the first goalless match gives 0 and the
                // next gives 1. After a match with a goal the drought is 0, so the next goalless
                // one gives 1. A player without an engine value goes back to 255.
                m->goalDrought = carried ? u8(m->goalDrought + 1) : 255;
            }
        } else if (m->role == 3) {
            m->scoringRun = 0;
            m->goalDrought = 255;
        }
        cmqGetPlayerStat18(&m->lastStatA, side, k);
        cmqGetPlayerStat4(&m->lastStatB, side, k);
        cmqGetPlayerStat10(&m->lastStatC, side, k);
        // Bits 0 to 6 name the players of this match's moments, so last match's are removed first.
        // One player can collect several of them.
        m->flags &= ~0x7fu;
        const u16 id = m->playerId;
        if (z) {
            // The tracker and goal values are cut to 16 bits to compare with a player id.
            if (id == u16(z->levelValue)) m->flags |= 1u << 0;
            if (id == u16(z->aggValue)) m->flags |= 1u << 1;
            if (id == u16(z->markValue) && !cmtLeadGoalless(z, side ^ 1)) m->flags |= 1u << 2;
        }
        if (g) {
            if (id == u16(g->finishRef)) m->flags |= 1u << 3;
            if (id == u16(g->crossRefOpposite)) m->flags |= 1u << 4;
            if (id == u16(g->crossRefSame)) m->flags |= 1u << 5;
            if (id == u16(g->throughRef)) m->flags |= 1u << 6;
        }
        // This must follow the role change above, as the code is looked up by the role the player
        // ended the match with.
        m->lineupCode = cmiLineupCode(side, k, m->role, m->lineupCode);
        // Last match's status marks become the carried mark; this match's are set anew.
        if (m->flags & (kFlagSecondStatus | kFlagFirstStatus)) m->flags |= kFlagMarked;
        m->flags &= ~(kFlagSecondStatus | kFlagFirstStatus);
        const MatchPlayer* p = mchPlayer(side, k);
        // A player who carries the mark gets no new status bits. The mark stays until
        // cmiMemoRestore finds bit 1 of his status byte set.
        if (!p || mchParticipation(*p) == 0 || (m->flags & kFlagMarked)) continue;
        if (mchFirstStatus(*p)) m->flags |= kFlagFirstStatus;
        if (mchSecondStatus(*p)) m->flags |= kFlagSecondStatus;
    }
    return 1;
}
