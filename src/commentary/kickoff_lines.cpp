// The opening lines: what is at stake (event 49), the teams' form and shape
// (event 174) and, when play resumes after a goal, the score situation (event 50).
#include "commentary/kickoff_watch.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/line_set.h"
#include "commentary/goal.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "players/special_match.h"
#include "runtime/game_work.h"

#include <cstring>
#include <initializer_list>

namespace {

// The slot numbers here must match the order of the block that standardTriggers loads for the
// kick-off watch. Every line task gets a copy of those slots, so moving a record there means
// changing these accessors too.
CommentaryEventLog* logOf(const CommentaryTask* t) { return static_cast<CommentaryEventLog*>(t->data[0]); }
ZoneStats* zoneOf(const CommentaryTask* t) { return static_cast<ZoneStats*>(t->data[1]); }
LeadTracker* leadOf(const CommentaryTask* t) { return static_cast<LeadTracker*>(t->data[2]); }
CommentaryMatchInfo* infoOf(const CommentaryTask* t) { return static_cast<CommentaryMatchInfo*>(t->data[4]); }
CmtGoalRecord* goalOf(const CommentaryTask* t) { return static_cast<CmtGoalRecord*>(t->data[5]); }

template <s32 N>
using Set = CmtSet<N>;

bool in(s32 v, std::initializer_list<s32> set) { return cmtInList(v, set); }

// Without a tracker the code reads 13, so every test for above or below 13 fails, while a test for
// exactly 13 passes.
s32 agg(const LeadTracker* l, u32 side) { return l ? cmtLeadAggCode(l, side) : 13; }
s32 plain(const LeadTracker* l, u32 side) { return l ? cmtLeadScoreCode(l, side) : 13; }
// A missing tracker gives false here, so a bit built on the negated result is set when there is no
// tracker.
bool goalless(const LeadTracker* l, u32 side) { return l && cmtLeadGoalless(l, side); }

// The mask keeps the result at 0 or 1, so callers can index two-entry arrays with it unchecked; a
// 255 would come back as 1.
u8 userSide(int how) {
    u8 s = 0;
    cmtUserSide(&s, how, 255);
    return s & 1;
}

s32 objective(const CommentaryMatchInfo* info, u32 side) { return side < 2 ? info->objective[side] : 0; }

// Ends the task on every way out, including the early ones, so a line task runs once whether or
// not it spoke.
int finish(CommentaryTask* t) {
    cmtTaskEnd(t);
    return 1;
}

// The stage code of the opening line.
s32 stageCode(const CommentaryMatchInfo* info) {
    // 255 stands for no stage and matches none of the six codes tested in cmtSayStakes. League
    // classes 2 and 6 decide before the round is read. Outside career mode, competition 7 in round
    // 3 returns 3, while competition 16 returns 2 in round 1 and 255 in later rounds.
    if (!cmiIsKindGroupB(info)) return 255;
    if (info->leagueClass == 2) return 0;
    if (info->leagueClass == 6) return 5;
    const s32 c = info->competition;
    const s32 round = cmiCurrentRound(info);
    if (gwbGameMode() == GAME_MODE_CAREER) return in(mdaCurrentEvent(), {14, 18, 19, 21, 23}) ? round : 255;
    if (in(c, {7, 36, 37, 50, 63, 65})) return round;
    if (in(c, {0, 1, 16, 47, 56, 59, 60, 61, 62})) return round == 1 ? 2 : 255;
    return 255;
}

}  // namespace

// Codes outside the three lists, 0 among them, give family 0. Code 10 is in the second list, so it
// gives 2. The introduction compares the families of the previous and the present formation
// through this.
int cmtFormationFamily(s32 k) {
    if (in(k, {4, 8, 11})) return 1;
    if (in(k, {3, 7, 10})) return 2;
    if (in(k, {2, 6, 9})) return 3;
    return 0;
}

