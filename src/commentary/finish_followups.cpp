// The finishing follow-ups: short tasks started when an attack reaches the
// final third. Each waits for the next logged event, looks at the finishing
// action and says one line or ends silently, then holds back the other
// attack lines for a few passes so that one attack gets one line.
#include "commentary/engine.h"
#include "commentary/kick_fields.h"
#include "commentary/line_set.h"
#include "commentary/lines_followups.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"

#include <cmath>

namespace {

// Its address, not its value, is passed to cmtTaskCreate, so it needs storage that outlives the
// tasks.
const u32 kTag = 0x464f4c4c;
// kCentre splits the pitch by z: a player at z 2000 is central, one at z -3000 is not. kForward is
// added to x so that task 34 tests a point a little ahead of the player.
constexpr f32 kCentre = 2344.0f, kForward = 768.0f;
constexpr u32 kPlayStartMark = 0x8000000b, kPairMark = 0x80000002;
constexpr u32 kKickC = 0x8000000c, kKickD = 0x8000000d, kKickF = 0x8000000f, kKickH = 0x80000011,
              kKickI = 0x80000012;

// Carries task 37's result to task 36: it is set when event 42 is said, and task 36 then ends
// silently instead of adding a second line. Task 37 clears it before each new attempt.
u8 gWideLineSaid = 0;

CommentaryEventLog* logOf(const CommentaryTask* t) { return static_cast<CommentaryEventLog*>(t->data[0]); }

bool language5() { return cmtLanguageIs(1, {5, 19}) != 0; }

// cmtFoulWait holds situation 11 on during a foul stoppage, so a foul ends these tasks too.
// Situation 9 counts only when the caller asks for it, which cmtFollow33 does not.
bool stopped(bool withGoalFlag) {
    return cmtGetSituation(3) || cmtGetSituation(11) || (withGoalFlag && cmtGetSituation(9)) || !cmqIsPlayRunning();
}

bool finishing(const u8* e) { return kick::type(e) == 4 || kick::type(e) == 5; }

void block(std::initializer_list<u32> ids, s32 passes) {
    for (u32 id : ids) cmtTaskBlockId(id, passes);
}

// Returns null when no task could be created, so a caller that goes on to write into the task must
// check. The log goes into slot 0, where logOf reads it back.
CommentaryTask* start(u32 id, CmtTaskFn fn, CommentaryEventLog* log) {
    CommentaryTask* t = cmtTaskCreate(id, fn, 4, &kTag);
    if (!t) return nullptr;
    cmtTaskSetData(t, log, 0);
    cmtTaskDelay(t, 2);
    return t;
}

// A set of the finishing actor's team.
template <s32 N>
struct TeamSet : CmtSet<N> {
    explicit TeamSet(u32 actor) { cmtBitsetSetTeamOf(&this->set, actor); }
};

int end(CommentaryTask* t) {
    cmtTaskEnd(t);
    return 1;
}

// Tasks 36 and 37: a stop ends them and forgets the wide line; without a new
// finishing event they wait (null) or end (the end's result in *done).
const u8* wideNewEvent(CommentaryTask* t, int* done) {
    *done = 0;
    if (stopped(true)) {
        gWideLineSaid = 0;
        *done = end(t);
        return nullptr;
    }
    const CommentaryEventLog* log = logOf(t);
    // Null with *done still 0 makes the caller return 0 and wait for another pass; the other two
    // null results carry the 1 from end().
    if (!log->isNew) return nullptr;
    if (!finishing(log->events[0])) {
        *done = end(t);
        return nullptr;
    }
    return log->events[0];
}

}  // namespace

u8 cmtWideLineSaid() { return gWideLineSaid; }

