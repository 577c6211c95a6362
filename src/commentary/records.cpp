/*
 * Keeps the running match state that the commentary draws on: situation flags, a tracker of each
 * side's lead, zone spells with time marks, and a log of presentation events. In the tracker
 * cmtLeadUpdate writes the lead codes that cmtLeadNext and the goal functions read, and
 * cmtLeadBeforeGoal leaves candidates for cmtLeadAfterGoal to confirm. The zone task advances the
 * frame counters from which marks are stamped, and the log task copies each accepted entry and
 * starts a second task to clear its new mark. Situation flags and the copy counter are shared by
 * the whole program, while the other state is passed in by the caller. The remaining functions are
 * stateless tests on positions, entry bytes and numbers.
 */
#include "commentary/records.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"
#include "match/match_actors.h"
#include "overlays/game/game.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

u8 gSituation[kSituationCount] = {};
u32 gCopied = 0;

// Positions are measured from the centre of the pitch, so each limit serves both halves through
// its absolute value or its sign. Height grows towards negative y, which is why a ball under the
// bar has y greater than kBarTest.
constexpr f32 kPitchX = 13657, kPitchZ = 8921;
constexpr f32 kBoxX = 9241, kBoxZ = 5160;
constexpr f32 kBandZ = 3752;
constexpr f32 kThird1 = 3840, kThird2 = 7680;
constexpr f32 kGoalLineTest = 13465, kPostTest = 963, kBarTest = -648;

s32 readWord(const u8* p, u32 off) {
    s32 v;
    // Copies the bytes instead of casting the pointer, since an entry is a plain byte array with
    // no promise of s32 alignment.
    std::memcpy(&v, p + off, 4);
    return v;
}

// Side-relative lead code; tie says who wins a level aggregate (1 me, 0 the other, -1 none).
s32 leadCode(s32 d, bool aggregate, s32 tie) {
    // Ten or more behind collapses to 1. Below that each goal has its own code: nine behind is 2,
    // three behind is 11 - 3 = 8, one behind is 10.
    if (d <= -10) return 1;
    if (d < 0) return 11 + d;
    // A level score is 13. A level aggregate that is already decided becomes 15 for the side that
    // wins it and 11 for the other.
    if (d == 0) return !aggregate || tie < 0 ? 13 : tie == 1 ? 15 : 11;
    // Leads of 1 to 9 give 16 to 24, and anything larger gives 26.
    if (d < 10) return 15 + d;
    return 26;
}

// The code a side would have after scoring once more. Most codes step up by one; the exceptions
// jump the gaps in the numbering, such as 10 to 13 when a goal levels the score and 24 to 26 for
// the tenth goal of a lead. Code 1 covers every deficit from ten up, so it moves to 2 only when
// the deficit is exactly ten.
s32 nextOf(s32 code, bool tenBehind) {
    switch (code) {
    case 1: return tenBehind ? 2 : 1;
    case 26: return 26;
    case 13: return 16;
    case 10: return 13;
    case 24: return 26;
    default: return code + 1;
    }
}

}  // namespace

// Situation flags.

u8 cmtGetSituation(u32 n) { return n < kSituationCount ? gSituation[n] : 0; }

// Returns v even when n is out of range and nothing was stored.
u8 cmtSetSituation(u32 n, u8 v) {
    if (n < kSituationCount) gSituation[n] = v;
    return v;
}

void cmtClearSituations() { std::memset(gSituation, 0, sizeof gSituation); }

int cmtInStoppage() {
    for (u32 n : {15u, 16u, 17u, 18u, 20u})
        if (gSituation[n]) return 1;
    return 0;
}

// Lead tracker.

s32 cmtLeadCode(s32 d, bool aggregate, s32 tie) { return leadCode(d, aggregate, tie); }

