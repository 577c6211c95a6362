// The shot and attack triggers: kicks at goal, the carrier's run at goal or
// past his marker, pressure on a flank or before the box, and the ball
// carried into the goal area.
#include "commentary/attempts.h"
#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/lifecycle.h"
#include "commentary/line_set.h"
#include "commentary/lines_followups.h"
#include "commentary/match_info.h"
#include "commentary/play_watchers.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"
#include "entry_fields.h"

#include <algorithm>
#include <cmath>

namespace {

// Polls play for shots, runs by the ball carrier, pressure and entries into the goal area, and
// spawns a line task when one of them begins or persists. Every watcher pairs a waiting state with
// a watching state, so one long situation does not trigger the opening line on every run. The
// watchers share the event log and zone statistics through data slots: shot times marked by
// cmtShotWait are read by the kick-at-goal and pressure lines. Parameters hold latches, counters
// and the time of the last occurrence, which spaces repeated lines.
const u32 kTag = 152;
// Marks parameter 3 of task 28 as holding no earlier time. It is tested by equality before the
// elapsed time is considered.
constexpr s32 kNoPressure = 0x8fffffff;

u32 typeOf(const u8* e) { return e ? u32(cmtEntryWord(e, 0)) : 0; }

bool inGoalArea(f32 x, f32 z) { return x > 9241.0f && std::fabs(z) < 4648.0f; }

// An empty slot yields the fallback. The cast is unchecked, so the index must match the layout its
// starter loaded.
template <class T>
T* slot(const CommentaryTask* t, u32 i, T* fallback) {
    return t->data[i] ? static_cast<T*>(t->data[i]) : fallback;
}

CommentaryTask* spawn(u32 id, CmtTaskFn fn, s32 priority, const CommentaryTask* from) {
    return cmtSpawnLine(id, fn, priority, from, &kTag);
}

// Tasks 28 and 66: zone statistics in slot 0, the log in slot 3.
ZoneStats* pressZone(const CommentaryTask* t) { return slot(t, 0, cmtZoneStats()); }
CommentaryEventLog* pressLog(const CommentaryTask* t) { return slot(t, 3, cmtEventLog()); }
s32 now(const ZoneStats* z) { return s32(cmtActiveFrames(z)); }

// The newest run-start entry exists and is not a kick of sub-kind 6 or 16.
bool openPlay(u32 n) {
    const u8* e = nullptr;
    return cmqFindPresentationEntry(&e, n) && e && !cmtEntrySub6or16(e);
}

// cmqGetMarkedActor fills h before the position is read, so the order of the tests matters. With
// situation 4 set, h is left untouched.
bool carrierInArea(u8* h) {
    if (cmtGetSituation(4) || !cmqGetMarkedActor(h) || !openPlay(1)) return false;
    f32 x = 0, z = 0;
    cmtActorXZ(*h, &x, &z);
    return inGoalArea(x, z);
}

bool pressure(u8* h) {
    if (cmtGetSituation(4) || !cmqGetMarkedActor(h) || !openPlay(0)) return false;
    f32 x = 0, z = 0;
    cmtActorXZ(*h, &x, &z);
    // Language 5 accepts the whole attacking third; the others also require the wing.
    return cmtInAttackThird(x, z) && (cmtLanguageIs(1, {5}) || cmtOnWing(x, z));
}

}  // namespace

// Reorders the block so that slots 0 to 3 hold zone statistics, match information, lead tracker
// and event log, the order pressZone, pressLog and cmtSayPressure rely on.
void cmtPressureWatchStart(void* const* block) {
    // The lifecycle's block: match information, event log, lead tracker, zone statistics.
    void* slots[8] = {block[3], block[0], block[2], block[1], cmtAttemptRecord(), block[1], block[3], block[2]};
    if (CommentaryTask* t = cmtTaskCreate(28, cmtPressureWait, 5, &kTag)) {
        cmtTaskLoadData(t, slots);
        cmtTaskSetParam(t, 3, kNoPressure);
    }
    if (!cmtLanguageIs(1, {5}))
        if (CommentaryTask* t = cmtTaskCreate(66, cmtBoxEntryWait, 4, &kTag)) cmtTaskLoadData(t, slots);
}

void cmtShotWatchStart(void* const* block) {
    // Slots 0 and 1 are the event log and zone statistics; cmtShotWait passes these two numbers to
    // the kick-at-goal line.
    void* slots[8] = {block[1], block[3], nullptr, block[1], block[3], block[2], block[0], cmtAttemptRecord()};
    if (CommentaryTask* t = cmtTaskCreate(22, cmtShotWait, 5, &kTag)) cmtTaskLoadData(t, slots);
}