int cmtFollow37(CommentaryTask* t) {
    int done = 0;
    const u8* e = wideNewEvent(t, &done);
    if (!e) return done;
    gWideLineSaid = 0;
    const u8 a = kick::actor(e);
    const kick::Pos p = kick::pos(a);
    const f32 d = cmqScaleBySide(a, 1, cmqGetSideLineActorX(cmqQueryActor(a)));
    const f32 zp = kick::pos(cmqGetTouchRecord(1)).z;
    const bool box = cmtInAttackBox(p.x, p.z), wide = cmtOnWing(p.x, p.z);
    // The two languages differ over the box: language5 accepts it, or a player less than 2048 from
    // the scaled side line, while the others want the final third outside the box.
    const bool place = language5() ? std::fabs(d - p.x) < 2048.0f || box : cmtInAttackThird(p.x, p.z) && !box;
    TeamSet<5> s(a);
    s.bit(0, place && cmqGetActorMetric(a) > 1792 && cmtEndsWithin(12000));
    s.bit(1, std::fabs(p.z) < kCentre);
    // The product is negative only when the two z values have opposite signs, as with -3000 and
    // 3000, so the player of touch record 1 is on the other side of the pitch.
    s.bit(2, wide && zp * p.z < 0);
    s.bit(3, wide && p.z > kCentre);
    s.bit(4, wide && p.z < -kCentre);
    if (cmtSay(42, &s.set, 1) == 1) {
        gWideLineSaid = 1;
        block({kPlayStartMark, kKickI}, 3);
        cmtTaskBlockId(kKickC, 4);
    }
    return end(t);
}

int cmtFollow36(CommentaryTask* t) {
    int done = 0;
    const u8* e = wideNewEvent(t, &done);
    if (!e) return done;
    if (gWideLineSaid) return end(t);
    const u8 a = kick::actor(e);
    const kick::Pos p = kick::pos(a);
    const f32 bA = cmqGetSideLineXA(a), bB = cmqGetSideLineXB(a);
    const u16 g = cmqGetActorFacing(a);
    const MatchActor* m = mchActor(mchActorIndex(a));
    // The controller may be null, so it is tested before its motion is read.
    const bool K = cmqIsActorInState(a, 2) && m->controller && m->controller->motion == 88 &&
                   gmoAngleDiff(cmqGetActorFacing(a), cmqGetActorHeading(a, 0)) < 8193;
    TeamSet<3> s(a);
    s.bit(0, cmtOnPitch(p.x, p.z) && p.x > 6937.0f && cmtEndsWithin(12000));
    // Bits 1 and 2 exclude each other. With lines at 5000 and 7000, x 6500 is nearer the second
    // and sets bit 1; x 5500 is nearer the first and can set bit 2, if K holds or the facing is
    // more than 8192 from zero either way (57344 is 65536 - 8192).
    s.bit(1, bB - p.x < p.x - bA);
    s.bit(2, p.x - bA > 0 && bB - p.x > p.x - bA && (K || (g > 8192 && g < 57344)));
    if (cmtSay(41, &s.set, 1) == 1) block({kPlayStartMark, kKickH, kKickC, kKickI}, 3);
    return end(t);
}

int cmtFollow35(CommentaryTask* t) {
    CommentaryEventLog* log = logOf(t);
    if (stopped(true)) return end(t);
    if (!log->isNew) return 0;
    const u8 *e = log->events[0], *prev = log->events[1];
    if (!finishing(e) || kick::kickOf(prev, {4})) return end(t);
    const u8 a = kick::actor(e);
    const kick::Pos p = kick::pos(a);
    TeamSet<6> s(a);
    s.bit(0, cmtInAttackThird(p.x, p.z));
    s.bit(1, cmtInAttackBox(p.x, p.z));
    s.bit(3, std::fabs(p.z) < kCentre);
    s.bit(4, true);
    // Reads bit 1 back from the set, so it must stay below the line that fills that bit.
    s.bit(5, !s.has(1) && kick::kickOf(prev, {7, 8}));
    // The line is dropped, not postponed, when speech is already queued: the task ends either way.
    if (cmtQueuedCount() == 0) cmtSay(40, &s.set, 1);
    return end(t);
}

