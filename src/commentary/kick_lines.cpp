// The lines of the kick and pass triggers: each builds one condition set,
// says its event once and ends.
#include "commentary/kick_triggers.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/kick_fields.h"
#include "commentary/match_info.h"
#include "commentary/scheduler.h"
#include "match/match_actors.h"

#include <cmath>

using namespace kick;

namespace {

CommentaryEventLog* logOf(const CommentaryTask* t) { return static_cast<CommentaryEventLog*>(t->data[0]); }
s32 language() { return cmtGetContext()->language; }

// Collects the conditions of one line. The two words give room for 64 bits; the largest set below
// asks for 32. A bit that rests on another reads it back with has(), so the other has to be
// written first.
struct Set {
    u32 words[2] = {};
    ConditionBitset set{};
    explicit Set(s32 size) { cmtBitsetInit(&set, size, words); }
    void bit(s32 b, bool on) { cmtBitsetSet(&set, b, on ? 1 : 0); }
    bool has(s32 b) const { return cmtBitsetTest(&set, b) != 0; }
    int say(u32 event) { return cmtSay(event, &set, 1); }
};

// The side value of the other side of an actor, seen in the actor's attack direction.
f32 otherLine(u32 a) { return cmqScaleBySide(a, 1, cmqGetSideValue((cmqGetActorSide(a) & 1) ^ 1)); }

int finish(CommentaryTask* t) {
    cmtTaskEnd(t);
    return 1;
}

// The log of a line task and its two newest events: the touch or event seen, and
// the kick before it.
struct Newest {
    CommentaryEventLog* L;
    const u8* R;
    const u8* P;
};
// With no log all three pointers are null, so callers test L before they touch R or P.
Newest newest(const CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    return L ? Newest{L, L->events[0], L->events[1]} : Newest{nullptr, nullptr, nullptr};
}

}  // namespace

// Judges the kick itself, which is still events[0]. The beyondLine result is left in the log,
// where cmtSayPassLostAlt picks it up if the pass goes wrong.
int cmtSayPassPlayed(CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    if (!L) return finish(t);
    const u8* R = L->events[0];
    const u8 k = actor(R);
    const u32 d = cmtDirectionOf(angle(R));
    const f32 lx = cmqScaleBySide(k, 1, cmqGetOverlayValueF()), lz = cmqScaleBySide(k, 1, cmqGetRunValueF());
    const f32 line = otherLine(k);
    bool beyond = lx > line && line > 3840.0f;
    // In the attacking third the query on the target replaces the line comparison, whichever way
    // that came out.
    if (cmtInAttackThird(lx, lz)) beyond = cmqQueryActorE(target(R)) != 0;
    s32 lane = 0;
    cmtLaneOf(&lane, pos(k).z);
    L->beyondLine = beyond;
    Set s(10);
    cmtBitsetSetTeamOf(&s.set, k);
    s.bit(0, mode(R) != 3);
    s.bit(1, flags(R) & 1);
    s.bit(2, beyond);
    s.bit(4, d == 0);
    s.bit(5, d == 5 && lane >= 4);
    s.bit(6, d == 1 && lane <= 4);
    s.bit(9, flags(R) & 6);
    if (s.say(8)) {
        cmtTaskBlockId(0x80000002, 2);
        cmtTaskBlockId(0x80000012, 2);
    }
    return finish(t);
}

// Reads two numbers left by the steps before it: params[2] is 1 for a type 1 record of kick type 4
// with flag bit 0 clear, and params[3] is the code 0, 1 or 2. Code 0 sets no bit at all, yet the
// event is still tried. With params[2] at 1 and code 2, bits 2, 4 and 5 are set.
int cmtSayPassLost(CommentaryTask* t) {
    const s32 p2 = t->params[2], c = t->params[3];
    Set s(7);
    s.bit(1, p2 == 0 && (c == 1 || c == 2));
    s.bit(2, c == 2);
    s.bit(3, c == 1);
    s.bit(4, p2 != 0 && (c == 1 || c == 2));
    s.bit(5, c == 2);
    s.bit(6, c == 1);
    if (s.say(10)) cmtTaskKillById(0x80000062);
    return finish(t);
}

