// The summary rotation: one task visits the 26 summary rows in turn, one
// every 30 passes, and a row whose line was said is switched off unless it
// may repeat. The formation-change callback keeps what a change looked like.
#include "commentary/summary_record.h"

#include "commentary/engine.h"
#include "commentary/entry_fields.h"
#include "commentary/foul_watch.h"
#include "commentary/goal.h"
#include "commentary/lifecycle.h"
#include "commentary/line_set.h"
#include "commentary/match_info.h"
#include "commentary/context.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/time_marks.h"
#include "console/codemap.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <cmath>
#include <cstring>

namespace {

const u32 kTag = 0x53554d52;
constexpr u32 kKeeperWatchTask = 61;
constexpr f32 kQuietX = 5386.0f, kQuietActorX = 2693.0f, kQuietRunX = 3072.0f;

SummaryRotation R{26, {0, 0}, {0, 0}};
FormationChangeMemo M{};

// memset works by bytes, so a cleared code is not equal to kNoThird itself when read as an s32.
void clearThirds() { std::memset(M.thirds, kNoThird, sizeof M.thirds); }

f32 actorX(u32 actor) {
    f32 x = 0;
    cmqGetActorPitchX(&x, actor);
    return x;
}

u32 third(u32 side) { return cmtSummaryThird(side); }
s16 stat6(u32 side) { return cmtSummaryStat6(side); }

}  // namespace

SummaryRotation* cmtSummaryRotation() { return &R; }

s16 cmtSummaryStat6(u32 side) {
    s16 v = 0;
    cmqGetTeamStat6(&v, side);
    return v;
}

u32 cmtSummaryThird(u32 side) {
    u32 v = 0;
    cmqGetZoneThirdLeader(&v, side);
    return v;
}
FormationChangeMemo* cmtFormationMemo() { return &M; }

void cmtSummaryShares(u32 a, u32 b) {
    R.shares[0] = s32(a);
    R.shares[1] = s32(b);
}

void cmtSummaryShareMark(u32 a, u32 b) {
    R.shareMark[0] = s32(a);
    R.shareMark[1] = s32(b);
}

// The full reset starts the rotation over with every row on; the soft one at
// the end of a presentation only forgets the pending change.
void cmtSummaryReset(int how) {
    // Both resets drop the pending change; other values do nothing at all.
    if (how != 1 && how != 2) return;
    cmtTimeMarkUnblock();
    M.pending = 0;
    M.side = 255;
    clearThirds();
    if (how != 1) return;
    R = SummaryRotation{};
    // The line above leaves the count at 0 and clears the kept shares, so the count has to be set
    // again.
    R.rowCount = s32(kSummaryRows);
    for (u32 i = 0; i < kSummaryRows; ++i) cmtSummaryRows()[i].enabled = 1;
    // Lets the next cmtSummaryInit register the callback again.
    M.installed = 0;
    M.stat6AtChange = 0;
    M.deepCount[0] = M.deepCount[1] = 0;
    M.minute = 255;
}

// Keeps the baseline that cmtSummaryChangeFlags later compares with. Both sides' codes are taken,
// since the flags cover the opponent too. A newer change overwrites an older one, which restarts
// the wait in row22.
void cmtSummaryOnMatchEvent(u32 kind, const u8* argument) {
    if (kind != 1 || !argument) return;
    M.pending = 1;
    M.side = argument[0];
    M.minute = cmqGetMatchMinute();
    M.stat6AtChange = stat6(M.side);
    M.atChange(0) = s32(third(0));
    M.atChange(1) = s32(third(1));
}

void cmtSummaryInit(void* const*) {
    CommentaryTask* t = cmtTaskCreate(kSummaryTask, cmtSummaryStep, 10, &kTag);
    if (t) {
        // The slot order is a contract: the Row constructor casts slots 0 to 6 by number, and
        // cmtSummaryStep reads the event log from slot 5.
        void* block[8] = {&R, cmtLeadTracker(), cmtGoalRecord(), cmiGet(), cmtFoulRecord(), cmtEventLog(),
                          cmtZoneStats(), cmiGet()};
        cmtTaskLoadData(t, block);
        cmtTaskSetPeriod(t, 30);
    }
    // The handler record is a single node, so it is registered once until a full reset clears the
    // mark. This happens even if no task could be created.
    if (!M.installed) {
        gmoEvHandlerSet(&M.handlerRecord, codemap::resident(&cmtSummaryOnMatchEvent));
        M.installed = 1;
    }
}

int cmtSummaryStep(CommentaryTask* t) {
    if (cmtTaskExists(kKeeperWatchTask)) return 0;
    const s32 count = R.rowCount > 0 && R.rowCount <= s32(kSummaryRows) ? R.rowCount : s32(kSummaryRows);
    const s32 row = t->params[0] >= 0 && t->params[0] < count ? t->params[0] : 0;
    // The cursor moves on before the row is tested, so a row that is off or refused still uses up
    // its visit. A full round takes 26 x 30 = 780 passes.
    t->params[0] = (row + 1) % count;
    SummaryRow& r = cmtSummaryRows()[row];
    f32 x = 0;
    cmqGetBallX(&x);
    if (!r.enabled || !r.condition(static_cast<const CommentaryEventLog*>(t->data[5]), x)) return 0;
    // Row0 and row1 read the minute from this slot, so it must be stored before the handler runs.
    t->params[1] = cmqGetMatchMinute();
    if (r.handler(t) && !r.repeatable) r.enabled = 0;
    return 1;
}

