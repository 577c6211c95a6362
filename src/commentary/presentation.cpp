/*
 * Runs the spoken presentation before play and in breaks as a small state machine on one task.
 * cmtPresentationWait polls the restart state, stores side, class and aggregate code in the task's
 * params, starts the first line and a hook task, then hands over to cmtPresentationRun. That step
 * starts one list line whenever the commentary is free, with params[3] as its place in the list.
 * The sound hook flag links the tasks: 1 and 2 keep the list going, 3 makes the run step reset the
 * per-phase records and go back to waiting or end. Each line handler fills a condition set, says
 * one event and ends its own task.
 */
#include "commentary/presentation.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/line_set.h"
#include "commentary/foul_watch.h"
#include "commentary/goal.h"
#include "commentary/lines_entries.h"
#include "commentary/match_info.h"
#include "commentary/play_start.h"
#include "commentary/summary_record.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"
#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "football/match_rules.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "overlays/game/game_presentation.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "screens/setup/ending_queries.h"
#include "sound/sound_director.h"

#include <initializer_list>

namespace {

// Shared by all tasks of the module, so it carries what copied params cannot: a change made here
// is seen by line tasks that are already running.
PresentationState P;
// The game mode whose openings speak no match context.
constexpr u8 kGameModeNoContext = 9;
const u32 kTag = 0x50524553;

// These casts rely on the order of the block given to cmtStartPresentation. The block built for
// the kick-off watch has another order, with the lead at 2 and the match info at 4, so the
// accessors must not be used on it.
CommentaryEventLog* logOf(const CommentaryTask* t) { return static_cast<CommentaryEventLog*>(t->data[0]); }
CmtGoalRecord* goalOf(const CommentaryTask* t) { return static_cast<CmtGoalRecord*>(t->data[1]); }
CommentaryMatchInfo* infoOf(const CommentaryTask* t) { return static_cast<CommentaryMatchInfo*>(t->data[2]); }
LeadTracker* leadOf(const CommentaryTask* t) { return static_cast<LeadTracker*>(t->data[3]); }
ZoneStats* zoneOf(const CommentaryTask* t) { return static_cast<ZoneStats*>(t->data[4]); }
FoulRecord* foulOf(const CommentaryTask* t) { return static_cast<FoulRecord*>(t->data[6]); }
PlayStartState* playOf(const CommentaryTask* t) { return static_cast<PlayStartState*>(t->data[7]); }

template <s32 N>
using Set = CmtSet<N>;

bool in(s32 v, std::initializer_list<s32> set) { return cmtInList(v, set); }

int finish(CommentaryTask* t) {
    cmtTaskEnd(t);
    return 1;
}

// The two lists differ only in 6: that language takes the short opening list like 5 and 19, but
// not the special timing that language5 controls.
bool language56() { return cmtLanguageIs(1, {5, 6, 19}) != 0; }
bool language5() { return cmtLanguageIs(1, {5, 19}) != 0; }

// The mask keeps the result at 0 or 1, so it can index two-element arrays such as the scores.
u8 mainSide() {
    u8 s = 0;
    cmtUserSide(&s, 0, 0);
    return s & 1;
}

s32 eventClass() {
    s32 v = 0;
    return cmqGetEventClass(&v) ? v : 0;
}

// Period 0 raises flag 15 and period 4 raises flag 19. The guard matters because 15 + 5 would be
// flag 20, which chooses the opening list.
void setPeriodFlag(u8 period) {
    if (period <= 4) cmtSetSituation(15 + period, 1);
}

void sides(ConditionBitset* set, const CommentaryTask* t) {
    cmtBitsetSetSides(set, u8(t->params[0]), cmqGetControlMode());
}

// The child gets its data and params at creation, so the caller must fill params first; later
// changes in the parent do not reach it. The result is null when no task could be created.
CommentaryTask* startLine(u32 id, CmtTaskFn fn, CommentaryTask* from) {
    CommentaryTask* c = cmtTaskCreate(id, fn, from->priority, &kTag);
    if (c) {
        cmtTaskCopyData(c, from);
        cmtTaskCopyParams(c, from);
    }
    return c;
}

// Task 60: moves the sound hook flag on as the engine ends the presentation.
void startHook(CommentaryTask* from) {
    if (CommentaryTask* h = cmtTaskCreate(kCmtPresentationHookTask, cmtPresentationHook, from->priority, &kTag))
        cmtTaskCopyData(h, from);
}

// Each list closes with cmtPresentationEnd, which tells the game side that the talk is over, and
// then a null on which the run step idles until the hook flag becomes 3.
const CmtTaskFn kBreakList[] = {cmtSayPeriodStats, cmtSayScoreLine, cmtSayResumeLine, cmtPresentationEnd, nullptr};
// List A puts standings, group and league into the one full context line, while list B speaks them
// as a separate line after a shorter context.
const CmtTaskFn kOpeningA[] = {cmtSayNothing,      cmtSayMatchContextFull, cmtSayPlaySummary,  cmtSayPresentationStakes,
                               cmtSayLine54,       cmtSayLine123,          cmtSayClosing,      cmtPresentationEnd,
                               nullptr};
const CmtTaskFn kOpeningB[] = {cmtSayNothing, cmtSayMatchContext,       cmtSayStandingsContext, cmtSayPlaySummary,
                               cmtSayPresentationStakes, cmtSayLine54, cmtSayLine123, cmtSayClosing,
                               cmtPresentationEnd, nullptr};

// N is deduced from the array, so an index past the list gives null instead of reading beyond it:
// the break list has 5 entries, and index 5 already answers null.
template <size_t N>
CmtTaskFn entryOf(const CmtTaskFn (&list)[N], u32 i) {
    return i < N ? list[i] : nullptr;
}

}  // namespace