int cmtSayPassLostAlt(CommentaryTask* t) {
    const Newest n = newest(t);
    if (!n.L) return finish(t);
    auto [L, R, P] = n;
    const u8 a = cmqGetActorTeam(actor(P));
    // Stays true when the next event has no actor. Otherwise both distances are compared without
    // sign, so the direction of attack does not matter.
    bool far = true;
    if (actor(R) != 255) {
        f32 bx = 0.0f;
        cmqGetBallX(&bx);
        far = std::fabs(bx) > std::fabs(pos(target(P)).x);
    }
    const bool stop = stopFlags();
    const auto* info = static_cast<const CommentaryMatchInfo*>(t->data[1]);
    Set s(11);
    cmtBitsetSetTeamOf(&s.set, actor(R));
    s.bit(1, L->beyondLine);
    s.bit(3, (stop || far) && type(R) != 10);
    s.bit(4, type(R) == 10);
    s.bit(6, info && a < 2 && cmiIsSpotlightOpponent(info, a));
    s.bit(9, stop || far);
    s.bit(10, !far);
    if (s.say(10)) {
        cmtTaskBlockId(0x80000012, 4);
        cmtTaskBlockId(0x80000062, 4);
        if (stop) cmtTaskKillById(0x8000001f);
    }
    return finish(t);
}

int cmtSayPassReceived(CommentaryTask* t) {
    const Newest n = newest(t);
    if (!n.L) return finish(t);
    auto [L, R, P] = n;
    const u8 r = actor(R);
    const Pos p = pos(r);
    // The 512 margin lets a receiver just short of the line pass: with the line at 5000, an x
    // above 4488 is enough.
    const bool behind = p.x + 512.0f > otherLine(r);
    s32 lane = 0;
    cmtLaneOf(&lane, p.z);
    Set s(32);
    cmtBitsetSetTeamOf(&s.set, r);
    s.bit(0, !kickOf(R, {7, 8}));
    s.bit(1, cmqGetActorLine(r) == 1);
    s.bit(6, behind);
    s.bit(7, lane == 4);
    s.bit(9, lane > 5);
    s.bit(10, lane == 7);
    s.bit(16, lane < 3);
    s.bit(17, lane == 1);
    s.bit(23, lane != 4);
    // Bits 8, 26, 28 and 29 are taken from lane bits written above, so they must stay below them.
    // In lane 7, bits 9, 10 and 23 are set first, and 8 and 28 follow from bit 9.
    s.bit(8, s.has(16) || s.has(9));
    s.bit(25, !behind);
    s.bit(26, s.has(7));
    s.bit(28, s.has(9));
    s.bit(29, s.has(16));
    s.bit(30, behind && !cmtInAttackBox(p.x, p.z));
    s.bit(31, type(P) == 1 && !(flags(P) & 1) && kickType(P) == 4);
    if (s.say(9)) {
        cmtTaskBlockId(0x80000002, 2);
        cmtTaskBlockId(0x80000012, 2);
        cmtTaskBlockId(0x80000001, 2);
        if (language() != 5) cmtTaskKillById(0x80000016);
    } else if (s.has(25) && !cmtInAttackThird(p.x, p.z) && cmqScaleBySide(r, 1, pointX(P)) > 0.0f) {
        // Reached when the event was not said, the receiver is short of the line and outside the
        // attacking third, and the kick's point has an x above 0 in the receiver's direction. The
        // new task then waits for the third to be entered.
        if (CommentaryTask* c = cmtTaskCreate(0x80000043, cmtSayCarryIntoThird, t->priority, nullptr))
            cmtTaskCopyData(c, t);
    }
    return finish(t);
}

// Returns 0 without ending while the marked actor is outside the attacking third, so the task
// lives on and looks again. The actor is asked for afresh on each run, so it need not be the one
// who received the pass; with none marked, the task ends unsaid.
int cmtSayCarryIntoThird(CommentaryTask* t) {
    u8 h = 0;
    if (!cmqGetMarkedActor(&h)) return finish(t);
    const Pos p = pos(h);
    if (!cmtInAttackThird(p.x, p.z)) return 0;
    Set s(4);
    cmtBitsetSetTeamOf(&s.set, h);
    s.bit(0, cmtOnWing(p.x, p.z));
    s.bit(1, p.z > 5160.0f);
    s.bit(2, p.z < -5160.0f);
    s.bit(3, std::fabs(p.z) < 5160.0f);
    if (s.say(127)) cmtTaskKillById(0x80000016);
    return finish(t);
}