void cmtCarrierWatchStart() { cmtTaskCreate(27, cmtCarrierWait, 4, &kTag); }

int cmtShotMarkerEnd(CommentaryTask* t) {
    cmtTaskEnd(t);
    return 1;
}

int cmtShotWait(CommentaryTask* t) {
    CommentaryEventLog* log = slot(t, 0, cmtEventLog());
    const u8* e = log->events[0];
    if (!log->isNew || !cmtEntryKick(e)) return 0;
    const u8 team = cmqGetActorTeam(e[4]);
    // Marked before the line is spawned, because the line measures the interval between shots from
    // mark 4.
    cmtMark(slot(t, 1, cmtZoneStats()), 4, team, 2);
    if (cmqGetActorLine(e[4]) == 1 && team < 2) log->defenderShots[team]++;
    // A low nibble of 3 suppresses the line alone; the mark, the defender count and the follow-up
    // still happen.
    if ((e[44] & 0xf) != 3) {
        if (CommentaryTask* n = spawn(0x80000007, cmtSayKickAtGoal, 5, t)) {
            // Tells cmtSayKickAtGoal where to look: log in slot 0, zone statistics in slot 1, mode
            // 1.
            cmtTaskSetParam(n, 0, 0);
            cmtTaskSetParam(n, 1, 1);
            cmtTaskSetParam(n, 2, 1);
        }
    }
    cmtStartFollow35(log);
    cmtTaskSetNext(t, cmtShotFollow, &kTag);
    return 1;
}

int cmtShotFollow(CommentaryTask* t) {
    const CommentaryEventLog* log = slot(t, 0, cmtEventLog());
    const u8* e = log->events[0];
    bool c = false;
    if (log->isNew) {
        const u32 ty = typeOf(e);
        c = cmqGetActorTeam(e[4]) != cmqGetActorTeam(log->events[1][4]) && cmqGetActorLine(e[4]) == 1 &&
            (ty == 5 || ty == 6 || ty == 10 || ty == 14);
        if (!c) {
            cmtTaskSetNext(t, cmtShotWait, &kTag);
            return 0;
        }
    }
    const bool a = cmtGetSituation(4) || cmtGetSituation(6);
    const bool d = log->isNew && (e[6] & 4) && cmqIsBallPathTurning();
    if (!a && !c && !d) return 0;
    // The marker's parameter packs the reasons as 1, 2 and 4. A new event gets this far only if c
    // holds, so d comes with c: situation 4 or 6 alone gives 1, c with d gives 6, and all three
    // give 7.
    if (CommentaryTask* m = cmtTaskCreate(0x8000001a, cmtShotMarkerEnd, t->priority, &kTag))
        cmtTaskSetParam(m, 0, s32(a) + 2 * s32(c) + 4 * s32(d));
    cmtTaskSetNext(t, d ? cmtShotAfter : cmtShotWait, &kTag);
    return 1;
}

// Waits for situation 4 or 6 after a turned ball and then leaves a second marker. A new event
// arriving first cancels the wait without one.
int cmtShotAfter(CommentaryTask* t) {
    if (slot(t, 0, cmtEventLog())->isNew) {
        cmtTaskSetNext(t, cmtShotWait, &kTag);
        return 0;
    }
    if (!cmtGetSituation(4) && !cmtGetSituation(6)) return 0;
    cmtTaskCreate(0x8000001a, cmtShotMarkerEnd, t->priority, &kTag);
    cmtTaskSetNext(t, cmtShotWait, &kTag);
    return 1;
}