PresentationState* cmtPresentationState() { return &P; }

// Flag 20 is raised when an opening starts and cleared when the presentation closes, so during a
// break it is down and the break list applies in every language.
CmtTaskFnP cmtPresentationEntry(u32 i) {
    if (!cmtGetSituation(20)) return entryOf(kBreakList, i);
    return P.listColumn ? entryOf(kOpeningB, i) : entryOf(kOpeningA, i);
}

void cmtStartPresentation(void* const* block) {
    CommentaryTask* t = cmtTaskCreate(kCmtPresentationTask, cmtPresentationWait, 2, &kTag);
    if (t) cmtTaskLoadData(t, block);
    P.listColumn = language56() ? 0 : 1;
}

// Restart state 2 stages an opening and 1 a break; any other value leaves the task here to ask
// again. Both branches must set the hook flag to 1 before switching to cmtPresentationRun, because
// a 3 left from the previous presentation would send that step straight into its closing branch.
int cmtPresentationWait(CommentaryTask* t) {
    const int f = cmtGoalLineHeld() || cmtQuietGoal() ? 1 : 0;
    const u8 s = cmqGetRestartState(u32(f));
    CommentaryMatchInfo* info = infoOf(t);
    LeadTracker* lead = leadOf(t);
    if (s == 2) {
        const s16 scores[2] = {cmqGetScore(0), cmqGetScore(1)};
        P.period = cmqGetPeriod();
        setPeriodFlag(P.period);
        if (info) cmiProjectTable(info);
        const u8 side = mainSide();
        t->params[0] = side;
        // Without match info the class is 10, the same answer cmtPresentationClass gives when none
        // of its cases apply.
        t->params[1] = info ? cmtPresentationClass(info, side, scores) : 10;
        cmtSetSituation(20, 1);
        cmtRestartWhenStopped(30, logOf(t), 4);
        // In period 4 the aggregate codes are overwritten before the code for our side is fetched
        // below. With figures 4 and 3, side 0 gets 14 and side 1 gets 12; equal figures count side
        // 1 as the bigger.
        if (cmtGetSituation(19) && lead) {
            const u32 big = cmqGetTeamStat5(0) > cmqGetTeamStat5(1) ? 0 : 1;
            lead->aggCode[big] = 14;
            lead->aggCode[big ^ 1] = 12;
        }
        t->params[2] = lead ? cmtLeadAggCode(lead, side) : 13;
        if (CommentaryTask* o = startLine(kCmtOpeningLineTask, cmtSayOpening, t); o && language5() && cmqGetRestartFlag())
            cmtTaskDelay(o, 10);
        cmtTaskQuiet(1);
        startHook(t);
        // Cleared for every opening, so an ending staged earlier cannot hold up this list. Only
        // class 1 with an ending needed raises it again, and the run step then stops at the stakes
        // line.
        P.endingFlag = 0;
        if (t->params[1] == 1) {
            cmtGetContext()->subjectSideB = side;
            cmtGetContext()->otherSideFlag = side;
            if (mstEndingNeeded() > 0) {
                P.endingFlag = 1;
                void* pair[8] = {nullptr, info};
                cmtEndingStart(pair, 1);
            }
        }
        u8 k = 0;
        cmqGetTeamKeeper(&k, side);
        P.keeperClassA = P.keeperClassB = 0;
        // Takes the eleven actors from the keeper on: k = 12 covers 12 to 22, and the limit of 23
        // cuts the run short only for a larger k. Conditions 0 and 1 count in A, 3 to 5 in B, and
        // 2 in neither.
        for (u32 a = k; a < u32(k) + 11 && a < 23; ++a) {
            const MatchActor* m = mchActor(a);
            const MatchPlayer* p = m ? mchPlayer(m->team, m->slot) : nullptr;
            if (!p) continue;
            if (p->condition <= 1) P.keeperClassA++;
            else if (p->condition >= 3 && p->condition <= 5) P.keeperClassB++;
        }
        gmoPresentationStep(0);
        sndHookSetFlag(1);
        cmtTaskSetNext(t, cmtPresentationRun, &kTag);
        return 0;
    }
    if (s == 1) {
        P.period = cmqGetPeriod();
        setPeriodFlag(P.period);
        cmtRestartWhenStopped(30, logOf(t), 4);
        t->params[0] = mainSide();
        startHook(t);
        startLine(kCmtBreakLineTask, cmtSayBreakLine, t);
        u32 a = 0, b = 0;
        // Period 1 stores the shares of index 1 as the summary, and period 0 stores those of index
        // 0 as a mark. Later periods, or a failed query, leave the summary as it was.
        if (P.period == 1 && cmqGetZoneShares(&a, &b, 1)) cmtSummaryShares(a, b);
        if (P.period == 0 && cmqGetZoneShares(&a, &b, 0)) cmtSummaryShareMark(a, b);
        cmtTaskQuiet(1);
        gmoPresentationStep(0);
        sndHookSetFlag(1);
        cmtTaskSetNext(t, cmtPresentationRun, &kTag);
        return 1;
    }
    return 0;
}