// With restart byte 2 only the run vector counts, and neither log nor ball is looked at. With 0
// the ball must lie within the limit and so must the actor of the newest entry, under half that
// limit for words 4 and 5. Other restart values, and an actor of 255 in a word 1 entry, refuse.
int cmtSummaryQuietMidfield(const CommentaryEventLog* log, f32 ballX) {
    const u8 restart = gwbGet()->run.restartByte;
    if (restart == 2) {
        f32 p[3] = {0, 0, 0};
        cmqGetRunVector(p);
        return std::fabs(p[0]) < kQuietRunX;
    }
    if (restart != 0 || !log || !(std::fabs(ballX) < kQuietX)) return 0;
    const u8* e = log->events[0];
    switch (cmtEntryWord(e, 0)) {
    case 1: {
        const u8 target = e[32];
        return target != 255 && std::fabs(actorX(target)) < kQuietX;
    }
    case 4: case 5: return std::fabs(actorX(e[4])) < kQuietActorX;
    default: return 0;
    }
}

// Without set-up data this is 0, and thresholds of twice its value become 0 as well.
s32 cmtSummarySetupT() { return mstSetup() ? mstSetup()->commentaryOption : 0; }

int cmtSummaryBallInBand(const CommentaryEventLog*, f32 ballX) { return std::fabs(ballX) <= kQuietX; }

// Settled play: ten minutes into a half, five into a period of extra time.
int cmtSummaryGate() {
    const u32 m = cmqGetMatchMinute();
    // Minute 54 gives 9 and fails, 55 gives 10 and passes; in extra time 94 gives 4 and fails, 95
    // gives 5 and passes.
    return cmqGetPeriod() < 2 ? m % 45 >= 10 : m % 15 >= 5;
}

// The result comes through out; the return value is always 0. The two top bits name the group and
// the low bits 1, 2 and 4 are shared by both, so a low bit alone does not tell its group.
// Statistic 3 to 5 with the own code going 6 to 5 gives 0x80000005. A falling statistic raises
// nothing.
int cmtSummaryChangeFlags(u32* out, u32 side) {
    *out = 0;
    const s16 now = stat6(side);
    M.now(0) = s32(third(0));
    M.now(1) = s32(third(1));
    const u32 s = side & 1, o = s ^ 1;
    if (M.stat6AtChange < now) *out |= 0x80000001u;
    if (M.now(s) > M.atChange(s)) *out |= 0x80000002u;
    if (M.now(s) < M.atChange(s)) *out |= 0x80000004u;
    if (M.now(o) > M.atChange(o)) *out |= 0x40000002u;
    if (M.now(o) < M.atChange(o)) *out |= 0x40000004u;
    if (M.stat6AtChange == now) *out |= 0x40000001u;
    return 0;
}

int cmtSummaryIntro(u32 side, u32 minute, s32 S, const s16 goals[2]) {
    (void)side;
    const u32 period = cmqGetPeriod(), m = minute % 45;
    CmtSet<40> s;
    s.bit(7, period == 0);
    s.bit(8, period == 0 && m == 0);
    s.bit(9, period == 0 && m == 1);
    s.bit(10, period == 0 && m == 2);
    s.bit(11, period == 1);
    s.bit(12, period == 1 && m == 0);
    s.bit(13, period == 1 && m == 1);
    s.bit(14, period == 1 && m == 2);
    s.bit(15, period == 2);
    s.bit(16, period == 2 && m == 1);
    s.bit(17, period == 2 && m == 2);
    s.bit(18, period == 3);
    s.bit(19, period == 3 && m == 1);
    s.bit(20, period == 3 && m == 2);
    bool any = false;
    for (u32 i = 0; i < 7; ++i) {
        // One bit for each five-minute mark from 10 to 40: minute 65 gives m = 20, so bit 24 goes
        // on, and bit 21 with it.
        s.bit(s32(22 + i), m == 10 + 5 * i);
        any = any || m == 10 + 5 * i;
    }
    s.bit(21, any);
    s.bit(29, goals[0] <= 10 && goals[1] <= 10);
    s.bit(30, S > 13);
    s.bit(31, S == 16);
    s.bit(32, S == 17);
    s.bit(33, S == 18);
    s.bit(34, S < 13);
    s.bit(35, S == 10);
    s.bit(36, S == 9);
    s.bit(37, S == 8);
    const bool none = goals[0] == 0 && goals[1] == 0 && minute > 10;
    s.bit(38, none);
    s.bit(39, none);
    return cmtSay(104, &s.set, 1);
}

// Row23 creates this task and leaves the side in its first parameter. It ends after one try,
// whether or not the line was accepted.
int cmtSummaryDeepLine(CommentaryTask* t) {
    cmtGetContext()->subjectSide = t->params[0];
    CmtSet<1> s;
    cmtSay(159, &s.set, 1);
    cmtTaskEnd(t);
    return 1;
}
