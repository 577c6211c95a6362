// The shoot-out lines: task 43 follows the series kick by kick, from the
// opening line through the line before each kick, the run-up, the result and
// the after-kick line, until a kick decides the series.
#include "commentary/engine.h"
#include "commentary/entry_fields.h"
#include "commentary/line_set.h"
#include "commentary/lines_entries.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/shootout.h"
#include "gfx3d/fade.h"
#include "menu/now_loading.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_shootout.h"
#include "runtime/game_work.h"

#include <cmath>

namespace {

// Drives the shoot-out as a cycle of states on one task: wait for the scene, introduce the kick,
// describe the run-up, report the result, add an after-kick remark, then wait for the turn to
// reset. The scores and the turn come from the game's live records, so values that the kick will
// change are saved beforehand in the task's parameters or in two globals. The cycle ends in
// cmtShootoutResult when the score comparison says the series is decided. Every line fills a
// condition set afresh from the kick number, tallies, keeper zone and aim class.
const u32 kTag = 0x53484f54;
constexpr u32 kTask = 43;

// Rows by keeper zone, columns by aim class.
constexpr u8 kCross[6][6] = {
    {0, 0, 1, 0, 0, 1}, {0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0},
    {0, 0, 1, 0, 0, 1}, {0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0},
};

// Both use 255 for none. cmtShootoutResult saves them because the after-kick line waits for speech
// to finish and should not depend on the live turn state by then.
u8 gLastKickResult = 255, gLastEntryActor = 255;

GmoCrowdMatchState& turn() { return *gmoCrowdMatchState(); }
GmoShootoutBytes& bytes() { return *gmoShootoutBytes(); }
s32 tally(u32 s) { return cmqGetTeamStat5(s); }
// Counts kicks from 0. The low bit is the kicking side and half the count gives the round: 5 means
// side 1 in round 3.
u32 kicks() { return turn().turnSide; }

const u8* current() {
    const u8* e = nullptr;
    cmqFindPresentationEntry(&e, 0);
    return e;
}
// Null is accepted and gives false, so callers can pass the result of current() unchecked.
bool onTarget(const u8* e) { return e && cmtEntryWord(e, 0) == 11 && (e[32] == 1 || e[32] == 2); }
bool inside(const u8* e) { return onTarget(e) && std::fabs(cmtEntryReal(e, 20)) < 889.0f; }

void next(CommentaryTask* t, CmtTaskFn fn) { cmtTaskSetNext(t, fn, &kTag); }

}  // namespace

u32 cmtShootoutAimClass(u8 aim) {
    switch (aim) {
    case 0x80: return 0;
    case 0x10: return 1;
    case 0x20: return 2;
    case 0xc0: return 3;
    case 0x40: return 4;
    case 0x60: return 5;
    default: return 1;
    }
}

// Zones or classes of 6 and above give 0 and never index the table.
u8 cmtShootoutCross(u32 zone, u32 aimClass) { return zone < 6 && aimClass < 6 ? kCross[zone][aimClass] : 0; }

void cmtShootoutStart(CommentaryMatchInfo* info) {
    if (CommentaryTask* t = cmtTaskCreate(kTask, cmtShootoutIntro, 3, &kTag)) {
        cmtTaskSetData(t, info, 0);
        cmtTaskDelay(t, 30);
    }
    // Set even if the task could not be created.
    cmtSetSituation(13, 1);
}

// All four conditions must hold in the same run; until then the task keeps polling and changes
// nothing.
int cmtShootoutIntro(CommentaryTask* t) {
    if (gmoFlowGet(1) != 5 || mnNowLoadingGetStat() != 1 || !fadeRequestIdle() || !gwbGet()->run.runFlag) return 0;
    CmtSet<1> s;
    cmtSay(63, &s.set, 1);
    next(t, cmtShootoutReady);
    return 1;
}