// Turns the match information into a set of numbered conditions and hands it to cmtSay as event
// 49. The match information is the one record it can't do without; with no tracker, bits 111 and
// 112 both stay clear.
int cmtSayStakes(CommentaryTask* t) {
    const CommentaryMatchInfo* info = infoOf(t);
    if (!info) return finish(t);
    const LeadTracker* lead = leadOf(t);
    const u8 U = userSide(2);
    const bool gm13 = gwbGameMode() == GAME_MODE_CAREER;
    const u8 sf = mmsGetSpecialFlagA();
    const bool a = sf == 2 || sf == 3 || sf == 4;
    const bool c = cmiIsKindGroupB(info);
    const s32 b = stageCode(info);
    const s32 o0 = info->objective[0], o1 = info->objective[1], oU = objective(info, U);
    const s32 kind = info->kind, ko = info->koRound, comp = info->competition, per = cmqGetPeriod();
    Set<113> s;
    s.bit(0, per == 0);
    s.bit(1, kind == 6 && !cmiCompGroupE(info));
    s.bit(2, info->leagueClass == 2);
    s.bit(3, o0 == 3 || o1 == 3);
    s.bit(4, o0 == 3 && o1 == 3);
    s.bit(5, oU == 3);
    s.bit(6, info->leagueClass == 5 && oU == 5);
    s.bit(7, oU == 1 || oU == 2);
    s.bit(8, oU == 1);
    s.bit(9, oU == 2);
    s.bit(10, kind == 6 && info->leagueClass == 6);
    s.bit(12, kind == 11 || kind == 13);
    s.bit(13, ko == 3);
    s.bit(14, ko == 4);
    s.bit(15, ko == 5);
    s.bit(16, cmiHasSpotlightTeam(info));
    s.bit(17, !gm13 && info->spotlight[0] == 2);
    s.bit(19, cmqGetDirectorByte() && cmtRandBelow(2) == 1);
    // The random draw comes second, so the generator advances only when the director byte is
    // non-zero.
    s.bit(20, per == 1);
    s.bit(22, per == 2);
    s.bit(25, per == 3);
    s.bit(21, oU == 6);
    s.bit(23, info->venue == 1);
    s.bit(24, info->venue == 2);
    s.bit(26, info->friendlyCount == 20);
    s.bit(27, c);
    // Indexed by stage code: code 3 sets bit 34. Code 255 leaves all six clear, and codes 0 and 1
    // are repeated in bits 45 and 46.
    const s32 stageBits[6] = {28, 30, 32, 34, 36, 37};
    for (s32 i = 0; i < 6; ++i) s.bit(stageBits[i], b == i);
    s.bits({29, 31, 33, 35, 39}, a);
    s.bit(38, oU == 6);
    s.bit(42, oU == 7);
    s.bit(43, oU == 12);
    s.bit(44, oU == 11);
    // Career mode numbers these competitions differently, 23 and 19 against 0 and 1. In the next
    // line the season byte belongs to the career branch alone.
    s.bit(40, gm13 ? comp == 23 : comp == 0);
    s.bit(41, gm13 ? comp == 19 && mdaSeasonByte10() == 0 : comp == 1);
    s.bit(45, b == 0);
    s.bit(46, b == 1);
    const s32 prev = U < 2 ? info->prevRoundResult[U] : 0;
    // A previous result of 2 sets bit 48; 0 sets none of the three.
    for (s32 i = 1; i <= 3; ++i) s.bit(46 + i, prev == i);
    s.bit(50, a && (kind == 11 || kind == 13));
    s.bit(51, ko == 1);
    s.bit(56, ko == 3);
    s.bit(61, ko == 4);
    s.bit(66, ko == 5);
    s.bits({52, 54, 57, 59, 62, 64, 68}, U == 0);
    s.bits({53, 55, 58, 60, 63, 65, 72}, U == 1);
    s.bit(67, a && kind == 12);
    const s32 leg = U < 2 ? info->firstLegState[U] : 0;
    // Each leg state sets one bit in two runs, 69 to 71 and 73 to 75, so state 2 sets 70 and 74.
    // Bit 72 between them belongs to the side test above.
    for (s32 i = 1; i <= 3; ++i) {
        s.bit(68 + i, leg == i);
        s.bit(72 + i, leg == i);
    }
    // The position in the list picks the bit, so the order matters, including 26 before 24.
    // Competition 20 is at index 2 and sets bits 78 and 84.
    const s32 comps[6] = {15, 18, 20, 22, 26, 24};
    for (s32 i = 0; i < 6; ++i) {
        s.bit(76 + i, !gm13 && comp == comps[i]);
        s.bit(82 + i, !gm13 && comp == comps[i]);
    }
    s.bit(88, ko == 1);
    s.bit(89, (info->bracketClass == 5 && ko == 2) || (info->bracketClass == 4 && ko == 1));
    // Gives each listed competition the next bit after the first. The lists differ in length and
    // content, so one competition falls at a different offset in each: 3 sets bits 91, 95, 101 and
    // 107. Inserting a value shifts every bit after it in that list.
    auto run = [&](s32 first, std::initializer_list<s32> list) {
        s32 i = first;
        for (s32 v : list) s.bit(i++, !gm13 && comp == v);
    };
    run(90, {9, 3, 5, 39});
    run(94, {9, 3, 2, 5, 39});
    run(99, {9, 4, 3, 2, 5, 39});
    run(105, {9, 4, 3, 2, 5, 39});
    // Exactly 13 sets neither bit.
    s.bit(111, agg(lead, U) > 13);
    s.bit(112, agg(lead, U) < 13);
    cmtSay(49, &s.set, 1);
    return finish(t);
}