int cmtSayKickAtGoal(CommentaryTask* t) {
    // The mask keeps both numbers within the eight data slots.
    const u32 logSlot = u32(cmtTaskGetParam(t, 0)) & 7, zoneSlot = u32(cmtTaskGetParam(t, 1)) & 7;
    const s32 mode = cmtTaskGetParam(t, 2);
    const CommentaryEventLog* log = slot(t, logSlot, cmtEventLog());
    const ZoneStats* z = slot(t, zoneSlot, cmtZoneStats());
    const u8* e = log->events[0];
    const u8 team = cmqGetActorTeam(e[4]);
    f32 lx = 0, lz = 0;
    cmqGetLandingX(&lx);
    cmqGetLandingZ(&lz);
    cmtGetContext()->sayActor = e[32];
    const u16 angle = cmtEntryHalf(e, 38);
    const f32 f20 = cmtEntryReal(e, 20);
    // The second window mirrors the first around a full turn of 65536: 65536 - 18432 = 47104 and
    // 65536 - 30720 = 34816. An angle of 20000 passes for a positive coordinate, and its mirror
    // 45536 for a negative one.
    const bool dir = f20 > 0 ? cmtStrictlyInside(angle, 18432, 30720) : cmtStrictlyInside(angle, 34816, 47104);
    const s32 gap = team < 2 ? cmtMarkInterval(z, 4, team) : 0;
    const bool b0 = e[6] & 1;
    CmtLine s(20, team);
    s.bit(1, !b0 && mode != 2 && gap < cmtFrames(7));
    s.bit(3, b0);
    s.bit(4, dir);
    s.bit(8, dir);
    s.bit(5, cmtEntrySub(e, 8));
    s.bit(7, !b0 && std::fabs(lz) < 2344.0f);
    // The negative product means the kick started and lands on opposite sides of the centre line,
    // as with -600 and 3000. The 2344 limit keeps this bit and bit 7 apart.
    s.bit(10, !b0 && std::fabs(lz) >= 2344.0f && f20 * lz < 0 && lx > 11353.0f);
    s.bit(11, mode != 2 && std::fabs(lz) < 2344.0f && e[32] != 255 && e[32] != 0);
    s.bit(14, e[5] == 13);
    s.bit(15, e[5] == 12);
    s.bit(17, std::fabs(lz) > 5672.0f);
    if (s.say(19)) {
        if (mode == 2) cmtSayEvent1(cmtBusyFor(24000));
        // Blocks are placed only after the line was actually said, so a refused line leaves the
        // other tasks free to speak.
        for (u32 id : {0x80000011u, 0x8000000cu, 0x8000000fu, 0x80000010u}) cmtTaskBlockId(id, 4);
        cmtTaskBlockId(0x80000006, 10);
    }
    cmtTaskEnd(t);
    return 1;
}

int cmtCarrierWait(CommentaryTask* t) {
    u8 h = 0;
    if (!cmqGetMarkedActor(&h)) return 0;
    // Parameters 0 and 1 are the latches for the two carrier lines; clearing them here gives a new
    // run both chances again.
    for (u32 i = 0; i < 4; ++i) cmtTaskSetParam(t, i, 0);
    cmtTaskSetParam(t, 2, h);
    cmtTaskSetNext(t, cmtCarrierRun, &kTag);
    return 1;
}

int cmtCarrierRun(CommentaryTask* t) {
    u8 h = 0;
    if (!cmqGetMarkedActor(&h) || cmtGetSituation(10) || cmtGetSituation(11) || !cmqIsPlayRunning()) {
        cmtTaskSetNext(t, cmtCarrierWait, &kTag);
        return 0;
    }
    f32 x = 0, z = 0;
    cmtActorXZ(h, &x, &z);
    const u8 m = cmqQueryActor(h);
    f32 mx = 0, mz = 0;
    cmtActorXZ(m, &mx, &mz);
    // The marker's coordinates follow his own side's direction, so the signs are flipped to
    // compare them with the carrier's. A marker at -3000 becomes 3000, and the carrier counts as
    // past him beyond 3384.
    mx = -mx;
    mz = -mz;
    const f32 line = cmqScaleBySide(h, 1, cmqGetSideLineActorX(m));
    const bool facing = cmtOutside(cmtPostAngle(1, x, z), 8192, 0xe000) != 0;
    if (!cmtTaskGetParam(t, 0) && x > mx + 384.0f && x > line && std::fabs(z - mz) < 1024.0f && facing) {
        if (CommentaryTask* n = cmtTaskCreate(0x80000061, cmtSayPastMarker, t->priority, &kTag)) cmtTaskSetParam(n, 0, h);
        cmtTaskSetParam(t, 0, 1);
        return 1;
    }
    // The other half of the split: the carrier is still short of his marker but more than 512
    // beyond the line. The latches are separate, so one run can bring both lines, in different
    // frames.
    if (!cmtTaskGetParam(t, 1) && x < mx && x > line + 512.0f && x > 6681.0f && facing) {
        if (CommentaryTask* n = cmtTaskCreate(0x80000060, cmtSayRunAtGoal, t->priority, &kTag)) cmtTaskSetParam(n, 0, h);
        cmtTaskSetParam(t, 1, 1);
        return 1;
    }
    return 0;
}