// Only how 1 resets anything. Other values return 1 and leave the tracker as it was.
int cmtLeadTrackerReset(LeadTracker* t, int how, s32 kind) {
    if (how != 1 || !t) return 1;
    // Saved across the wipe below, because this one mark outlives a reset.
    const u8 keep = t->goallessMinuteMark;
    std::memset(t, 0, sizeof *t);
    t->goallessMinuteMark = keep;
    for (u32 s = 0; s < 2; ++s) {
        // 13 is level. It has to be in place before cmtLeadUpdate runs, which copies aggCode into
        // prevAggCode and would otherwise record the wiped 0 as the previous code.
        t->prevAggCode[s] = t->scoreCode[s] = t->aggCode[s] = t->nextScoreCode[s] = t->nextAggCode[s] = 13;
        t->markGoals[s] = -1;
        t->goalless[s] = 1;
    }
    // 255 stands for no side in these four fields, because 0 is a real side.
    t->levelCandidate = t->aggCandidate = t->leadTaker = t->aggTaker = 255;
    t->aggMoment = 6;
    const u8 none[2] = {0, 0};
    // A 0-0 start still carries the first-leg goals, so the aggregate codes may leave 13 here.
    // cmtLeadNext must follow, since it works from the codes just written.
    cmtLeadUpdate(t, none, 0);
    cmtLeadNext(t, kind, 1);
    return 1;
}

// Recomputes both sides' codes from the given goals and the first-leg goals. With 1-0 now and 0-2
// before, side 0 gets score code 16 and, one behind at 1-2 in total, aggregate code 10.
int cmtLeadUpdate(LeadTracker* t, const u8 goals[2], int mode) {
    const s32 a0 = goals[0] + cmqGetFirstLegGoals(0), a1 = goals[1] + cmqGetFirstLegGoals(1);
    s32 w = -1;   // the side that wins a level aggregate
    // Mode 1 takes the winner of a level aggregate from the crowd state: 0 or 1 names the side,
    // anything else means none.
    if (mode == 1) {
        const u8 c = cmqGetCrowdState();
        w = c < 2 ? c : -1;
    } else if (a0 != a1) {
        // Has no effect on the codes, because leadCode looks at the tie argument only when the
        // totals are equal.
        w = a0 > a1 ? 0 : 1;
    } else if (cmqAwayGoalRule()) {
        w = a0 != 0 ? 0 : -1;
    }
    for (u32 s = 0; s < 2; ++s) {
        const s32 d = s == 0 ? goals[0] - goals[1] : goals[1] - goals[0];
        const s32 da = s == 0 ? a0 - a1 : a1 - a0;
        // Must be saved before aggCode is overwritten; cmtLeadMarkGoals compares the two to see
        // how a lead came about.
        t->prevAggCode[s] = t->aggCode[s];
        t->scoreCode[s] = leadCode(d, false, -1);
        // Turns the absolute side w into the side-relative form leadCode expects: 1 for the
        // winner, 0 for the loser, -1 for neither.
        t->aggCode[s] = leadCode(da, true, w < 0 ? -1 : w == s32(s) ? 1 : 0);
    }
    return 1;
}

// Works out, for each side separately, which codes it would hold if it scored the next goal. It
// reads the codes cmtLeadUpdate left, so it must run after it.
int cmtLeadNext(LeadTracker* t, s32 kind, int type) {
    // Type 1, used by the reset, counts the present score as 0-0 instead of asking for it.
    const s32 g[2] = {type == 1 ? 0 : cmqGetScore(0), type == 1 ? 0 : cmqGetScore(1)};
    const s32 f[2] = {cmqGetFirstLegGoals(0), cmqGetFirstLegGoals(1)};
    const bool leg = cmiIsFirstLegKind(kind) || cmiIsSecondLegKind(kind);
    for (u32 s = 0; s < 2; ++s) {
        const u32 o = s ^ 1;
        t->nextScoreCode[s] = nextOf(t->scoreCode[s], g[o] - g[s] == 10);
        const s32 code = t->aggCode[s];
        s32 next;
        if (code == 1) {
            // Code 1 hides how large the deficit is, so the real totals are needed to see whether
            // one goal brings it to nine. Only type 3 includes the present score; the others
            // compare the first leg alone.
            const bool ten = type == 3 ? (g[o] + f[o]) - (g[s] + f[s]) == 10 : f[o] - f[s] == 10;
            next = ten ? 2 : 1;
        } else if (code == 11 || code == 13 || code == 15) {
            next = 16;
        } else if (code == 10) {
            auto cmp = [](s32 mine, s32 theirs) { return mine > theirs ? 15 : mine < theirs ? 11 : 13; };
            // The goal would level the totals, so away goals decide and are counted double: side
            // 0's from the first leg, side 1's from this one. After a first leg of 1-2 and 0-0
            // now, side 0 scoring gives 1 + 2 = 3 against 2, hence 15.
            if (type == 3 && leg && cmqAwayGoalRule())
                next = s == 0 ? cmp(g[0] + 1 + 2 * f[0], f[1] + 2 * g[1]) : cmp(f[1] + 2 * (g[1] + 1), g[0] + 2 * f[0]);
            else if (type != 3 && cmiIsSecondLegKind(kind))
                next = s == 0 ? cmp(2 * f[0], f[1]) : cmp(f[1], 2 * f[0]);
            else
                next = 13;
        } else {
            next = nextOf(code, false);
        }
        t->nextAggCode[s] = next;
    }
    return 1;
}