int cmtSayKickPlayed(CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    if (!L) return finish(t);
    const u8* R = L->events[0];
    const u8 K = actor(R), G = target(R);
    const u32 d = cmtDirectionOf(angle(R));
    const bool lng = isLong(R);
    const Pos g = pos(G), k = pos(K);
    const bool keeper = cmqIsGoalkeeper(G);
    const bool wide = cmtOnWing(g.x, g.z);
    const bool deep = cmtDeepInOwnHalf(K, k.x, k.z);
    // Bit 0 and the team bits aside, each bit set below needs F. A kick from deep in the own half
    // passes only when its target is the goalkeeper.
    const bool F = !cmtInAttackThird(k.x, k.z) && (!deep || keeper) && !cmtInOwnBox(k.x, k.z);
    const bool cross = g.z >= 4364.5f && ((d == 4 && k.z < -5848.43f) || (d == 2 && k.z > 5848.43f));
    const f32 sl = cmqGetSideLineActorX(K);
    const bool back = cmqGetActorLine(G) == 1 && k.x > 2048.0f + sl && g.x < 2048.0f + sl;
    const s32 rc = L->returnCount;
    const u8 kt = kickType(R);
    Set s(24);
    cmtBitsetSetTeamOf(&s.set, K);
    s.bit(0, mode(R) != 3);
    s.bit(1, F && keeper);
    s.bit(2, F && rc == 2);
    s.bit(3, F && contact(R) == 16 && rc == 1);
    s.bit(4, F && rc == 1 && d == 3);
    s.bit(5, F && cross);
    s.bit(6, F && control(R) == 1 && (kt == 1 || kt == 2 || kt == 4 || kt == 5) && contact(R) != 16);
    s.bit(8, F && d == 3);
    s.bit(7, s.has(8) && back && cmtOnPitch(g.x, g.z) && g.x < -10009.0f);
    // Bits 10 to 16 hang on this one, and 12 and 14 in turn on 13 and 15. When F holds, a short
    // kick in direction 1 to a target at z -6000 sets 17, then 15, then 14.
    s.bit(17, F && !lng);
    s.bit(10, s.has(17) && contact(R) == 16);
    s.bit(11, s.has(17) && cross);
    s.bit(13, s.has(17) && (d == 4 || d == 5));
    s.bit(12, s.has(13) && g.z > 5160.0f);
    s.bit(15, s.has(17) && (d == 1 || d == 2));
    s.bit(14, s.has(15) && g.z < -5160.0f);
    s.bit(16, s.has(17) && d == 0);
    s.bit(18, F && lng);
    s.bit(19, F && lng && d == 0);
    s.bit(20, F && cmtIsFlankSwitch(K, G));
    s.bit(21, wide && F && (d == 4 || d == 5));
    s.bit(22, wide && F && (d == 1 || d == 2));
    s.bit(23, F && G != 0 && G != 255 && type(R) == 1 && kt == 5 && (d == 0 || d == 1 || d == 5));
    if (s.say(2)) cmtTaskBlockId(0x8000000c, 3);
    return finish(t);
}

int cmtSayTakeOver(CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    const u8* Q = nullptr;
    // Runs from events[0] onwards and stops at the first record of type 10, so events that came in
    // while the task waited do not hide it. With no log the loop does not start and Q stays null.
    for (u32 i = 0; L && i < kEventLogEntries && !Q; ++i)
        if (type(L->events[i]) == 10) Q = L->events[i];
    if (!Q) return finish(t);
    const u8 q = actor(Q);
    const Pos p = pos(q);
    bool room = cmtInAttackThird(p.x, p.z);
    if (language() == 5) room = room || (std::fabs(cmqGetSideLineXB(q) - p.x) < 2048.0f && p.x > 0.0f);
    room = room && kickType(Q) >= 2;
    const u8* P = L->events[1];
    Set s(7);
    cmtBitsetSetTeamOf(&s.set, q);
    s.bit(0, contact(Q) != 16);
    s.bit(1, cmtInAttackBox(p.x, p.z));
    s.bit(2, room);
    s.bit(3, !cmtInOwnBox(p.x, p.z) && p.x < 4608.0f && kickType(Q) >= 2);
    s.bit(4, cmtOnPitch(p.x, p.z) && p.x < -4488.3335f);
    s.bit(5, cmtInOwnBox(p.x, p.z));
    s.bit(6, contact(Q) != 16 && type(P) != 2 && !kickOf(P, {10}));
    if (!s.say(14)) return finish(t);
    // The task stays alive after the line; cmtHoldAfterSay counts it down and ends it on the
    // thirtieth run.
    L->holdCount = 30;
    cmtTaskSetNext(t, cmtHoldAfterSay, nullptr);
    return 1;
}