namespace {

// Counts of a side's zone table; the table keeps zones 0-5, later counts are none.
s32 zoneCount(const ZoneStats* z, u32 side, u32 i) { return z && side < 2 && i < 6 ? s32(z->zoneTime[side][i]) : 0; }

// Looks for the career player among actors 1 to 22 and stops at the first match. Outside career
// mode, or without the player flag, it returns before touching bits 172 to 183, which then stay
// clear.
void careerBits(Set<208>& s) {
    if (gwbGameMode() != GAME_MODE_CAREER || !mdaCareerPlayerFlag()) return;
    const u16 id = mdaCareerPlayerId();
    u8 found = 0;
    for (u32 a = 1; a <= 22 && !found; ++a) {
        const MatchActor* m = mchActor(a);
        const MatchPlayer* p = m->team < 2 ? mchPlayer(m->team, m->slot) : nullptr;
        if (p && p->playerId == id) found = u8(a);
    }
    u16 count = 0;
    // Copied bytewise, so the address needs no alignment. With no record the count stays 0.
    if (const u8* sub = mdaLeagueSubRecord()) std::memcpy(&count, sub + 6, 2);
    // Written only on a match; otherwise the context keeps the actor it had.
    if (found) cmtGetContext()->sayActor = found;
    s.bit(173, found && count == 0 && mdaSeasonStateByte() != 1);
    bool any = s.has(173);
    for (s32 i = 0; i < 10; ++i) {
        // Tests whether the next one is a round hundred: a count of 299 gives 300, so index 2 sets
        // bit 176. The last milestone is 1000, at bit 183.
        const bool on = found && u32(count) + 1 == 100u * u32(i + 1);
        s.bit(174 + i, on);
        any = any || on;
    }
    // Bit 172 gathers the group: it is set when any of 173 to 183 is.
    s.bit(172, any);
}

}  // namespace