// Call this before the codes are updated for the goal: it judges from the old standing whether the
// goal would put the side in front, and leaves the result for cmtLeadAfterGoal.
int cmtLeadBeforeGoal(LeadTracker* t, u32 side, s32 kind) {
    if (side >= 2) return 0;
    t->levelCandidate = t->scoreCode[side] == 13 ? u8(side) : 255;
    const s32 a = t->aggCode[side];
    // From level totals the goal gives the lead outright. Code 15 is left out because that side
    // already wins the tie.
    bool cand = a == 11 || a == 13;
    if (!cand && a == 10 && (cmiIsFirstLegKind(kind) || cmiIsSecondLegKind(kind))) {
        s32 g[2] = {cmqGetScore(0), cmqGetScore(1)};
        // Adds the coming goal to a local copy only. With a first leg of 1-2 and 0-0 now, side 0
        // reaches 2 + 1 = 3 against 2 and becomes a candidate despite having been one behind.
        g[side]++;
        const s32 w0 = 2 * cmqGetFirstLegGoals(0) + g[0], w1 = 2 * g[1] + cmqGetFirstLegGoals(1);
        cand = side == 0 ? w1 < w0 : w0 < w1;
    }
    t->aggCandidate = cand ? u8(side) : 255;
    return 1;
}

// Confirms the candidates set by cmtLeadBeforeGoal. The releasing branches test for a level code,
// so the codes must already include the goal.
int cmtLeadAfterGoal(LeadTracker* t, u32 side, s16 value) {
    if (side >= 2) return 0;
    if (t->leadTaker == 255 && t->levelCandidate == side) {
        t->leadTaker = u8(side);
        t->leadCount[side]++;
    } else if (t->leadTaker == (side ^ 1) && t->scoreCode[side] == 13) {
        t->leadTaker = 255;
    }
    if (t->aggTaker == 255) {
        if (t->aggCandidate == side) {
            // The side, the value and the period are stored together, so they describe the same
            // goal until the lead is given up.
            t->aggTaker = u8(side);
            t->aggValue = value;
            t->aggMoment = cmqGetPeriod();
        }
    } else if ((t->aggCode[side] == 13 || t->aggCode[side] == 11) && t->aggTaker == (side ^ 1)) {
        t->aggTaker = 255;
        t->aggMoment = 6;
        t->aggValue = 0;
    }
    return 1;
}

int cmtLeadSetGoalless(LeadTracker* t) {
    for (u32 s = 0; s < 2; ++s) t->goalless[s] = cmqGetScore(s) == 0;
    return 1;
}

int cmtLeadBothGoalless(const LeadTracker* t) { return t->goalless[0] && t->goalless[1]; }
// A side out of range reads as 13, the same as a level score.
s32 cmtLeadScoreCode(const LeadTracker* t, u32 side) { return side < 2 ? t->scoreCode[side] : 13; }
s32 cmtLeadAggCode(const LeadTracker* t, u32 side) { return side < 2 ? t->aggCode[side] : 13; }

// Pitch predicates.