int cmtPresentationRun(CommentaryTask* t) {
    const int flag = sndHookGetFlag();
    if (flag == 1 || flag == 2) {
        // Outside languages 5 and 19, a held goal line blocks the list while flag 9 is up or a
        // replay runs, so no list line starts in that time.
        if (!language5() && cmtGoalLineHeld() == 1 && (cmtGetSituation(9) || cmqIsReplayActive())) return 0;
        const CmtTaskFn h = cmtPresentationEntry(u32(t->params[3]));
        if (cmtIsBusy()) return 0;
        // The index is not advanced here, so each free pass returns to this entry and the list
        // goes no further while the ending flag stays up.
        if (P.endingFlag && h == cmtSayPresentationStakes) {
            gmoPresentationStep(1);
            return 0;
        }
        if (!h) return 0;
        // The index moves on also when the scheduler refuses the line.
        const s32 at = t->params[3];
        t->params[3] = at + 1;
        if (CommentaryTask* c = cmtTaskCreate(kCmtListLineTask, h, t->priority, &kTag)) {
            cmtTaskCopyData(c, t);
            cmtTaskCopyParams(c, t);
        }
        // Suspends the presentation itself while task 59 exists. cmtPresentationHook resumes it by
        // id when the hook flag reaches 3, so the closing branch below still gets its turn.
        if (h == cmtSayMatchContextFull && cmtTaskExists(59)) cmtTaskSetSuspended(t, 1);
        return 1;
    }
    if (flag != 3) return 0;
    // From here on the flag is 3. The situation flags and the list index must be cleared now, or
    // the next presentation would take the wrong list or start in the middle of it.
    for (u32 f : {15u, 16u, 17u, 18u, 20u}) cmtSetSituation(f, 0);
    t->params[3] = 0;
    cmtSayEvent0(cmtBusyFor(48000));
    if (CmtGoalRecord* g = goalOf(t)) g->goalKickoff = 0;
    cmtTaskSetNext(t, cmtPresentationWait, &kTag);
    if (ZoneStats* z = zoneOf(t)) cmtZoneStatsReset(z, 2);
    if (FoulRecord* f = foulOf(t)) cmtFoulRecordResetOf(f, 2);
    cmtSummaryReset(2);
    if (CommentaryEventLog* l = logOf(t)) cmtEventLogReset(l, 2);
    if (PlayStartState* p = playOf(t)) cmtPlayStartInitState(p, 2);
    cmtBreakReset(2);
    // The event class decides what follows: 2 starts the kick-off watch and 1 the shootout, and in
    // both cases this task waits for the next presentation. Any other class ends it, which
    // overrides the step set above.
    const s32 v = eventClass();
    if (v == 2) {
        void* block[8] = {logOf(t), zoneOf(t), leadOf(t), nullptr, infoOf(t), goalOf(t), playOf(t), foulOf(t)};
        cmtStartKickoffWatch(block);
    } else if (v == 1) {
        cmtSetSituation(13, 1);
        cmtShootoutStart(infoOf(t));
    } else {
        cmtTaskEnd(t);
    }
    return 1;
}