// Needs the log and the match information; tracker, zones and goal record may each be null. It
// does more than fill the set: it also writes subject side, side flag and actors to the shared
// context, may store the formation in the match information, and uses up the log's follow mark.
int cmtSayIntroduction(CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    CommentaryMatchInfo* info = infoOf(t);
    if (!L || !info) return finish(t);
    const LeadTracker* lead = leadOf(t);
    const ZoneStats* zone = zoneOf(t);
    const CmtGoalRecord* g = goalOf(t);
    CommentaryContext* ctx = cmtGetContext();
    const s32 per = cmqGetPeriod();
    Set<208> s;
    cmtBitsetSetTeam(&s.set, L->kickoffTeam);
    const u8 V = userSide(2), Vo = V ^ 1;
    s.bit(91, per == 1);
    s.bit(92, plain(lead, V) == 13);
    s.bit(93, goalless(lead, V));
    s.bit(94, !goalless(lead, V));
    s.bit(95, info->spotlight[0] == 2 || info->spotlight[1] == 2);
    s.bit(96, g && g->scorerTeam == V);
    s.bit(97, g && g->scorerTeam == Vo);
    s.bit(98, g && !g->ownGoalSeen[0] && !g->ownGoalSeen[1]);
    s.bit(99, g && g->ownGoalSeen[0] && g->ownGoalSeen[1]);
    const bool e0 = cmqGetSideEntryIndexB(0) != 0, e1 = cmqGetSideEntryIndexB(1) != 0;
    s.bit(100, !e0 && !e1);
    // Set when the other side has an entry and the user's side has none.
    s.bit(101, (Vo == 0 ? e0 : e1) && !(V == 0 ? e0 : e1));
    const s32 late = zoneCount(zone, V, 7) + zoneCount(zone, V, 8);
    const bool shape = late >= zoneCount(zone, V, 6) && late >= zoneCount(zone, V, 4) + zoneCount(zone, V, 5) &&
                       !cmiIsSpotlightOpponent(info, V);
    s.bit(104, shape);
    s.bit(108, shape);
    u32 share[2] = {0, 0};
    cmqGetTeamShares(&share[0], &share[1]);
    // The share must be both the larger and above 54: 55 to 45 can pass, 54 to 46 can't. The lead
    // code must also be 13 or more.
    s.bit(112, share[V] > share[Vo] && share[V] > 54 && plain(lead, V) > 12);
    ctx->subjectSide = V;

    const u8 W = userSide(2);
    CmiSideInfo& w = info->side[W];
    const u8 control = cmqGetControlMode();
    const bool user = control == 1 || control == 2 || control == 4 || control == 5;
    // These stay 0 when the control mode gives no user side, so the formation, family and
    // line-count bits below stay clear.
    s32 f = 0, d = 0, k = 0;
    if (user) {
        TeamShape ts{};
        cmtTeamShape(&ts, W);
        f = ts.others;
        d = ts.backs;
        k = ts.shape;
        // Stored only in period 0, and before the comparison with the previous formation that sets
        // bits 41 and 42.
        if (per == 0) w.formation = u8(k);
        ctx->subjectSide = W;
        ctx->sideFlag = W;
        u8 keeper = 0;
        cmqGetTeamKeeper(&keeper, W);
        u32 n = 0;
        for (u32 i = 0; i < 11 && n < 3; ++i)
            if (cmqGetActorLine(keeper + i) == 3) ctx->stageActor[n++] = s32(keeper + i);
        for (; n < 3; ++n) ctx->stageActor[n] = 255;
    }
    // Read here and cleared further down, so a mark set by cmtKickoffIntro counts for one
    // introduction.
    s.bit(1, L->followMark);
    careerBits(s);
    const s32 kind = info->kind, oW = info->objective[W];
    s.bit(4, per == 0);
    s.bit(5, kind == 6);
    s.bit(6, oW == 1);
    s.bit(7, oW == 2);
    s.bit(8, oW == 3);
    s.bit(9, oW == 5);
    s.bit(10, in(info->objective[0], {3, 5}) && in(info->objective[1], {3, 5}));
    const s32 prevRound = info->prevRoundResult[W];
    s.bit(11, user && (prevRound == 1 || prevRound == 2));
    s.bit(12, prevRound == 1);
    s.bit(13, prevRound == 2);
    const s32 prevF = w.prevFormation, fam = cmtFormationFamily(k);
    // A previous formation of 0 means there is nothing to compare, so no change is reported. From
    // 8, family 1, to 7, family 2, the bit is set.
    s.bit(14, prevF != 0 && cmtFormationFamily(prevF) != fam);
    // Family 2 sets bits 17 and 21. Bits 15 and 19 just below say that there is a family at all.
    for (s32 i = 1; i <= 3; ++i) {
        s.bit(15 + i, fam == i);
        s.bit(19 + i, fam == i);
    }
    s.bit(15, fam != 0);
    s.bit(19, fam != 0);
    s.bit(41, prevF != w.formation && prevF == 0);
    s.bit(42, prevF == w.formation && prevF == 0);
    // The index picks the bit, and the last three codes run downwards: 11 is at index 6 and sets
    // bits 51 and 60.
    const s32 codes[9] = {2, 3, 4, 6, 7, 8, 11, 10, 9};
    for (s32 i = 0; i < 9; ++i) {
        s.bit(45 + i, k == codes[i]);
        s.bit(54 + i, k == codes[i]);
    }
    s.bit(24, w.ruleValue >= 5);
    // One draw serves bits 27, 31 and 38, so exactly one of 27 and 31 is set. Separate draws could
    // set both or neither.
    const u32 r = cmtRandBelow(2);
    s.bit(27, r == 0);
    s.bit(31, r == 1);
    for (s32 i = 1; i <= 3; ++i) s.bit(27 + i, f == i);
    s.bit(32, d == 3);
    s.bit(35, d == 4);
    s.bit(36, d == 5);
    u32 defenders = 0;
    {
        u8 keeper = 0;
        cmqGetTeamKeeper(&keeper, W);
        for (u32 i = 0; i < 11; ++i) defenders += cmqGetActorLine(keeper + i) == 1;
    }
    s.bit(33, info->teamId[W] == 54 && defenders == 3);
    s.bit(38, r == 1 && in(prevF, {2, 3, 4}) && in(k, {9, 10, 11}));
    s.bit(184, gwbGameMode() == 0);
    s.bit(185, info->strengthGap[0] == 1 || info->strengthGap[1] == 1);
    s.bit(186, info->side[0].strengthClass == 3 || info->side[1].strengthClass == 3);
    s.bit(187, cmiHasSpotlightTeam(info));
    const s32 comp = info->competition;
    s.bit(188, comp == 46);
    s.bit(189, comp == 41);
    s.bit(193, comp == 42);
    s.bit(196, comp == 43);
    s.bit(199, comp == 44);
    s.bit(203, comp == 45);
    s.bits({190, 200, 204}, cmiIsCompetitionStart(info));
    s.bits({191, 201}, oW == 6);
    s.bits({192, 202}, oW == 7);
    s.bits({194, 197}, kind == 4);
    s.bits({195, 198}, kind == 5);
    s.bit(205, info->koRound == 3);
    s.bit(206, info->koRound == 4);
    s.bit(207, info->koRound == 5);
    s.bit(86, true);
    L->followMark = 0;
    const bool og = g && g->ownGoal;
    s.bit(142, per == 2 && !og);
    s.bit(143, g && cmtGoalMinuteOf(g, g->scorerTeam) >= 70);
    // The exact opposite of bit 143, so it is set when there is no goal record as well.
    s.bit(167, !s.has(143));
    s.bit(153, per == 3);
    // Without a tracker both tests are false, so bit 155 is set and 154 is not.
    const bool bothGoalless = goalless(lead, 0) && goalless(lead, 1);
    s.bit(154, bothGoalless);
    s.bit(155, !bothGoalless);
    const bool noOwn = g && !g->ownGoalSeen[0] && !g->ownGoalSeen[1];
    s.bit(156, noOwn);
    s.bit(157, g && g->ownGoalSeen[0] && g->ownGoalSeen[1]);
    s.bit(170, noOwn && !bothGoalless && agg(lead, V) == 13);
    cmtSay(174, &s.set, 1);
    return finish(t);
}