namespace {

int sayCarrier(CommentaryTask* t, u32 event) {
    cmtSayEvent0(cmtLanguageIs(1, {5}) && cmtBusyFor(24000));
    u32 word = 0;
    ConditionBitset set;
    // The bitset uses the local word as its storage, so it must not outlive this call.
    cmtBitsetInit(&set, 1, &word);
    cmtBitsetSetTeamOf(&set, u32(cmtTaskGetParam(t, 0)));
    cmtSay(event, &set, 1);
    cmtTaskEnd(t);
    return 1;
}

}  // namespace

int cmtSayRunAtGoal(CommentaryTask* t) { return sayCarrier(t, 23); }
int cmtSayPastMarker(CommentaryTask* t) { return sayCarrier(t, 24); }

int cmtBoxEntryWait(CommentaryTask* t) {
    u8 h = 0;
    if (!carrierInArea(&h)) return 0;
    const s32 since = cmtTaskGetParam(t, 3);
    // Parameter 3 holds the time the area was last left. A return within cmtFrames(5) gets no
    // line, yet the state still changes. The subtraction is done in 64 bits so that it cannot
    // overflow.
    if (s64(now(pressZone(t))) - since >= cmtFrames(5)) spawn(0x80000069, cmtSayBoxEntry, t->priority, t);
    cmtTaskSetNext(t, cmtBoxEntryWatch, &kTag);
    return 0;
}

int cmtBoxEntryWatch(CommentaryTask* t) {
    u8 h = 0;
    f32 b[3] = {};
    cmqGetBallPos(b);
    // Going back requires the carrier and the ball to be out of the area and the line task to be
    // gone; the leaving time is stamped at that moment.
    if (carrierInArea(&h) || inGoalArea(b[0], b[2]) || cmtTaskExists(0x80000069)) return 0;
    cmtTaskSetParam(t, 3, now(pressZone(t)));
    cmtTaskSetNext(t, cmtBoxEntryWait, &kTag);
    return 0;
}

int cmtSayBoxEntry(CommentaryTask* t) {
    CmtLine s(1, 255);
    s.bit(0, true);
    return s.sayAndEnd(26, t);
}

int cmtPressureWait(CommentaryTask* t) {
    u8 h = 0;
    if (!pressure(&h)) return 0;
    // Stops at 2, because parameter 3 must keep the last pressure time for the test below.
    for (u32 i = 0; i < 3; ++i) cmtTaskSetParam(t, i, 0);
    const s32 last = cmtTaskGetParam(t, 3), n = now(pressZone(t));
    if (last == kNoPressure || s64(n) - last >= cmtFrames(5)) spawn(0x80000016, cmtSayPressure, t->priority, t);
    CommentaryEventLog* log = pressLog(t);
    cmtActorXZ(log->events[0][4], &log->pressureX, &log->pressureZ);
    // Stamped whether or not a line was spawned, so short spells push the limit forward: starts at
    // 0, 4 and 8, in the units cmtFrames takes, bring a line for the first alone.
    cmtTaskSetParam(t, 3, n);
    cmtStartFollow34(log);
    cmtTaskSetNext(t, cmtPressureWatch, &kTag);
    return 1;
}

int cmtPressureWatch(CommentaryTask* t) {
    u8 h = 0;
    if (!pressure(&h)) {
        cmtTaskSetNext(t, cmtPressureWait, &kTag);
        return 1;
    }
    CommentaryEventLog* log = pressLog(t);
    f32 x = 0, z = 0;
    cmtActorXZ(h, &x, &z);
    // The anchor is kept in the event log. Moving 2048 or more on either axis resets the count and
    // makes the new place the anchor, so slow drift is measured from the last anchor, not from the
    // previous frame.
    const bool standing = std::fabs(log->pressureX - x) < 2048.0f && std::fabs(log->pressureZ - z) < 2048.0f;
    if (standing) {
        cmtTaskSetParam(t, 0, cmtTaskGetParam(t, 0) + 1);
    } else {
        cmtTaskSetParam(t, 0, 0);
        log->pressureX = x;
        log->pressureZ = z;
    }
    // Without a state value the held count starts over, while the standing count is kept.
    if (!cmqGetActorStateValue(h)) {
        cmtTaskSetParam(t, 2, 0);
        return 0;
    }
    const s32 held = cmtTaskGetParam(t, 2) + 1;
    cmtTaskSetParam(t, 2, held);
    const s32 p = cmtFrames(cmtInAttackBox(x, z) ? 2.0f : 4.0f);
    const s32 stand = cmtTaskGetParam(t, 0), six = cmtFrames(6);
    // The positive checks guard the modulo against zero. standing is needed as well, since a count
    // just reset to 0 would also divide evenly. If cmtFrames(6) were 360, the line would come at
    // 360, 720 and so on.
    if (((standing && six > 0 && stand % six == 0) || (p > 0 && held % p == 0)) && cmqIsPlayRunning()) {
        // Hands the standing count to the line, which compares it with cmtFrames(6) for bit 7.
        if (CommentaryTask* n = spawn(0x80000016, cmtSayPressure, t->priority, t)) cmtTaskSetParam(n, 0, stand);
    }
    return 0;
}