// The flag is read once per call, so each call makes at most one move: a network pause turns 1
// into 2, the end of the pause turns 2 into 3, and the call after that resumes the presentation
// and ends this task.
int cmtPresentationHook(CommentaryTask* t) {
    const int f = sndHookGetFlag();
    const bool paused = cmqGetNetworkPause() != 0;
    if (f == 2 && !paused) sndHookSetFlag(3);
    else if (f == 1 && paused) sndHookSetFlag(2);
    else if (f == 3) {
        cmtTaskResumeById(kCmtPresentationTask);
        cmtTaskEnd(t);
    }
    return 1;
}

// The first matching case wins, so the order of the tests is part of the result. Scores are turned
// to the asked side first: with {2, 1} and side 1, own is 1 and other is 2. Class 1 matters most
// to callers, since it can stage the ending and drops the standings from the full context line.
int cmtPresentationClass(const CommentaryMatchInfo* info, u32 t, const s16 scores[2]) {
    t &= 1;
    const int own = scores[t], other = scores[1 - t];
    const int side = int(t);
    auto tie = [&](int k) { return mrlTieWinner(side, k, own, other) != 0; };
    auto call = [&](int k) { return mrlCallSlotCheck(side, k, own, other) != 0; };
    const s32 K = info->kind, C = info->competition;
    const u8 gm = gwbGameMode();
    if (in(K, {1, 2, 3, 19})) return 10;
    if (info->koRound == 5 && (K == 12 || K == 13)) return t == cmqGetCrowdState() ? 1 : 10;
    // This case wants exactly 1 from mrlTieWinner, whereas the tie helper accepts any nonzero
    // answer.
    if (mmsGetSpecialFlagB() == 2 && C == 65) return mrlTieWinner(side, 4, own, other) == 1 ? 4 : 10;
    if (gm == GAME_MODE_CAREER && C == 22) {
        if (!cmiIsSecondLegKind(K)) return 10;
        return t == cmqGetCrowdState() ? 2 : 10;
    }
    if (gm == GAME_MODE_CAREER && in(mdaSeasonByte10(), {1, 3}) && mdaCurrentEvent() == 21 && mrlRuleWord() == 1) {
        if (tie(1)) return 2;
        // Slot 3 is looked at only when slot 1 is called or not active for this side; otherwise
        // control falls through to the general tests below.
        if (call(1) || mrlSlotActiveA(side, 1) == 0) {
            if (tie(3)) return 3;
            if (call(3)) return 8;
        }
    }
    if (tie(4)) {
        if (gm == GAME_MODE_CAREER) return in(mdaCurrentEvent(), {22, 21, 18}) ? 2 : 4;
        if (C == 36 || (C >= 59 && C <= 62)) return 2;
        if (in(C, {26, 24, 22, 20, 18, 15})) return 1;
        return 4;
    }
    if (gm == GAME_MODE_COMPETITION && tie(1)) return 4;
    if (tie(0)) return 1;
    if (tie(5)) return 5;
    if (tie(6)) return 7;
    if (call(6)) return 6;
    if (call(0)) return 9;
    if (call(4)) return 8;
    if (gm == GAME_MODE_COMPETITION && ((call(1) && call(3)) || call(4))) return 8;
    return 10;
}