int cmtShootoutReady(CommentaryTask* t) {
    if (gmoShootoutWaitCond() || gmoFlowGet(2) < 8) return 0;
    next(t, cmtShootoutBeforeKick);
    return 1;
}

int cmtShootoutBeforeKick(CommentaryTask* t) {
    const auto* info = static_cast<const CommentaryMatchInfo*>(t->data[0]);
    const u32 k = kicks();
    // Missing match information gives kind 0, which fails the kind test and so keeps koRound from
    // being read through null.
    const s32 kind = info ? info->kind : 0;
    bool N = false, Fi = false, Op = false;
    // Exactly one of the three flags becomes true: N for any kick after the first, Fi or Op for
    // the opening kick.
    if (k > 0) N = true;
    else if ((kind == 12 || kind == 13 || kind == 18) && info->koRound == 5) Fi = true;
    else Op = true;
    CmtSet<5> s;
    cmtBitsetSetTeam(&s.set, u8(k & 1));
    s.bit(0, bytes().kickFlag == 1);
    s.bit(1, Fi || Op);
    s.bit(2, Op);
    s.bit(3, Fi);
    s.bit(4, N);
    cmtSay(64, &s.set, 1);
    next(t, cmtShootoutRunUp);
    return 1;
}

int cmtShootoutRunUp(CommentaryTask* t) {
    const u32 k = kicks(), s = k & 1, round = k / 2 + 1;
    const s32 d = tally(s) - tally(s ^ 1);
    u8 F = 0;
    cmtUserSide(&F, 2, 255);
    s32 after[2] = {tally(0), tally(1)};
    // Tries out a goal for the kicking side. At 3-2 with side 0 to kick, the comparison is made on
    // 4-2. Parameter 0 keeps that answer for the after-kick line, and parameter 1 keeps the
    // comparison before the kick for the result line, when the tallies may have changed.
    after[s] += 1;
    t->params[0] = gmoCompareScores(after[0], after[1]) ? 1 : 0;
    t->params[1] = u8(gmoCompareScores(tally(0), tally(1)));
    const u8 kicker = bytes().kicker;
    CmtSet<23> b;
    cmtBitsetSetTeamOf(&b.set, kicker);
    b.bit(1, k == 0);
    b.bit(2, t->params[0] != 0);
    b.bit(3, s == F);
    b.bit(4, s == (F ^ 1u));
    b.bit(5, t->params[1] != 0);
    b.bit(6, d == 1);
    b.bit(7, d == -2);
    b.bit(8, cmqGetActorMotionFlag(kicker) != 0);
    b.bit(9, cmqIsGoalkeeper(kicker) != 0);
    b.bit(10, cmqGetActorAbility14Flag(kicker) != 0);
    b.bit(11, k < 22);
    // Rounds 2 to 11 map to bits 12 to 21, so kick 7, in round 4, sets bit 14. Round 1 sets none
    // of them.
    for (u32 r = 2; r <= 11; ++r) b.bit(s32(10 + r), round == r);
    cmtSay(65, &b.set, 1);
    next(t, cmtShootoutResult);
    return 1;
}