// Task 34 stops as soon as its finishing actor leaves the final third, even
// while it waits; every stop frees its guard.
int cmtFollow34(CommentaryTask* t) {
    CommentaryEventLog* log = logOf(t);
    const u8* e = log->events[0];
    const kick::Pos at = kick::pos(kick::actor(e));
    const f32 ahead = at.x + kForward;
    const bool inPlace = cmtInAttackThird(ahead, at.z) || cmtInAttackBox(ahead, at.z);
    if (stopped(true) || gmoMatchCondB() || (!log->isNew && !inPlace)) {
        log->follow34Guard = 0;
        return end(t);
    }
    if (!log->isNew) return 0;
    const u8 a = kick::actor(e);
    // params[0] is the actor whose event started the task; a new event by the other team ends the
    // follow-up.
    if (!cmtSameTeam(a, u32(t->params[0]))) {
        log->follow34Guard = 0;
        return end(t);
    }
    // Returns without freeing the guard, so the task lives on and tries the next new event.
    if (!cmtEntryOtherSub(e)) return 0;
    if (!cmtTaskExists(35)) cmtStartFollow35(log);
    const u16 g = kick::angle(e);
    const kick::Pos p = kick::pos(a), q = kick::pos(kick::target(e));
    TeamSet<5> s(a);
    s.bit(0, !cmtInAttackBox(q.x, q.z));
    // Bits 1 and 2 are mirror images, since 53248 is 65536 - 12288. Bit 3 takes the same 12288 to
    // each side of 32768.
    s.bit(1, p.z > 0 && g > 53248);
    s.bit(2, p.z < 0 && g < 12288);
    s.bit(3, g > 20480 && g < 45056);
    s.bit(4, cmtInAttackBox(p.x + kForward, p.z) && std::fabs(q.z) > kCentre);
    if (cmtSay(39, &s.set, 1) == 1) {
        cmtTaskKillById(kKickH);
        block({kPlayStartMark, kKickF, kKickH}, 3);
        cmtTaskBlockId(kKickD, 5);
    }
    log->follow34Guard = 0;
    return end(t);
}

int cmtFollow33(CommentaryTask* t) {
    CommentaryEventLog* log = logOf(t);
    if (stopped(false)) return end(t);
    if (!log->isNew) return 0;
    const u8 *e = log->events[0], *prev = log->events[1];
    const u8 a = kick::actor(e);
    const kick::Pos p = kick::pos(a);
    // The x ranges do not meet: 7000 passes only for language5, 8000 only for the others, and 7800
    // for neither.
    const bool P = language5() ? cmtOnPitch(p.x, p.z) && p.x > 3840.0f && p.x < 7680.0f
                               : cmtOnPitch(p.x, p.z) && p.x > 7961.0f;
    const s32 type = kick::type(e);
    TeamSet<1> s(a);
    s.bit(0, (type == 4 || type == 5 || type == 15) && kick::type(prev) == 2 && P);
    if (cmtSay(38, &s.set, 1) == 1) block({kPlayStartMark, kPairMark, kKickF, kKickH}, 3);
    return end(t);
}

int cmtStartFollow33(CommentaryEventLog* log) {
    start(33, cmtFollow33, log);
    return 1;
}

// The guard holds only while a task 34 lives: a goal's stoppage ends the task
// before its stop could free the guard.
int cmtStartFollow34(CommentaryEventLog* log) {
    if (log->follow34Guard && cmtTaskExists(34)) return 0;
    CommentaryTask* t = start(34, cmtFollow34, log);
    // The guard is taken only once the task exists; otherwise nothing would be there to free it.
    if (!t) return 0;
    log->follow34Guard = 1;
    t->params[0] = kick::actor(log->events[0]);
    return 1;
}

int cmtStartFollow35(CommentaryEventLog* log) {
    if (!cmtTaskExists(35)) start(35, cmtFollow35, log);
    return 1;
}

int cmtStartFollow36(CommentaryEventLog* log) {
    start(36, cmtFollow36, log);
    return 1;
}

int cmtStartFollow37(CommentaryEventLog* log) {
    start(37, cmtFollow37, log);
    return 1;
}