// ---- line handlers

int cmtSayOpening(CommentaryTask* t) {
    if (!cmqGetRestartFlag()) cmtSayEvent0(cmtBusyFor(48000));
    // The subject side goes into the shared context before the line is spoken, so the line is said
    // about the side chosen in the wait step.
    cmtGetContext()->subjectSide = t->params[0];
    cmtGetContext()->sideFlag = t->params[0];
    Set<43> s;
    sides(&s.set, t);
    cmtBitsOpening(&s.set, t);
    cmtSay(53, &s.set, 1);
    return finish(t);
}

// Every highest score k owns a block of 2k + 1 bits starting at 308 + k * k. Side 0 ahead takes
// the even offsets, side 1 ahead the odd ones, and a draw the last. So 1-0 gives 309, 0-1 gives
// 310, 1-1 gives 311 and 2-1 gives 314.
s32 cmtScorePairBit(s32 sc0, s32 sc1) {
    const s32 k = sc0 > sc1 ? sc0 : sc1;
    if (sc0 == k && sc1 < k) return 308 + k * k + 2 * sc1;
    if (sc1 == k && sc0 < k) return 308 + k * k + 2 * sc0 + 1;
    return 308 + k * k + 2 * k;
}

int cmtSayBreakLine(CommentaryTask* t) {
    cmtSayEvent0(cmtBusyFor(48000));
    const u8 side = u8(t->params[0]);
    const CommentaryMatchInfo* info = infoOf(t);
    const s32 K = info ? info->kind : 0, V = info ? info->venue : 0;
    const s32 sc0 = cmqGetScore(0), sc1 = cmqGetScore(1);
    const s32 v = eventClass();
    const bool second = cmiIsSecondLegKind(K) != 0;
    Set<518> s;
    cmtBitsetSetTeam(&s.set, side);
    sides(&s.set, t);
    s.bit(2, cmtGetSituation(15));
    s.bit(3, cmtGetSituation(16));
    s.bit(4, V != 4);
    s.bit(5, V == 1);
    s.bit(8, V == 2);
    s.bit(6, second);
    s.bit(9, v == 1);
    s.bit(12, cmtGetSituation(17));
    s.bit(13, cmtGetSituation(18));
    s.bit(436, cmtGetSituation(17) && sc0 == sc1);
    cmtBitsBreakSummary(&s.set, t);
    cmtBitsTrend(&s.set, t);
    const bool p3 = cmqGetPeriodGoals(0, 3) != 0 || cmqGetPeriodGoals(1, 3) != 0;
    s.bit(231, cmtGetSituation(18));
    s.bit(233, p3 && info && info->setupFlag);
    s.bit(237, !p3);
    s.bit(238, p3);
    s.bit(295, leadOf(t) && cmtLeadBothGoalless(leadOf(t)));
    s.bit(242, eventClass() == 1);
    if (!language56()) cmtBitsPeriodFigures(&s.set, t);
    const bool first = P.period == 0 && !second;
    // The limit of 10 keeps the pair bits between 308 and 428 (10-10), clear of bit 436 and the
    // margin bits from 513 up.
    s.bit(307, first && sc0 <= 10 && sc1 <= 10);
    if (s.has(307)) s.bit(cmtScorePairBit(sc0, sc1), true);
    const s32 diff = sc0 > sc1 ? sc0 - sc1 : sc1 - sc0;
    // These add to the pair bit: 5-1 sets 517 for its margin of 4 besides pair bit 335. A 2-2 draw
    // sets none of the five, as 513 needs a level score above 3.
    s.bit(513, first && sc0 == sc1 && sc0 > 3);
    s.bit(514, first && diff == 1);
    s.bit(515, first && diff == 2);
    s.bit(516, first && diff == 3);
    s.bit(517, first && diff > 3);
    cmtSay(51, &s.set, 1);
    return finish(t);
}