int cmtOnPitch(f32 x, f32 z) { return std::fabs(x) <= kPitchX && std::fabs(z) <= kPitchZ; }
// The coordinates must be relative to the side in question, with its own goal at negative x. There
// is no outer limit, so a ball behind the goal line still counts as in the box.
int cmtInOwnBox(f32 x, f32 z) { return x < -kBoxX && std::fabs(z) < kBoxZ; }
int cmtInAttackBox(f32 x, f32 z) { return x > kBoxX && std::fabs(z) < kBoxZ; }
int cmtInAttackThird(f32 x, f32 z) { return cmtOnPitch(x, z) && x > kThird2; }
int cmtInAttackMiddle(f32 x, f32 z) { return cmtOnPitch(x, z) && x > kThird1 && x < kThird2; }
// Reaches from the side's own goal line, its box excepted, past the centre to the first limit in
// the attacking half.
int cmtInBuildUp(f32 x, f32 z) { return cmtOnPitch(x, z) && x < kThird1 && !cmtInOwnBox(x, z); }
int cmtOnWing(f32 x, f32 z) { return cmtOnPitch(x, z) && std::fabs(z) >= kBoxZ; }
int cmtNearGoal(f32 x, f32 z) { return cmtOnPitch(x, z) && x > 6681; }

int cmtPitchLane(u32* out, f32 x, f32 z) {
    if (!cmtOnPitch(x, z)) {
        *out = 0;
        return 0;
    }
    // The tests run from one touchline inwards and their order settles the edges. The middle strip
    // is 7, the two bands beside it are 9 and 10, and the wings are 3 and 4: z 4000 gives 9, while
    // -5160 still gives 10 because the first test is strict. Off the pitch the lane is 0.
    if (z < -kBoxZ) *out = 4;
    else if (std::fabs(z) < kBandZ) *out = 7;
    else if (z >= kBandZ && z < kBoxZ) *out = 9;
    else if (z >= -kBoxZ && z <= -kBandZ) *out = 10;
    else *out = 3;
    return 1;
}

int cmtBallGoesIn(s32 frames, s32 step) {
    // The path holds kPredFrames positions; a step of 0 would never leave the first.
    if (frames <= 0 || step <= 0) return 0;
    const BallState* b = balGet();
    // Keeps the index inside the predicted path, however many frames are asked for.
    const s32 end = frames < s32(kPredFrames) ? frames : s32(kPredFrames);
    // A step above 1 looks at fewer positions: 10 frames in steps of 4 test only 0, 4 and 8. The
    // absolute x makes either goal count.
    for (s32 i = 0; i < end; i += step)
        if (std::fabs(b->predX[i]) > kGoalLineTest && std::fabs(b->predZ[i]) < kPostTest && b->predY[i] > kBarTest)
            return 1;
    return 0;
}

// Fractions of a frame are cut off: 1.5 seconds at 30 frames a second gives 45.
s32 cmtFrames(f32 seconds) { return s32(f32(cmqGetLogicFrameRate()) * seconds); }

// Actors 1 to 11 fall into group 0 and 12 to 22 into group 1; the subtraction puts 11 and 12 on
// different sides. Only meaningful for numbers from 1 to 22.
int cmtSameTeam(u32 a, u32 b) { return (u8(a) - 1) / 11 == (u8(b) - 1) / 11; }

// Zone statistics.

int cmtZoneStatsReset(ZoneStats* s, int how) {
    auto clearMarks = [&](std::initializer_list<u32> which) {
        for (u32 m : which)
            for (auto& slot : s->marks[m].slot) slot[0] = slot[1] = kNoMark;
    };
    switch (how) {
    case 1:
        s->enabled = 1;
        s->frames = 0;
        s->activeFrames = 0;
        s->marking = 1;
        s->lastHolder = 255;
        std::memset(s->side, 0, sizeof s->side);
        for (auto& m : s->marks)
            for (auto& slot : m.slot) slot[0] = slot[1] = kNoMark;
        std::memset(s->zoneTime, 0, sizeof s->zoneTime);
        break;
    case 2:
        // Arms cmtMarkPeriod again, which stamps a period only once for each time this is set.
        s->marking = 1;
        s->lastHolder = 255;
        std::memset(s->side, 0, sizeof s->side);
        clearMarks({0, 6});
        break;
    case 4:
        s->lastHolder = 255;
        std::memset(s->side, 0, sizeof s->side);
        clearMarks({2, 4});
        break;
    default: break;
    }
    return 1;
}

CommentaryTask* cmtZoneStatsStart(void* const* block) {
    CommentaryTask* t = cmtTaskCreate(2, cmtZoneStatsTask, 1, nullptr);
    cmtTaskLoadData(t, block);
    return t;
}