// Writes the number of team-mates in the attacking box, leaving out the actor himself, and also
// picks one at random for the context's featuredSlot, or 255 when there are none. The random call
// is thus not reached with an empty range.
int cmtCountBoxAttackers(u32* count, u32 a) {
    u8 found[11] = {};
    u32 n = 0, k = 0;
    const u8 first = cmqGetLinkedActorB(a);
    for (u32 i = 0; i < 11; ++i) {
        const u32 b = first + i;
        if (b == a) continue;
        f32 x = 0, z = 0;
        cmtActorXZ(b, &x, &z);
        if (cmtInAttackBox(x, z)) found[n++] = u8(b);
    }
    const u8 other = cmqQueryActor(a);
    for (u32 i = 0; i < 11; ++i) {
        f32 x = 0, z = 0;
        cmtActorXZ(other + i, &x, &z);
        if (cmtInOwnBox(x, z)) k++;
    }
    *count = n;
    cmtGetContext()->featuredSlot = n ? found[cmtRandBelow(n)] : 255;
    // The signed cast lets zero defenders become -1 and be clamped to 0 instead of wrapping. Three
    // attackers against three defenders give 3 > 2 and return 1; none against none returns 0.
    return s32(n) > std::max(s32(k) - 1, 0) ? 1 : 0;
}

int cmtSayPressure(CommentaryTask* t) {
    // In situation 11 nothing is said, but the task still ends.
    if (!cmtGetSituation(11)) {
        const ZoneStats* zs = pressZone(t);
        const CommentaryMatchInfo* info = slot(t, 1, cmiGet());
        const LeadTracker* lead = slot(t, 2, cmtLeadTracker());
        const u8 a = cmqGetTouchRecord(0), team = cmqGetActorTeam(a);
        const u8 other = team < 2 ? u8(team ^ 1) : 255;
        const s32 n = team < 2 ? cmtLeadNextAggCode(lead, team) : 0;
        const s32 g = team < 2 ? cmtLeadAggCode(lead, team) : 0;
        f32 x = 0, z = 0;
        cmtActorXZ(a, &x, &z);
        u32 j = 0;
        // Must run before j is read below, and before the line is said so that featuredSlot
        // belongs to this moment.
        const int c = cmtCountBoxAttackers(&j, a);
        const s64 since = team < 2 ? s64(now(zs)) - cmtMarkTime(zs, 4, team) : 0;
        const bool cd = cmqGetCountdown() == 0, p1 = cmqGetPeriod() == 1;
        const bool wing = cmtOnWing(x, z) != 0, box = cmtInAttackBox(x, z) != 0;
        const bool both = cmtLeadBothGoalless(lead) != 0;
        CmtLine s(32, team);
        s.bit(2, cmiActorIsSpotlightSide(info, a) != 0);
        s.bit(5, cmiActorIsSpotlightOpponent(info, a) != 0);
        s.bit(6, since < cmtFrames(7));
        s.bit(7, cmtTaskGetParam(t, 0) >= cmtFrames(6) && f32(cmqGetActorMetric(a)) < 4194304.0f);
        s.bit(8, !box && cmqGetActorAbility14Above40(a) > 90);
        s.bit(10, cd && p1 && (n == 15 || n == 16) && info->kind != 11);
        s.bit(12, info->koRound == 5 || (team < 2 && (info->objective[team] == 1 || info->objective[team] == 2)));
        s.bit(13, both);
        s.bit(14, team == lead->aggCandidate);
        s.bit(29, other == lead->aggCandidate);
        s.bit(15, n == 13 && !both);
        s.bit(16, g > 13 && !both);
        s.bit(17, g < 13 && p1 && cd);
        s.bit(18, wing);
        s.bit(28, !box && wing);
        s.bit(19, z > 0);
        s.bit(20, z < 0);
        s.bit(27, j == 0);
        // One to five players set bit 21 to 25, so three set bit 23. None sets bit 27 instead, and
        // more than five set neither.
        if (j >= 1 && j <= 5) s.bit(s32(20 + j), true);
        s.bit(26, (j & u32(c)) != 0);
        s.say(25);
    }
    cmtTaskEnd(t);
    return 1;
}