// Uses the same figures builder as the break line, so the set needs the same size of 518 although
// few other bits are filled here.
int cmtSayPeriodStats(CommentaryTask* t) {
    Set<518> s;
    cmtBitsPeriodFigures(&s.set, t);
    cmtSay(168, &s.set, 1);
    return finish(t);
}

int cmtSayScoreLine(CommentaryTask* t) {
    Set<35> s;
    cmtBitsScoreLine(&s.set, t);
    cmtSay(169, &s.set, 1);
    return finish(t);
}

int cmtSayResumeLine(CommentaryTask* t) {
    Set<3> s;
    s.bit(1, cmqIsPlayStopped() != 0);
    s.bit(2, eventClass() == 2);
    cmtSay(52, &s.set, 1);
    return finish(t);
}

int cmtSayMatchContext(CommentaryTask* t) {
    Set<476> s;
    sides(&s.set, t);
    // In the mode without context the line is still said, but with only the side bits set, so the
    // list keeps its normal pace.
    if (gwbGameMode() != kGameModeNoContext) cmtBitsMatchContext(&s.set, t);
    cmtSay(106, &s.set, 1);
    return finish(t);
}

int cmtSayMatchContextFull(CommentaryTask* t) {
    const CommentaryMatchInfo* info = infoOf(t);
    const CmtGoalRecord* g = goalOf(t);
    const s32 c = t->params[1], a = t->params[2], side = t->params[0];
    // 255 stands for no scorer. The minute is read only for team 0 or 1 and is -1 otherwise, which
    // makes all the goal conditions below false.
    const u8 gs = g ? g->scorerTeam : 255;
    const s32 m = g && gs < 2 ? g->goalMinutes[gs][0] : -1;
    const bool f22 = cmtGetSituation(22) != 0;
    Set<476> s;
    sides(&s.set, t);
    s.bit(1, info && info->kind != 10 && cmqGetScore(0) <= 10 && cmqGetScore(1) <= 10 && !cmqGetRestartFlag() && !f22 &&
                 !P.closeFlag && !gwbGet()->run.restartFlagB);
    cmtBitsMatchContext(&s.set, t);
    if (c != 1) {
        s.bit(148, !f22);
        s.bit(149, cmtGetSituation(16));
        s.bit(150, m == 90 && (a == 15 || a == 16) && side == gs);
        // A first goal in minute 90 is split by aggregate code: 15 or 16 needs our side as scorer,
        // 10 or 11 the other side, and 13 our side again. Bit 153 instead takes a minute from 0 to
        // 44 with a code above 15.
        s.bit(151, m == 90 && (a == 10 || a == 11) && side != gs);
        s.bit(152, a == 13 && side == gs && m == 90);
        s.bit(153, m >= 0 && m < 45 && a > 15 && cmqGetPeriodGoals(u32(side), 0) > 0);
        cmtBitsStandings(&s.set, t);
        cmtBitsGroup(&s.set, t);
        cmtBitsLeague(&s.set, t);
    }
    cmtBitsScoreState(&s.set, t);
    cmtSay(106, &s.set, 1);
    return finish(t);
}