// frames rises on each call with data, while activeFrames rises only when play runs without a
// pause. Marks can be taken from either, so the two must not be mixed when intervals are measured.
int cmtZoneStatsTask(CommentaryTask* t) {
    auto* s = static_cast<ZoneStats*>(t->data[0]);
    if (!s) return 0;
    s->frames++;
    if (cmqIsPlayRunning() && cmqGetPauseState() == 0) {
        s->activeFrames++;
        cmtZoneUpdate(s);
    }
    return 1;
}

// Zones count from the far end back: 1 is nearest the opponents' goal and 5 nearest the side's
// own. An x of 3000 is zone 2, and -6000 is zone 4.
u32 cmtZoneOf(f32 x) { return x > 7961 ? 1 : x > 2560 ? 2 : x > -5452.5f ? 3 : x > -10265 ? 4 : 5; }

int cmtZoneUpdate(ZoneStats* s) {
    const u8 h = cmqGetTouchRecord(0);
    if (h == 255) return 0;
    const u8 team = cmqGetActorTeam(h);
    if (team >= 2) return 0;   // an actor off both teams holds nothing here
    f32 ballX;
    cmqGetBallX(&ballX);
    // Scaling by the holder's side turns the ball position into his direction of attack, so one
    // set of limits serves both teams.
    const s32 zone = s32(cmtZoneOf(cmqScaleBySide(h, 1, ballX)));
    int decision = 0;
    if (h == s->lastHolder) {
        // Decision 2 is the same holder entering another zone, 1 is the ball changing teams, and 0
        // lets the spell run on. A pass to a team-mate gives 0 even across zones; the change is
        // picked up on the next update, when he is already the last holder.
        decision = zone != s->side[team].zone ? 2 : 0;
    } else {
        const u8 prev = s->lastHolder;
        s->lastHolder = h;
        decision = prev != 255 && !cmtSameTeam(prev, h) ? 1 : 0;
    }
    // Ends a side's spell: the old zone and length become the previous ones and a new spell starts
    // at 0 frames.
    auto close = [&](u32 side, s32 newZone) {
        ZoneSpell& sp = s->side[side];
        sp.prevZone = sp.zone;
        sp.prevFrames = sp.frames;
        // The range test keeps zone 0, which means no zone held, out of the totals and the index
        // within the table. Time is added in period 0 only.
        if (cmqGetPeriod() == 0 && sp.zone >= 1 && sp.zone <= 5) s->zoneTime[side][sp.zone] += u32(sp.frames);
        sp.zone = newZone;
        sp.frames = 0;
    };
    if (decision == 0) {
        s->side[team].frames++;
        return 1;
    }
    close(team, zone);
    // The team that lost the ball has its spell ended as well and stands in zone 0 until it holds
    // the ball again.
    if (decision == 1) close(team ^ 1, 0);
    return 1;
}

// The event log.

int cmtEventLogReset(CommentaryEventLog* l, int kind) {
    if (kind != 1 && kind != 2 && kind != 4) return 1;
    if (kind == 1) {
        l->stamp = 0;
        l->kickoffTeam = 255;
        std::memset(l->eventCount, 0, sizeof l->eventCount);
        l->possessionTeam = 255;
        l->saidTime = kNoMark;
        l->possessionTime = 0;
        std::memset(l->possessionCount, 0, sizeof l->possessionCount);
    }
    if (kind <= 2) {
        l->followMark = 0;
        l->teamMark = 255;
        // Starts far below any x on the pitch, so the first position compared with it is kept as
        // the furthest reach.
        for (auto& r : l->reach)
            for (f32& v : r) v = -40395.0f;
    }
    l->returnCount = 0;
    std::memset(l->marks, 255, sizeof l->marks);
    l->isNew = 0;
    l->clearWord = 0;
    std::memset(l->events, 0, sizeof l->events);
    for (auto& t : l->chanceTimes)
        for (s32& v : t) v = s32(0xabababab);
    l->possessionTeam = 255;
    return 1;
}

// Entry 0 is the newest, so the newest match wins. A failed search still points the output at
// entry 0, and only the return of 0 shows that nothing was found.
int cmtEventLogFind(const u8** out, const CommentaryEventLog* l, s32 stamp) {
    for (const auto& e : l->events)
        if (readWord(e, 24) == stamp) {
            *out = e;
            return 1;
        }
    *out = l->events[0];
    return 0;
}

