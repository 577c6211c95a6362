// The course of play in a networked match: the host's phase, period, clock
// and restart travel in the state packet's spare bytes, and a follower's
// stoppages, restarts and period ends come when the host's do, never from
// its own referee or clock.
#include "net/match_sync.h"

#include "console/log.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "net/adhoc_game.h"
#include "overlays/game/game.h"
#include "overlays/game/game_blocks.h"
#include "overlays/netlib/netlib_match.h"
#include "runtime/game_work.h"

#include <algorithm>
#include <cstring>

namespace {

NsyCourse gCourse{};

constexpr int kCourseAt = 64;   // +64 u16 steps left, +66 phase and period, +67 restart
constexpr u8 kCoursePresent = 0x80;
constexpr u8 kPeriodOverBit = 0x40;
constexpr int kPlay = 4, kRestart = 3;

bool following() { return nloMatchRole() == 2 && gmoEngineResident(); }

}  // namespace

void nsyWriteCourse(u8* p) {
    if (!p || !gmoEngineResident()) return;
    const GmoEngine* e = gmoEngine("nsyWriteCourse");
    const MatchRunState* r = mchRun();
    if (!e || !r) return;
    const int phase = std::clamp(gmoFlowGet(0), 0, 7);
    const u16 left = u16(std::min<u32>(r->periodStepsLeft, 0xFFFF));
    std::memcpy(p + kCourseAt, &left, 2);
    // Between a period's end and the next period's start the clock is stopped for good.
    const bool over = e->matchOverLogged || (phase == kPlay && !e->clockStarted);
    p[kCourseAt + 2] = u8(phase | std::min<u8>(r->period, 7) << 3 | (over ? kPeriodOverBit : 0));
    p[kCourseAt + 3] = u8((e->restartKind & 7) | (e->restartTeam & 1) << 3 | kCoursePresent);
}

int nsyTakeCourse(const u8* p, int size) {
    if (!p || size < kNsyState1Size || !(p[kCourseAt + 3] & kCoursePresent)) return 0;
    u32 sequence;
    std::memcpy(&sequence, p + 4, 4);
    // A late packet would take the course back.
    if (gCourse.known && s32(sequence - gCourse.sequence) <= 0) return 0;
    const u8 a = p[kCourseAt + 2], b = p[kCourseAt + 3];
    const u8 phase = a & 7, period = (a >> 3) & 7, kind = b & 7;
    if (phase > kPlay || period > 4 || kind > GMO_RESTART_FREE_KICK) {
        logf("net: course of state %u refused: phase %u period %u restart %u", sequence, phase, period, kind);
        return 0;
    }
    u16 left;
    std::memcpy(&left, p + kCourseAt, 2);
    gCourse = {true, sequence, phase, period, u8((a & kPeriodOverBit) != 0), kind, u8((b >> 3) & 1), left};
    return 1;
}

const NsyCourse* nsyCourse() { return &gCourse; }
void nsyCourseClear() { gCourse = NsyCourse{}; }

void nsyFollowCourse() {
    if (!following() || !gCourse.known) return;
    GmoEngine* e = gmoEngine("nsyFollowCourse");
    MatchRunState* r = mchRun();
    if (!e || gmoFlowGet(0) != kPlay || !e->clockStarted) return;
    if (gCourse.period > r->period || (gCourse.period == r->period && gCourse.periodOver)) {
        // The host's period is over: so is this one, whatever its own clock says.
        if (r->countdownActive || e->clockHeld) logf("net: the host's period %u is over", u32(r->period));
        r->countdownActive = 0;
        e->clockHeld = 0;
        return;
    }
    // The host stopped play for a restart: this match stops too. A goal's
    // kick-off comes from the host's goal event instead.
    if (gCourse.period != r->period || gCourse.phase != kRestart || gmoGoalSceneActive() || e->kickoffHeld) return;
    const BallState* ball = balGet();
    e->restartKind = gCourse.restartKind;
    e->restartTeam = gCourse.restartTeam;
    e->restartX = ball ? ball->x : 0.0f;
    e->restartZ = ball ? ball->z : 0.0f;
    e->runOn.steps = 0;
    gmoFlowSet(0, kRestart);
    gmoFlowSet(1, 0);
    logf("net: the host's restart %u for team %u at state %u", u32(gCourse.restartKind), u32(gCourse.restartTeam),
         gCourse.sequence);
}

int nsyCourseHoldsKick() {
    if (!following()) return 0;
    // Until the host's packets say its play runs in this period, the kick waits.
    return gCourse.known && gCourse.phase == kPlay && gCourse.period == mchRun()->period ? 0 : 1;
}

int nsyCourseClock() {
    if (nloMatchRole() != 2) return 0;
    MatchRunState* r = mchRun();
    if (gCourse.known && gCourse.period == r->period) r->periodStepsLeft = gCourse.stepsLeft;
    r->regularTimeOver = r->periodStepsLeft == 0 ? 1 : 0;
    // The period ends when the host's does, not when added time here runs out.
    if (r->addedSteps <= 0) r->addedSteps = 1;
    return 1;
}

int nsyHoldsMatchEnd() {
    // The host's notice comes before its silence; a lost link ends the match anyway.
    return nloMatchRole() == 2 && !nloPeerEnded(1) && !adhMatchLinkLost() ? 1 : 0;
}

int nsyHoldsBreak(int final) {
    if (nloMatchRole() != 2 || adhMatchLinkLost()) return 0;
    if (final) return nsyHoldsMatchEnd();
    return gCourse.known && gCourse.period > mchRun()->period ? 0 : 1;
}