int cmtSayKickReceived(CommentaryTask* t) {
    const Newest n = newest(t);
    if (!n.L) return finish(t);
    auto [L, R, P] = n;
    const u8 r = actor(R);
    const Pos p = pos(r);
    // The kick's point is turned into the receiver's direction so that it can be compared with p;
    // bit 25 looks for opposite signs of z, a change of flank.
    const f32 px = cmqScaleBySide(r, 1, pointX(P)), pz = cmqScaleBySide(r, 1, pointZ(P));
    const u32 d = cmtDirectionOf(angle(P));
    const bool lng = isLong(P);
    u8 pc = 0;
    cmqGetActorPositionCode(&pc, r);
    auto in = [&](u8 lo, u8 hi) { return pc >= lo && pc <= hi; };
    Set s(29);
    cmtBitsetSetTeamOf(&s.set, r);
    s.bit(0, !cmtInAttackThird(p.x, p.z));
    s.bit(1, language() != 5 || pc != 0);
    s.bit(2, kickType(P) == 10 && !cmtSameTeam(r, actor(P)) && (type(R) == 4 || type(R) == 5));
    s.bit(3, L->returnCount == 1);
    s.bit(4, d == 3);
    s.bit(5, !lng || balGet()->touchKind == 1);
    s.bit(6, cmqHasNameCall(r));
    s.bit(7, in(36, 40));
    s.bit(8, in(31, 35));
    s.bit(10, pc == 30);
    s.bit(11, pc == 29);
    s.bit(12, s.has(7) || s.has(10) || s.has(11));
    s.bit(14, pc == 26);
    s.bit(15, pc == 12);
    s.bit(16, pc == 19 || pc == 12);
    // The position bits overlap: code 3 sets 17, 20, 22 and 24, and bit 1 as well.
    s.bit(17, in(1, 3) || pc == 6 || pc == 7);
    s.bit(18, pc == 9);
    s.bit(19, pc == 8);
    s.bit(20, pc == 9 || pc == 3);
    s.bit(21, pc == 5);
    s.bit(22, pc == 3);
    s.bit(23, pc == 4);
    s.bit(24, pc != 0);
    s.bit(25, lng && cmtOnWing(px, pz) && p.z * pz < 0.0f);
    s.bit(26, p.z > 5160.0f);
    s.bit(27, p.z < -5160.0f);
    s.bit(28, s.has(26) || s.has(27));
    // cmtKeeperReceivedWatch gives up when this is 0, so a failed line has to be stored as well as
    // a spoken one.
    L->receivedSaid = u8(s.say(3) ? 1 : 0);
    return finish(t);
}

int cmtSayKickReceivedAlt(CommentaryTask* t) {
    CommentaryEventLog* L = logOf(t);
    if (!L) return finish(t);
    const u8 A = u8(t->params[0]), B = u8(t->params[1]);
    s16 goals = 0, s18 = 0;
    cmqGetActorGoals(&goals, A);
    cmqGetActorStat18(&s18, A);
    const Pos p = pos(A);
    const bool clear = !cmtInAttackThird(p.x, p.z) && !cmtDeepInOwnHalf(A, p.x, p.z) && !cmtInOwnBox(p.x, p.z);
    const u8 team = cmqGetActorTeam(A);
    // Needs a count of at least 3; team is checked first because it indexes a two-team count.
    const bool run = team < 2 && L->forwardRun[team] > 2;
    Set s(19);
    s.bit(0, clear);
    s.bit(1, run);
    s.bit(2, run);
    s.bit(3, true);
    s.bit(4, cmqGetActorAbility5(A) > 89);
    s.bit(5, cmqGetActorAbility6(A) > 89);
    s.bit(6, cmqGetActorBaseFlag(A));
    s.bit(7, goals != 0);
    // One of bits 8 to 11 gives the exact count: 3 goals set bit 10. Five or more set bit 12
    // instead, and bit 7 goes with either.
    for (s32 g = 1; g <= 4; ++g) s.bit(7 + g, goals == g);
    s.bit(12, goals > 4);
    s.bit(13, s18 != 0);
    s.bit(14, s18 == 1);
    s.bit(15, s18 == 2);
    s.bit(16, s18 > 2);
    s.bit(17, cmqGetActorLine(A) == 1 && p.x > 4488.3335f);
    s.bit(18, cmtIsFlankSwitch(A, B));
    s.say(172);
    return finish(t);
}

int cmtSayOutcome(CommentaryTask* t) {
    const Newest n = newest(t);
    if (!n.L) return finish(t);
    auto [L, R, P] = n;
    auto* zone = static_cast<ZoneStats*>(t->data[3]);
    Set s(10);
    cmtBitsetSetTeamOf(&s.set, actor(P));
    s.bit(0, L->outcome == 1 || L->outcomeSource == 1);
    s.bit(1, contact(P) == 16);
    s.bit(2, L->outcomeSource == 2);
    s.bit(3, L->outcome == 2);
    s.bit(4, L->outcome == 3);
    s.bit(9, cmqIsGameMode4() && cmqGetPeriod() == 1 && L->outcome == 4);
    if (s.say(15)) {
        if (cmtGetSituation(6)) cmtTaskKillById(0x8000001f);
        if (language() != 5) {
            cmtTaskKillById(0x8000001e);
            cmtTaskBlockId(0x8000001e, 50);
        }
    }
    // Runs whether or not the line was said. Outcome 4 replaces 2 or 3 in the log, so it leaves
    // bits 3 and 4 clear and no mark is made.
    if ((s.has(3) || s.has(4)) && s.has(2)) {
        const u8 team = cmqGetActorTeam(actor(R));
        L->teamMark = team;
        // Team 255 stamps no mark.
        if (zone && team < 2) cmtMark(zone, 9, team, 2);
    }
    return finish(t);
}