int cmtEventLogFill(CommentaryTask* t) {
    auto* l = static_cast<CommentaryEventLog*>(t->data[0]);
    const u8* hist = cmqPresentationHistory();
    if (!l || !hist) return 0;
    const u8* e = hist + 4;                  // the newest entry from its code word on
    const u8* p = hist + 4 + kEventEntrySize; // the one before it
    const s32 type = readWord(e, 0), stamp = readWord(e, 24);
    // The same stamp means this entry has already been logged. Types 0 and 16 are not logged at
    // all.
    if (stamp == l->stamp || type == 0 || type == 16) return 0;
    const u8 actor = e[4], prevActor = p[4];
    const u8 team = cmqGetActorTeam(actor);
    if (team < 2) {
        l->eventCount[team]++;
        f32 x;
        cmqGetBallX(&x);
        if (cmtSameTeam(actor, prevActor)) {
            const f32 v = cmqScaleBySide(actor, 1, x);
            // While the same team keeps the ball, slot 0 holds the furthest point it has reached
            // in its direction of attack.
            if (v > l->reach[team][0]) l->reach[team][0] = v;
        } else {
            const u32 o = team ^ 1;
            // The ball has changed teams: the other side's older values move back by one, and the
            // ball position, seen from its own direction, goes in front. memmove is needed because
            // the ranges overlap.
            std::memmove(&l->reach[o][1], &l->reach[o][0], 3 * sizeof(f32));
            l->reach[o][0] = cmqScaleBySide(actor, -1, x);
        }
    }
    // A repeat of type 4 is not copied, nor is anything during situation 11 or a stoppage.
    if ((type == readWord(p, 0) && type == 4) || cmtGetSituation(11) || cmtInStoppage()) return 0;
    // Shifts the log by one entry and drops the oldest, so entry 0 is free for the newest. This
    // has to come before the copy.
    std::memmove(l->events[1], l->events[0], (kEventLogEntries - 1) * kEventEntrySize);
    std::memcpy(l->events[0], e, kEventEntrySize);
    l->type = type;
    l->stamp = readWord(l->events[0], 24);
    l->isNew = 1;
    gCopied++;
    // These run after the copy, so the log they are given already has this event as entry 0 and
    // marked new.
    if (type == 1) cmtOnKick(t);
    if (type == 13) cmtWatchOutcome(l, t->data[3]);
    CommentaryTask* c = cmtTaskCreate(24, cmtEventLogClearNew, 32, nullptr);
    // The clearing task finds the log through its own data, so it needs this task's pointers.
    cmtTaskCopyData(c, t);
    return 1;
}

// Runs once: it takes back the new mark and ends its own task, even when there is no log.
int cmtEventLogClearNew(CommentaryTask* t) {
    if (auto* l = static_cast<CommentaryEventLog*>(t->data[0])) l->isNew = 0;
    cmtTaskEnd(t);
    return 1;
}

u32 cmtEventLogCopied() { return gCopied; }
// Resetting a log does not touch this count; only this call returns it to 0.
void cmtEventLogCountReset() { gCopied = 0; }

// More of the lead tracker.

int cmtLeadLevelGoal(LeadTracker* t, s16 value, int flag, u32 slot) {
    // Code 13 is the same from both sides, so testing side 0 is enough to know that the aggregate
    // is level and undecided.
    if (t->aggCode[0] != 13) return 1;
    if (flag == 0 && slot < 2) {
        t->levelCount[slot]++;
        t->levelValue = value;
    }
    // A level aggregate voids the goals remembered by cmtLeadMarkGoals, whether or not this goal
    // was counted.
    t->markGoals[0] = t->markGoals[1] = -1;
    t->markValue = 0;
    return 1;
}

int cmtLeadMarkGoals(LeadTracker* t, const s16 goals[2], u32 side, s16 value) {
    if (side >= 2) return 0;
    // Stores the score at which the side came out ahead on aggregate. A one-goal lead reached from
    // 15 is skipped, because that side was already winning the tie and its mark stands.
    if (t->aggCode[side] == 15 || (t->aggCode[side] == 16 && t->prevAggCode[side] != 15)) {
        t->markGoals[0] = goals[0];
        t->markGoals[1] = goals[1];
        t->markValue = value;
    }
    return 1;
}