// Unlike the other two lines this one can't do without the goal record, since nearly every
// condition is seen from the side that scored. Zones and tracker may be null.
int cmtSayResumed(CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    const CommentaryMatchInfo* info = infoOf(t);
    const CmtGoalRecord* g = goalOf(t);
    if (!L || !info || !g) return finish(t);
    const LeadTracker* lead = leadOf(t);
    const ZoneStats* zone = zoneOf(t);
    const u8 kt = L->kickoffTeam;
    Set<392> s;
    // The side that did not take the kick-off is passed on, or 255 when the kicking team is
    // unknown.
    cmtBitsetSetSides(&s.set, u8(kt < 2 ? kt ^ 1 : 255), cmqGetControlMode());
    cmtBitsetSetTeam(&s.set, kt);
    const u8 S = g->scorerTeam;
    // Guards each array read by scoring side below. With an unknown scorer the aggregate code
    // falls back to 13.
    const bool known = S < 2;
    const u8 So = known ? S ^ 1 : 255;
    const s32 a = known ? agg(lead, S) : 13;
    const s32 e = cmqGetScore(0) + cmqGetScore(1);
    const s32 gm = cmtGoalMinuteOf(g, S);
    const s32 m = cmqGetMatchMinute();
    const bool zero = cmqGetCountdown() == 0, running = !zero;
    const s32 per = cmqGetPeriod();
    // The three calls differ in their first argument, so the results are kept apart and must not
    // be swapped.
    const u8 k1 = userSide(1), k0 = userSide(0), k2 = userSide(2);
    s.bit(2, cmiIsSecondLegKind(info->kind) && known && info->firstLegState[S] != 1 && a > 13);
    s.bit(4, S == 1);
    s.bit(8, S == 0);
    // Stays 0 for an unknown scorer and then sets no bit. State 2 sets bits 6 and 10.
    s32 st = 0;
    if (known) cmiAggregateState(&st, info, S);
    for (s32 i = 1; i <= 3; ++i) {
        s.bit(4 + i, st == i);
        s.bit(8 + i, st == i);
    }
    s.bits({13, 16, 21}, a == 15 || a == 11);
    s.bits({18, 22}, a > 13);
    s.bits({19, 23}, a < 13);
    s.bit(20, a == 13);
    s.bit(24, agg(lead, k1) == 10 && k1 == S && !g->ownGoal);
    // With the countdown at zero exactly one of bits 25 and 28 is set: 360 on the second countdown
    // gives 25, 361 gives 28. While it runs both are clear.
    s.bit(25, zero && cmqGetCountdownB() < 361);
    s.bit(28, zero && !s.has(25));
    s.bit(31, g->ownGoal);
    s.bit(32, g->ownGoalRun[0] && g->ownGoalRun[1]);
    s.bit(33, known && g->ownGoalRun[So] > 1);
    s.bit(39, cmiIsFinal(info) && e == 1 && a > 13);
    s.bit(41, per == 0);
    s.bit(42, known && gm <= 10 && info->side[S].ruleValue > 4 && e == 1);
    // No zone record counts as 0 active frames.
    const s32 active = zone ? s32(cmtActiveFrames(zone)) : 0;
    s.bit(43, active < cmtFrames(40));
    s.bits({44, 64, 77, 92, 120}, e == 1);
    s.bit(48, plain(lead, k1) < 13);
    s.bit(49, e == 2 && known && plain(lead, S) == 17);
    s.bit(56, e == 1 && m >= 35 && running);
    s16 st6 = 0;
    if (known) cmqGetTeamStat6(&st6, So);
    // The scorer is tested again because the value also stays 0 when it was never fetched.
    s.bit(58, known && st6 == 0);
    s.bit(63, zero);
    // These two groups are complements, so a code of 13 falls in the second.
    s.bits({65, 66, 73}, agg(lead, k1) >= 14);
    s.bits({67, 68, 74}, agg(lead, k1) < 14);
    s.bit(98, S == k0);
    s.bit(99, known && S == (k0 ^ 1));
    s.bits({69, 115}, a == 13);
    // An unknown scorer also has code 13; testing bits 98 and 99 keeps that case out.
    s.bit(95, a == 13 && (s.has(98) || s.has(99)));
    s.bits({72, 85, 104}, a == 17);
    s.bit(75, per == 1);
    s.bit(76, zone && active - s32(cmtPeriodStamp(zone, u32(per))) < cmtFrames(60));
    // The fallback of 255 can't equal a known scoring side.
    const u8 taker = lead ? lead->aggTaker : 255;
    s.bits({82, 89}, (a == 15 || a == 16) && known && taker == S);
    s.bit(88, m >= 80);
    s.bit(107, per >= 2 && info->venue == 2);
    s.bit(108, a == 16);
    s.bit(109, g->lateTrailCount == 1);
    s.bit(112, g->lateTrailCount > 1);
    {
        const u8 sc = g->scorer;
        const u8 on = cmqGetActorOnMinute(sc);
        const MatchActor* ma = mchActor(sc);
        const MatchPlayer* p = ma->team < 2 ? mchPlayer(ma->team, ma->slot) : nullptr;
        // Holds when the scorer came on less than ten minutes ago: on at 63, it passes at 72 and
        // fails at 73. An entry minute of 0 rules it out, and the player now in that actor's place
        // must be the one in the goal record.
        const bool sub = on != 0 && m - s32(on) < 10 && p && g->scorerValues[0] == s16(p->playerId);
        // Language 5 drops the demand that the user's side scored.
        const bool side = cmtGetContext()->language == 5 || S == k2;
        if (sub && side) {
            s.bit(116, true);
            cmtGetContext()->sayActor = sc;
        }
    }
    s.bit(121, S == k2);
    s.bit(122, known && S == (k2 ^ 1));
    s.bit(130, a == 13);
    s.bit(137, a > 14);
    s.bit(138, a == 16 && e != 1);
    s.bit(139, a == 16);
    s.bit(140, a == 16 && known && taker == S);
    const s32 g0 = cmqGetScore(0), g1 = cmqGetScore(1);
    s.bit(141, a == 17 && e == 2 && (g0 == 2 || g1 == 2));
    s.bit(147, a == 17);
    s.bit(148, a == 18);
    s.bit(154, a == 19);
    // Codes 17, 18 and 19 each have a bit of their own; from 20 upwards they share this one.
    s.bit(160, a >= 20);
    // The bits overlap: a code of 7 sets 165 and 168, a code of 10 sets 165 and 167.
    s.bit(165, a < 13);
    s.bit(167, a == 10);
    s.bit(168, a < 8);
    s.bit(170, zone && kt < 2 && cmtMarkInterval(zone, 0, kt) < cmtFrames(60) &&
                   !(g->assistKind >= 1 && g->assistKind <= 3) && g->goalKind != 8 && g->goalKind != 10 &&
                   !g->ownGoal);
    // Minutes 0, 45 and 90 pass. The lower limit is needed because a negative multiple of 45 also
    // leaves remainder 0.
    s.bit(172, gm >= 0 && gm % 45 == 0 && running);
    s.bit(386, cmiIsSecondLegKind(info->kind));
    s.bit(387, S == 1);
    s.bit(388, agg(lead, 0) > 13);
    s.bit(389, plain(lead, 0) < 14);
    s.bit(390, known && agg(lead, S) < 13);
    s.bit(391, known && plain(lead, S) > 13);
    cmtSay(50, &s.set, 1);
    return finish(t);
}