int cmtSayStandingsContext(CommentaryTask* t) {
    Set<476> s;
    sides(&s.set, t);
    if (gwbGameMode() != kGameModeNoContext) {
        cmtBitsStandings(&s.set, t);
        cmtBitsGroup(&s.set, t);
        cmtBitsLeague(&s.set, t);
        cmtBitsScoreState(&s.set, t);
    }
    cmtSay(186, &s.set, 1);
    return finish(t);
}

int cmtSayPlaySummary(CommentaryTask* t) {
    cmtGetContext()->subjectSide = t->params[0];
    Set<56> s;
    sides(&s.set, t);
    cmtBitsPlayShare(&s.set, t);
    cmtSay(171, &s.set, 1);
    return finish(t);
}

int cmtSayPresentationStakes(CommentaryTask* t) {
    // Returns without finish, so the task stays alive and tries again instead of losing its line
    // while an ending is staged.
    if (P.endingFlag) return 0;
    const CommentaryMatchInfo* info = infoOf(t);
    Set<80> s;
    sides(&s.set, t);
    if (info && !cmtGetSituation(22)) {
        const u32 side = u32(t->params[0]) & 1;
        const s32 c = t->params[1], C = info->competition;
        const bool gm13 = gwbGameMode() == GAME_MODE_CAREER;
        const CmiStandingRow* row = cmiFindStandingRow(info, cmiTeamId(info, side));
        // Career mode numbers its competitions differently, hence the two pairs. The row can be
        // missing for a team, so it is tested before its position is read.
        s.bit(1, (gm13 ? (C == 6 || C == 11) : (C == 32 || C == 35)) && info->leagueClass == 6 && row && row->position < 3);
        const bool aim = info->leagueClass == 6 && (c == 4 || info->objective[side] == 11);
        s.bit(2, cmiCompGroupE(info) && aim);
        s.bit(3, cmiCompGroupB(info) && aim);
        cmtBitsStage(&s.set, t);
        cmtBitsStakes(&s.set, t);
    }
    cmtSay(176, &s.set, 1);
    return finish(t);
}

int cmtSayLine54For(int on) {
    Set<2> s;
    s.bit(1, on != 0);
    return cmtSay(54, &s.set, 1);
}

int cmtSayLine54(CommentaryTask* t) {
    // Class 1 is the one case that says this line with its condition bit down.
    cmtSayLine54For(t->params[1] != 1);
    return finish(t);
}

int cmtSayLine123(CommentaryTask* t) {
    Set<1> none;   // no conditions of its own
    cmtSay(123, &none.set, 1);
    return finish(t);
}

// The pick splits the bits into two groups that exclude each other: 0 raises 5 and 7, anything
// else raises 4, 6 and 8. Bit 2 needs class 1 and match info, so a null info is accepted.
int cmtSayClosingFor(const CommentaryMatchInfo* info, int pick, int classIs1) {
    const bool gm13 = gwbGameMode() == GAME_MODE_CAREER;
    Set<9> s;
    s.bit(2, classIs1 && info && info->kind == 6 && (info->leagueClass == 6 || info->leagueClass == 7) &&
                 info->competition != (gm13 ? 6 : 32));
    s.bit(3, cmqIsPlayStopped() != 0);
    for (s32 b : {4, 6, 8}) s.bit(b, pick != 0);
    for (s32 b : {5, 7}) s.bit(b, pick == 0);
    return cmtSay(125, &s.set, 1);
}

int cmtSayClosing(CommentaryTask* t) {
    const int r = cmtRandBelow(2);
    cmtSayClosingFor(infoOf(t), r, t->params[1] == 1);
    return finish(t);
}

// Uses up the first step of both opening lists without speaking, as the wait step has already
// started the opening line.
int cmtSayNothing(CommentaryTask* t) { return finish(t); }

int cmtPresentationEnd(CommentaryTask* t) {
    gmoPresentationStep(1);
    return finish(t);
}