u32 cmtLeadGoalless(const LeadTracker* t, u32 side) { return side < 2 ? t->goalless[side] : 0; }
s32 cmtLeadNextAggCode(const LeadTracker* t, u32 side) { return side < 2 ? t->nextAggCode[side] : 13; }
int cmtIsLegKind(s32 kind) { return kind == 10 || kind == 11; }

// Zone marks and spells.

s32* cmtZoneSpell(ZoneStats* s, u32 side, u32 which) {
    if (side >= 2) return nullptr;
    return which == 0 ? &s->side[side].zone : &s->side[side].prevZone;
}

int cmtMark(ZoneStats* s, u32 mark, u32 slot, s32 kind) {
    if (mark >= 10 || slot >= 2) return 0;
    ZoneMark& m = s->marks[mark];
    m.kind = kind;
    // Each slot keeps its last two stamps. The older one must move over before the new one is
    // written, because cmtMarkInterval subtracts them.
    m.slot[slot][1] = m.slot[slot][0];
    // Kind 1 stamps from all frames and kind 2 from active frames; any other kind stamps 0. The
    // kind is stored for the whole mark, so its two slots should be stamped with the same one.
    m.slot[slot][0] = kind == 1 ? s32(s->frames) : kind == 2 ? s32(s->activeFrames) : 0;
    return 1;
}

// The period's stamp is taken on the first call after a reset has armed it, while mark 0 is
// renewed on every call.
int cmtMarkPeriod(ZoneStats* s, u32 slot) {
    if (s->marking) {
        const u8 p = cmqGetPeriod();
        if (p < 5) s->periodStamp[p] = s->activeFrames;
        s->marking = 0;
    }
    return cmtMark(s, 0, slot, 2);
}

s32 cmtMarkTime(const ZoneStats* s, u32 mark, u32 slot) {
    return mark < 10 && slot < 2 ? s->marks[mark].slot[slot][0] : kNoMark;
}

// Meaningful once the slot has been marked twice: stamps 900 and then 1500 give 600.
s32 cmtMarkInterval(const ZoneStats* s, u32 mark, u32 slot) {
    return mark < 10 && slot < 2 ? s->marks[mark].slot[slot][0] - s->marks[mark].slot[slot][1] : 0;
}

// Subtracts from activeFrames, so it suits marks stamped with kind 2. An unmarked slot or a bad
// index returns 0 along with a large negative number.
int cmtSinceMark(s32* out, const ZoneStats* s, u32 mark, u32 slot) {
    if (slot >= 2 || mark >= 10 || s->marks[mark].slot[slot][0] == kNoMark) {
        *out = -12345678;
        return 0;
    }
    *out = s32(s->activeFrames) - s->marks[mark].slot[slot][0];
    return 1;
}

u32 cmtActiveFrames(const ZoneStats* s) { return s->activeFrames; }
u32 cmtPeriodStamp(const ZoneStats* s, u32 period) { return period < 5 ? s->periodStamp[period] : 0; }

// Presentation-entry tests.

namespace {

// The offsets used here and below count from an entry's code word, as in the log's copies: the
// word at 0 is the code, byte 4 the actor and the word at 24 the stamp.
u32 code(const u8* e) { return u32(readWord(e, 0)); }
u8 sub(const u8* e) { return e[33]; }

}  // namespace

int cmtEntryKick(const u8* e) { return e && code(e) == 1 && (sub(e) == 7 || sub(e) == 8); }
int cmtEntryCode(const u8* e, u32 c) { return e && code(e) == c; }
int cmtEntryCode3Flag(const u8* e) { return e && code(e) == 3 && (e[37] & 1); }
int cmtEntrySub(const u8* e, u32 s) { return e && code(e) == 1 && sub(e) == s; }
int cmtEntrySub4Clear(const u8* e) { return e && code(e) == 1 && !(e[6] & 1) && sub(e) == 4; }
int cmtEntrySub6or16(const u8* e) { return e && code(e) == 1 && (sub(e) == 6 || sub(e) == 16); }