int cmtShootoutResult(CommentaryTask* t) {
    const u8 state = turn().turnState;
    // 255 means the kick has no result yet, so the state keeps waiting.
    if (state == 255) return 0;
    cmtSayEvent0(cmtLanguageIs(0, {5, 19}));
    const u8* E = current();
    gLastKickResult = state;
    gLastEntryActor = E ? E[4] : 255;
    const u32 k = kicks();
    const bool Dd = gmoCompareScores(tally(0), tally(1)) != 0;
    const u8 Z = bytes().keeperZone;
    const u32 A = cmtShootoutAimClass(bytes().aimCode);
    CmtSet<41> s;
    cmtBitsetSetTeamOf(&s.set, bytes().kicker);
    s.bit(1, state == 1);
    s.bit(2, Dd);
    s.bit(3, k < 2);
    s.bit(4, k == 0);
    // Together with bit 34 this splits the second kick of the series by whether side 0 scored with
    // the first.
    s.bit(5, tally(0) != 0 && k == 1);
    s.bit(6, t->params[1] != 0);
    s.bits({8, 9}, Z == 5 || Z == 2);
    s.bit(10, Z == 5);
    s.bit(11, Z == 2);
    s.bit(12, A == 5 || A == 2);
    s.bits({14, 15}, Z == 3 || Z == 0);
    s.bit(16, Z == 3);
    s.bit(17, Z == 0);
    s.bit(18, A == 3 || A == 0);
    s.bit(20, Z == 4 || Z == 1);
    s.bit(21, Z == 1);
    s.bit(22, A == 4);
    s.bit(23, cmtShootoutCross(Z, A));
    s.bit(24, bytes().aimCode == 0);
    s.bit(26, state == 0);
    const bool own = E && E[4] == turn().turnActor;
    s.bit(27, own);
    // Parameters 2 and 3 hold the outcome code of the previous kick by side 0 and side 1, written
    // by cmtShootoutAfterKick.
    s.bit(28, t->params[(k & 1) + 2] == 1);
    s.bit(29, A == 1 || A == 4);
    s.bit(31, !onTarget(E) && !own);
    s.bit(32, k <= 1);
    s.bit(33, k == 0);
    s.bit(34, tally(0) == 0 && k == 1);
    s.bit(35, Z == 1);
    s.bit(37, onTarget(E) && !inside(E));
    s.bit(38, inside(E));
    s.bits({39, 40}, Dd);
    cmtSay(66, &s.set, 1);
    // A decided series ends the task here, so no after-kick line follows the deciding kick.
    if (Dd) {
        cmtSetSituation(19, 0);
        cmtTaskEnd(t);
    } else {
        next(t, cmtShootoutAfterKick);
    }
    return 1;
}

int cmtShootoutAfterKick(CommentaryTask* t) {
    if (cmtIsSpeaking()) return 0;
    const u32 k = kicks(), side = k & 1;
    // Outcome code: 3 for result 1; for result 0, 1 if the last entry belonged to the turn's actor
    // and 2 if not; 0 for other results.
    const s32 R = gLastKickResult == 1 ? 3 : gLastKickResult == 0 ? (gLastEntryActor == turn().turnActor ? 1 : 2) : 0;
    const u8 Z = bytes().keeperZone;
    const u32 A = cmtShootoutAimClass(bytes().aimCode);
    const u8* E = current();
    CmtSet<35> s;
    cmtBitsetSetTeam(&s.set, u8(side));
    s.bit(1, k == 9);
    s.bits({3, 5}, R == 3);
    s.bits({4, 16}, R == 1);
    s.bit(6, cmtShootoutCross(Z, A));
    s.bit(7, side == 1 && tally(side) - tally(side ^ 1) == 2);
    s.bit(10, side == 1 && tally(0) == tally(1));
    s.bit(11, tally(0) == 3);
    s.bit(14, tally(1) == 1);
    s.bit(17, A == 1 || A == 4);
    s.bit(23, R == 2);
    s.bit(24, t->params[0] != 0);
    s.bit(25, Z != 1 && Z != 4);
    s.bit(27, Z == 2 || Z == 5);
    s.bit(28, Z == 0 || Z == 3);
    s.bit(30, Z == 1);
    s.bit(33, onTarget(E));
    s.bit(34, R == 2 && onTarget(E) && !inside(E));
    cmtSay(67, &s.set, 1);
    gLastKickResult = 255;
    t->params[side + 2] = R;
    next(t, cmtShootoutNextKick);
    return 1;
}

int cmtShootoutNextKick(CommentaryTask* t) {
    // Waits for the turn to return to 255. Moving on sooner would let cmtShootoutResult take the
    // old result for the next kick's.
    if (turn().turnState != 255) return 0;
    next(t, cmtShootoutBeforeKick);
    return 1;
}