int cmtEntrySubSet(const u8* e) {
    if (!e || code(e) != 1) return 0;
    const u8 s = sub(e);
    return s == 6 || s == 11 || s == 12 || s == 13 || s == 16;
}

// Takes in subs 0 to 5 and 16 upwards, so 16 passes both this test and cmtEntrySub6or16.
int cmtEntryOtherSub(const u8* e) { return e && code(e) == 1 && (sub(e) < 6 || sub(e) > 15); }

int cmtEntryCorner(const u8* e) {
    if (!e) return 0;
    // What lies at offset 32 depends on the code. For code 3 it is read as a whole word, while
    // code 1 uses byte 33 alone, so the code must be tested first.
    return (code(e) == 1 && sub(e) >= 11 && sub(e) <= 13) || (code(e) == 3 && readWord(e, 32) == 10);
}

int cmtEntryStep8(const u8* e) { return e && code(e) == 3 && readWord(e, 32) == 8; }

int cmtEntryRestart(const u8* e) {
    if (!e) return 0;
    // Reads only the low byte at this offset, unlike the code 3 tests, which compare the whole
    // word.
    const u8 step = e[32];
    return (code(e) == 7 && (step == 2 || step == 3)) || (code(e) == 9 && step == 2);
}

int cmtEntryDetail2(const u8* e) { return e && (e[5] == 2 || e[5] == 12); }
int cmtEntryDetail3(const u8* e) { return e && (e[5] == 3 || e[5] == 13); }
int cmtEntryDetailSet(const u8* e) { return e && ((e[5] >= 2 && e[5] <= 5) || e[5] == 12 || e[5] == 13); }
int cmtEntryFlag(const u8* e) { return e && (e[6] & 1); }
// Only the low byte is compared, so 259 counts as 3. cmtIsCode15or16 compares the full number.
int cmtIsCodeSet(u32 n) { return (n & 0xff) == 3 || (n & 0xff) == 4 || (n & 0xff) == 11 || (n & 0xff) == 12; }
int cmtIsCode15or16(u32 n) { return n == 15 || n == 16; }
int cmtIsCode6or13(u32 n) { return (n & 0xff) == 6 || (n & 0xff) == 13; }

// Team and language queries.

int cmtUserSide(u8* out, int how, u8 fallback) {
    auto random = [] { return u8(cmtRandBelow(2) == 0 ? 1 : 0); };
    u8 s = 0;
    switch (cmqGetControlMode()) {
    case 1: case 4: case 5: s = 0; break;
    case 2: s = 1; break;
    case 0:
    case 3: {
        const u8 c = cmqGetCrowdState();
        switch (how) {
        case 0: s = c == 1 ? 1 : c == 2 ? random() : 0; break;
        case 1: s = c == 0 ? 1 : c == 2 ? random() : 0; break;
        case 2: s = random(); break;
        case 3: s = fallback; break;
        default: s = 0; break;
        }
        break;
    }
    default: s = 0; break;
    }
    *out = s;
    return 1;
}

// With flag 1 this asks whether the current language is in the list, and with flag 0 whether it is
// absent from it: a match returns the flag, no match the opposite.
int cmtLanguageIs(int flag, std::initializer_list<s32> languages) {
    const s32 lang = cmtGetContext()->language;
    u32 n = 0;
    for (s32 l : languages) {
        // A 19 ends the list early, and at most seven languages are compared.
        if (l == 19 || ++n > 7) break;
        if (l == lang) return flag;
    }
    return flag == 0 ? 1 : 0;
}

int cmtOutside(u16 v, u16 lo, u16 hi) { return v < lo || v > hi; }
int cmtStrictlyInside(u16 v, u16 lo, u16 hi) { return lo < v && v < hi; }

// The angle from a point to the nearer post of the goal that side, as a sign, selects. Between the
// posts there is no such angle and the answer is 0, which a real angle could also be.
u16 cmtPostAngle(s32 side, f32 x, f32 z) {
    if (std::fabs(z) < kPostTest) return 0;
    // The sign of z chooses the post, so a point at z 3000 is measured against 951 and one at
    // -3000 against -951.
    const f32 px = 13440.0f * f32(side), pz = z > kPostTest ? 951.0f : -951.0f;
    return u16(gmoAngleBetween(balGet(), x, z, px, pz) & 0xffff);
}
