/*
 * Follows attempts at goal in the commentary's event log and queues the spoken lines about them. A
 * watch task recognises an attempt, stores its facts in one shared record and turns itself into an
 * aftermath task; that one waits for the next event or a stop, queues the outcome line and turns
 * back into the watch. Each line task translates the facts into numbered condition bits and gives
 * them to cmtSay. The record and the copy of the last attempt outlive the log entry, so later
 * tasks read them, and the next attempt overwrites them.
 */
#include "commentary/attempts.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/entry_fields.h"
#include "commentary/lines_entries.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "commentary/watchers_entries.h"
#include "match/match_actors.h"
#include "players/match_rate.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const u32 kTag = 108;

CmtAttemptRecord R{};
// A full copy of the attempt's entry. The outcome and tally lines run after the log may have moved
// on, when its newest entry can be a different event.
u8 gLastAttempt[kEventEntrySize] = {};
// 255 stands for no actor.
u8 gLastActor = 255;
u8 gHandlerA = 0;
u8 gHandlerB = 0;

s32 word(const u8* e, u32 at) { return cmtEntryWord(e, at); }
f32 real(const u8* e, u32 at) { return cmtEntryReal(e, at); }
u16 half(const u8* e, u32 at) { return cmtEntryHalf(e, at); }
u32 type(const u8* e) { return u32(word(e, 0)); }
u8 actor(const u8* e) { return e[4]; }
u8 flagBit(const u8* e) { return e[6] & 1; }

// Newest time first: the old newest becomes the previous.
void push(s32 pair[2], s32 now) {
    // The old value must move before it is overwritten: {50, 20} with 90 becomes {90, 50}.
    pair[1] = pair[0];
    pair[0] = now;
}

// The casts here and below are unchecked and rest on the slot order that cmtAttemptWatchStart
// loads. follow() copies the slots, so the tasks it starts can use the same accessors.
CommentaryEventLog* logOf(const CommentaryTask* t) { return static_cast<CommentaryEventLog*>(t->data[1]); }
ZoneStats* zoneOf(const CommentaryTask* t) { return static_cast<ZoneStats*>(t->data[2]); }
LeadTracker* leadOf(const CommentaryTask* t) { return static_cast<LeadTracker*>(t->data[3]); }
CommentaryMatchInfo* infoOf(const CommentaryTask* t) { return static_cast<CommentaryMatchInfo*>(t->data[4]); }

// Without zone statistics every time reads as 0.
s32 now(const CommentaryTask* t) { return zoneOf(t) ? s32(cmtActiveFrames(zoneOf(t))) : 0; }

// Team-indexed arrays take only teams 0 and 1.
bool isTeam(u32 t) { return t < 2; }

int stopped() { return cmtGetSituation(6) || cmtGetSituation(5); }

// The new task inherits the data slots of `from`. The result can be null, so callers test it
// before setting a delay or a parameter.
CommentaryTask* follow(u32 id, CmtTaskFn fn, s32 priority, const CommentaryTask* from) {
    CommentaryTask* n = cmtTaskCreate(id, fn, priority, &kTag);
    if (n) cmtTaskCopyData(n, from);
    return n;
}

int language() { return cmtGetContext()->language; }

// Scaling by the actor's side lets one set of pitch limits serve both teams.
f32 sideX(u32 a, f32 x) { return cmqScaleBySide(a, 1, x); }

// The limits themselves are outside: 8192, 16384, 49152 and 57344 all give false.
bool angleDiagonal(u16 a) { return (a >= 8193 && a <= 16383) || (a >= 49153 && a <= 57343); }

// Missing match information, or a team other than 0 or 1, answers 0 before the side is looked up.
// The opponent test below does the same.
int spotlightActorSide(const CommentaryMatchInfo* info, u32 a) {
    const u8 team = cmqGetActorTeam(a);
    return info && isTeam(team) && cmiIsSpotlightSide(info, team);
}
int spotlightActorOpponent(const CommentaryMatchInfo* info, u32 a) {
    const u8 team = cmqGetActorTeam(a);
    return info && isTeam(team) && cmiIsSpotlightOpponent(info, team);
}

}  // namespace

CmtAttemptRecord* cmtAttemptRecord() { return &R; }
const u8* cmtLastAttempt() { return gLastAttempt; }
u8 cmtLastAttemptActor() { return gLastActor; }
u8 cmtHandlerFlagA() { return gHandlerA; }
u8 cmtHandlerFlagB() { return gHandlerB; }
void cmtClearHandlerFlagA() { gHandlerA = 0; }
void cmtSetEventFlagA(u8 v) { cmtGetContext()->eventFlagA = v; }
u8 cmtEventFlagA() { return cmtGetContext()->eventFlagA; }

// The levels are nested: 1 does everything, 2 leaves out the first block, and 4 clears only the
// handler flags, attemptTimeA and outcomeTime. Other values do nothing. Fields such as crossCount
// and missBounds are touched by level 1 alone.
void cmtAttemptReset(int how) {
    if (how == 1) {
        // Zero is a valid team and a valid time, so the blocks below must still put in 255 and
        // kNoMark.
        std::memset(&R, 0, sizeof R);
        // Entries 0 and 1 bound the sideways distance, 2 and 3 the height, the larger bound first;
        // cmtAttemptPlacement depends on this order.
        static const f32 kLang5[4] = {3011, 1731, 1160, 904};
        static const f32 kOther[4] = {2243, 1091, 1928, 776};
        std::memcpy(R.missBounds, language() == 5 ? kLang5 : kOther, sizeof R.missBounds);
    }
    if (how == 1 || how == 2) {
        R.shooter = R.team = R.prevTeam = 255;
        gLastActor = 255;
        R.deliveryKind = 0;
        for (auto& p : R.attemptTimeB) p[0] = p[1] = kNoMark;
        std::memset(gLastAttempt, 0, sizeof gLastAttempt);
    }
    if (how == 1 || how == 2 || how == 4) {
        gHandlerA = gHandlerB = 0;
        for (auto& p : R.attemptTimeA) p[0] = p[1] = kNoMark;
        for (auto& p : R.outcomeTime) p[0] = p[1] = kNoMark;
    }
}

void cmtAttemptWatchStart(void* const* block) {
    // The lifecycle's block: match information, event log, lead tracker, zone statistics.
    CommentaryTask* t = cmtTaskCreate(9, cmtAttemptWatch, 6, &kTag);
    if (!t) return;
    // The order differs from the block's: record, log, zone statistics, lead tracker, match
    // information. The accessors at the top of the file expect exactly this.
    void* slots[8] = {&R, block[1], block[3], block[2], block[0], nullptr, nullptr, nullptr};
    cmtTaskLoadData(t, slots);
}

// Type 3 counts at once. Type 6 needs an actor far forward and central, one of two detail codes,
// and a predicted ball path that reaches the goal area. Type 10 is judged through the opposing
// lead actor, who must be in his own box while the ball is going in. Other types do not count.
int cmtIsAttempt(const u8* e) {
    switch (type(e)) {
    case 3: return 1;
    case 6: {
        // Actor 255 falls back to actor 1, and the others are reduced to 0..22, so a position can
        // be looked up in each case.
        const u32 a = actor(e) == 255 ? 1 : actor(e) % 23;
        f32 x = 0, z = 0;
        cmqGetActorPitchXZ(&x, &z, a);
        if (!(sideX(a, x) > 12057.0f) || !(std::fabs(z) < 2344.0f)) return 0;
        if (e[5] != 11 && e[5] != 16) return 0;
        const s32 n = evsFramesFor60Hz(224);
        if (n <= 0) return 0;
        const BallState* b = balGet();
        // The look-ahead is cut to the length of the prediction arrays.
        const s32 end = n < kPredFrames ? n : kPredFrames;
        // Looks at every eighth predicted point. Heights are negative upwards, so y > -648 means
        // lower than 648: a point at y = -500 passes and one at -700 does not.
        for (s32 i = 0; i < end; i += 8)
            if (std::fabs(b->predX[i]) > 13465.0f && std::fabs(b->predZ[i]) < 1731.0f && b->predY[i] > -648.0f)
                return 1;
        return 0;
    }
    case 10: {
        if (!(e[34] & 0x20)) return 0;
        u8 lead = 255;
        if (!cmqGetOpposingLeadActor(&lead, actor(e))) return 0;
        f32 x = 0, z = 0;
        cmqGetActorPitchXZ(&x, &z, lead);
        return cmtInOwnBox(sideX(lead, x), cmqScaleBySide(lead, 1, z)) && cmtBallGoesIn(evsFramesFor60Hz(224), 4);
    }
    default: return 0;
    }
}

// Classes the position by distance and width: x 12000 with z 500 gives 1, and with z 3000 gives 6.
// From just above 6937 up to 8985 chance picks 3 or 4, so equal positions can differ; anything
// farther out is 4.
int cmtAttemptZone(s32* out, const u8* e) {
    f32 x = 0, z = 0;
    const u8 a = actor(e);
    cmqGetActorPitchXZ(&x, &z, a);
    x = sideX(a, x);
    z = cmqScaleBySide(a, 1, z);
    const bool central = std::fabs(z) < 2344.0f;
    if (x > 11353.0f) *out = central ? 1 : 6;
    else if (x > 8985.0f) *out = central || cmtStrictlyInside(half(e, 40), 8192, 57344) ? 2 : 6;
    else if (x > 6937.0f) *out = cmtRandBelow(2) ? 3 : 4;
    else *out = 4;
    return 1;
}

// Judges how the ball came from the event before the attempt. If that one has no actor, the
// attempt's own word at 32 decides; if it is of type 1, its byte 33 does, with the side of the
// pitch splitting 6 from 7 and 2 from 3. Code 7 on the wing with z above 0 gives 2. Whatever fits
// nowhere becomes 10.
int cmtAttemptDelivery(CmtAttemptRecord* r, const CommentaryEventLog* log) {
    const u8* e = log->events[0];
    const u8* p = log->events[1];
    const s32 w = word(e, 32);
    if (actor(p) == 255) r->deliveryKind = w == 10 ? 9 : w == 8 ? 8 : 10;
    else if (type(p) == 1) {
        const u8 a = actor(p);
        const f32 x = sideX(a, real(p, 12));
        const f32 z = cmqScaleBySide(a, 1, real(p, 20));
        switch (p[33]) {
        case 4: case 13: r->deliveryKind = 5; break;
        case 6: case 16: r->deliveryKind = z > 0 ? 6 : 7; break;
        case 7: case 8: r->deliveryKind = cmtOnWing(x, z) ? (z > 0 ? 2 : 3) : 4; break;
        case 11: case 12: r->deliveryKind = 9; break;
        default: r->deliveryKind = 10; break;
        }
    } else r->deliveryKind = 10;
    return r->deliveryKind;
}

// Sorts the run vector into a class 2..4 and a side. Side 1 is the middle, 3 and 4 are the two
// flanks, and 0 is high and wide, which language 5 does not use. With the second set of bounds, w
// = -1500 and h = 300 give side 4 and class 3, since 1500 exceeds 1091; w = 500 and h = 800 give
// side 1 and class 3, since 800 exceeds 776.
int cmtAttemptPlacement(const CmtAttemptRecord* r, s32* cls, s32* side, const CommentaryEventLog* log) {
    const u8 a = cmtGetSituation(3) ? cmqGetWorkByteD() : actor(log->events[0]);
    f32 v[3] = {};
    cmqGetRunVector(v);
    // Y is negative upwards, so the sign is turned to get a height.
    const f32 h = -v[1];
    const f32 w = cmqScaleBySide(a, 1, v[2]);
    if (std::fabs(w) < 963.0f) *side = 1;
    else if (language() == 5 || h < 648.0f) *side = w < 0 ? 4 : 3;
    else *side = 0;
    // Width is tested against both of its bounds before height is looked at, so a wide ball gets
    // its class from the width alone: w = 1500 stays class 3 even at h = 2000.
    if (std::fabs(w) > r->missBounds[0]) *cls = 4;
    else if (std::fabs(w) > r->missBounds[1]) *cls = 3;
    else if (h > r->missBounds[2]) *cls = 4;
    else if (h > r->missBounds[3]) *cls = 3;
    else *cls = 2;
    return 1;
}

// Says yes only for the listed codes and from minute 85. Minutes 85 to 89 pass as they are; from
// 90 on either venue 1 or an expired countdown is needed, so minute 92 with another venue and time
// left gives 0. First-leg kinds are refused at once.
int cmtLateDecider(s32 agg, s32 next, s32 venue, s32 kind) {
    if (cmiIsFirstLegKind(kind)) return 0;
    if (!(next == 13 || (next == 16 && agg != 15))) return 0;
    const u8 m = cmqGetMatchMinute();
    if (m < 85) return 0;
    if (m < 90 || venue == 1) return 1;
    return cmqGetCountdown() == 0;
}

int cmtAttemptWatch(CommentaryTask* t) {
    CommentaryEventLog* log = logOf(t);
    // isNew limits the work to a fresh entry; without it the same attempt would be taken again on
    // a later run.
    if (!log || !log->isNew || !cmtIsAttempt(log->events[0])) return 0;
    const u8* e = log->events[0];
    const u8* earlier = nullptr;
    // The search may find nothing and leave `earlier` null, which is why each use below tests it.
    cmtFindEarlierSubject(&earlier, e, 1);
    R.shooter = gLastActor = actor(e);
    // The old team must be kept before R.team is replaced. cmtAttemptLine compares the two to see
    // whether the same team tried again.
    R.prevTeam = R.team;
    const u8 team = R.team = cmqGetActorTeam(R.shooter);
    if (isTeam(team)) {
        // Both lists get the same time, but they are cleared differently: cmtAttemptReset(4)
        // empties A and leaves B.
        push(R.attemptTimeA[team], now(t));
        push(R.attemptTimeB[team], now(t));
        // This is the time of the team's attempt before the current one, so a team's first attempt
        // does not set the mark.
        const s32 prev = R.attemptTimeB[team][1];
        if (prev != kNoMark && prev <= cmtFrames(60)) log->attemptMark[team] = 1;
    }
    R.breakRecent = cmtFrames(3) >= cmtRunWindowCount();
    R.holdTeam = log->possessionTeam == team;
    R.ballSpeed = balGet()->speed;
    f32 x = 0, z = 0;
    cmqGetActorPitchXZ(&x, &z, R.shooter);
    // Absolute values let the comparison work at both ends of the pitch.
    R.aheadOfLine = cmqGetActorMetric(R.shooter) < 1638400 &&
                    std::fabs(cmqGetSideLineActorX(cmqQueryActor(R.shooter))) > std::fabs(real(e, 12));
    R.defenderBefore = earlier && type(earlier) == 6 && !cmtSameTeam(actor(earlier), R.shooter) &&
                       cmqGetActorLine(actor(earlier)) == 1;
    R.earlierFlag = earlier ? flagBit(earlier) : 0;
    const u8* newest = cmqPresentationHistory() + 4;
    const u8* kick = nullptr;
    // The && keeps cmtEntryKick from running on a null entry when the search reports nothing.
    gHandlerA = cmtFindEarlierSubject(&kick, newest, 2) && cmtEntryKick(kick);
    f32 sz = 0;
    cmqGetActorPitchZ(&sz, R.shooter);
    R.shooterZ = cmqScaleBySide(R.shooter, 1, sz);
    if (cmqGetActorLine(R.shooter) == 1 && isTeam(team)) log->counterB[team]++;
    u8 lead = 255;
    gHandlerB = cmqGetOpposingLeadActor(&lead, R.shooter) && cmqGetActorLine(lead) == 1;
    // Must come before deliveryMark, which reads the kind set here.
    cmtAttemptDelivery(&R, log);
    R.deliveryMark = word(e, 28) == 2 && R.deliveryKind != 10;
    cmtAttemptZone(&R.zone, e);
    std::memcpy(gLastAttempt, e, kEventEntrySize);
    // This flag in the entry suppresses only the attempt line; the record is filled and the
    // aftermath still follows.
    if (!(e[37] & 0x10)) follow(0x80000001, cmtAttemptLine, 6, t);
    // From here the task looks for no further attempt until the aftermath has switched it back.
    cmtTaskSetNext(t, cmtAttemptAftermath, &kTag);
    return 1;
}

// Stays in place until a new entry arrives or one of the two stop situations holds. Both can be
// true in the same run, and then both parts below are carried out.
int cmtAttemptAftermath(CommentaryTask* t) {
    CommentaryEventLog* log = logOf(t);
    const int f = stopped();
    if (!log || (!log->isNew && !f)) return 0;
    const u8* e = log->events[0];
    if (log->isNew && type(e) == 11 && (e[32] == 1 || e[32] == 2)) {
        if (isTeam(R.team)) push(R.outcomeTime[R.team], now(t));
        // cmtAttemptOutcomeWait ends on a new entry, so its start is held back by 1 while the
        // present entry is still marked new.
        if (CommentaryTask* w = follow(50, cmtAttemptOutcomeWait, t->priority, t)) cmtTaskDelay(w, 1);
    }
    CommentaryTask* out = follow(0x80000003, cmtAttemptOutcomeLine, 6, t);
    // In a stop the line waits 25 and also gets the placement class and side as parameters 0 and
    // 1; otherwise those two are not set here.
    if (out && f) cmtTaskDelay(out, 25);
    if (f) {
        s32 c = 0, s = 0;
        cmtAttemptPlacement(&R, &c, &s, log);
        if (out) {
            cmtTaskSetParam(out, 0, c);
            cmtTaskSetParam(out, 1, s);
        }
        if (CommentaryTask* tally = cmtTaskCreate(0x80000024, cmtAttemptTallyLine, 3, &kTag)) {
            cmtTaskDelay(tally, 3);
            cmtTaskSetParam(tally, 0, c);
            cmtTaskSetParam(tally, 1, s);
            // Parameter 3 marks a tally made for a stop. It arrives as TallyFacts.p and switches
            // on the condition bits that depend on it.
            cmtTaskSetParam(tally, 3, 1);
            cmtTaskCopyData(tally, t);
        }
    }
    cmtTaskSetNext(t, cmtAttemptWatch, &kTag);
    return 0;
}

// Waits for a stop or for the next entry and then ends; a missing log ends it as well. Only a stop
// starts a tally, and this one carries no placement class or side.
int cmtAttemptOutcomeWait(CommentaryTask* t) {
    const int f = stopped();
    const CommentaryEventLog* log = logOf(t);
    if (!f && log && !log->isNew) return 0;
    if (f)
        if (CommentaryTask* tally = follow(0x80000024, cmtAttemptTallyLine, 3, t)) cmtTaskSetParam(tally, 3, 1);
    cmtTaskEnd(t);
    return 0;
}

int cmtAttemptLine(CommentaryTask* t) {
    const CommentaryEventLog* log = logOf(t);
    const LeadTracker* lead = leadOf(t);
    const CommentaryMatchInfo* info = infoOf(t);
    const u8* e = log->events[0];
    const u8* p = log->events[1];
    const s32 w = word(e, 32);
    const u8 k = actor(e);
    const u8 team = cmqGetActorTeam(k);
    u8 user = 255;
    cmtUserSide(&user, 2, 255);
    // The watch has already pushed this attempt, so [0] is the present one and [1] the one before.
    // Both must be the same team's, with no attempt by the other team between them, and less than
    // cmtFrames(5) apart.
    const bool repeat = isTeam(team) && R.attemptTimeA[team][1] != kNoMark &&
                        R.attemptTimeA[team][0] - R.attemptTimeA[team][1] < cmtFrames(5) && R.prevTeam == R.team;
    const s32 nA = lead && isTeam(team) ? cmtLeadNextAggCode(lead, team) : 0;
    const int third = language() == 5 || cmtInAttackThird(sideX(k, real(e, 12)), cmqScaleBySide(k, 1, real(e, 20)));
    // Two words hold 64 bits, enough for the 33 in use. The array has to grow if the bit count
    // passes 64.
    u32 words[2];
    ConditionBitset set;
    cmtBitsetInit(&set, 33, words);
    cmtBitsetSetTeam(&set, team);
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(&set, b, on); };
    bit(0, cmtEndsWithin(12000));
    bit(1, w != 8 && w != 10 && third);
    bit(2, repeat);
    bit(3, repeat && e[36] && cmqQueryActor(k) == actor(p));
    // Bits 7-9 need the round name code to be two things at once: never set.
    bit(10, nA == 13);
    bit(11, lead && lead->aggCandidate == team);
    bit(12, w != 9);
    bit(14, R.deliveryMark);
    bit(15, w == 5);
    bit(16, w == 2 && cmtEntryKick(p));
    bit(17, w == 2);
    bit(18, cmtIsCodeSet(u32(w)));
    bit(19, w == 11 || w == 12);
    bit(20, w == 3);
    bit(21, flagBit(p) && word(e, 28) == 1);
    bit(22, e[5] != 16 && w != 6 && w != 13 && (R.zone == 3 || R.zone == 4));
    bit(23, w == 6 || w == 13);
    bit(24, cmtEntryDetailSet(e));
    bit(25, cmtEntryDetail3(e));
    bit(26, cmtEntryDetail2(e));
    bit(27, isTeam(team) && user == team);
    // Bits 27 and 28 exclude each other, and both stay off when there is no user side, as `user`
    // is then still 255.
    bit(28, isTeam(team) && isTeam(user) && user != team);
    bit(29, w == 2);
    bit(30, flagBit(p));
    bit(31, e[39] == 0);
    bit(32, e[39] != 0);
    (void)info;
    // Only a line that was really said blocks the four other task ids.
    if (cmtSay(16, &set, 1))
        for (u32 id : {0x80000012u, 0x8000000cu, 0x80000010u, 0x80000004u}) cmtTaskBlockId(id, 4);
    cmtTaskEnd(t);
    return 0;
}

int cmtAttemptOutcomeLine(CommentaryTask* t) {
    if (cmtInStoppage()) {
        cmtTaskEnd(t);
        return 0;
    }
    const CommentaryEventLog* log = logOf(t);
    const CommentaryMatchInfo* info = infoOf(t);
    cmtSayEvent1(language() != 5 && cmtBusyFor(24000) && !cmtGetSituation(13));
    const u8* e = log->events[0];
    // The newest entry is used if it is of type 11, else the stored attempt. The reads of r[32]
    // and r[33] can therefore meet either kind, so most tests also check the type.
    const u8* r = type(e) == 11 ? e : gLastAttempt;
    const bool o = type(r) == 11 && (r[32] == 1 || r[32] == 2);
    // `near` and `far` split `o` at a distance of 889 from the middle, so at most one of them is
    // true.
    const bool near = o && std::fabs(real(r, 20)) < 889.0f;
    const bool far = o && !near;
    const bool g = cmtBallGoesIn(45, 1);
    const int f = stopped();
    // The aftermath fills these only when play had stopped; the placement bits below need a class
    // from 2 to 4.
    const s32 c = cmtTaskGetParam(t, 0), s = cmtTaskGetParam(t, 1);
    const u8 team = R.team;
    u32 words[2];
    ConditionBitset set;
    cmtBitsetInit(&set, 35, words);
    cmtBitsetSetTeamOf(&set, R.shooter);
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(&set, b, on); };
    bit(1, cmtEndsWithin(24000));
    bit(2, type(e) == 9 && cmqGetActorLine(actor(e)) == 1);
    bit(3, r[32] == 10 && type(e) == 9);
    bit(4, !g);
    // Compares the team's two newest outcome times; kNoMark in the older one means there is
    // nothing to compare.
    bit(5, o && isTeam(team) && R.outcomeTime[team][1] != kNoMark &&
               R.outcomeTime[team][0] - R.outcomeTime[team][1] < cmtFrames(8));
    bit(6, far && !g);
    bit(7, near && !g);
    bit(8, o);
    // Bit 10 needs bits 6 and 7 together, which exclude each other: never set.
    bit(11, f && (R.deliveryKind == 2 || R.deliveryKind == 3 || R.deliveryKind == 4 || (type(r) == 3 && r[38] == 2) ||
                  cmqGetSideFlagB(actor(r))));
    bit(12, type(r) == 11 && r[32] == 6 && (r[33] & 1));
    bit(13, f);
    bit(15, c == 2 && R.ballSpeed > 30000);
    const bool sides[4] = {s == 3, s == 4, s == 1, true};
    // The class picks the row and the side picks the column, while the last column is on for any
    // side. Class 3 with side 4 turns on 27 and 29 and turns off 26 and 28; a class outside 2..4
    // touches no row.
    const s32 rows[3][4] = {{17, 18, 19, 20}, {26, 27, 28, 29}, {31, 32, 33, 34}};
    for (u32 i = 0; i < 4; ++i) {
        if (c >= 2 && c <= 4) bit(rows[c - 2][i], sides[i]);
    }
    if (c == 2) {
        bit(22, s == 3);
        bit(23, s == 4);
        bit(24, true);
    }
    (void)info;
    cmtSay(17, &set, 1);
    cmtTaskEnd(t);
    return 0;
}

namespace {

// Gathered once in cmtAttemptTallyLine and handed read-only to the bits functions below. `team`
// has been checked to be 0 or 1 by then, so indexing by it is in range. `a` points at the stored
// attempt and `w` is that entry's word at 32.
struct TallyFacts {
    const CommentaryTask* t;
    const LeadTracker* lead;
    const CommentaryMatchInfo* info;
    s16 counts[2];
    u8 team, other, k;
    s32 p, c, w;
    const u8* a;
    u8 minute;
};

// These bits are set only for a tally made for a stop. Bits 3 and 8 divide the same case by
// whether the other team's count is zero.
void bitsCount(ConditionBitset* set, const TallyFacts& f) {
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(set, b, on); };
    if (!f.p) return;
    const bool early = now(f.t) < cmtFrames(60);
    const bool both = f.lead && cmtLeadBothGoalless(f.lead);
    const s16 mine = f.counts[f.team], theirs = f.counts[f.other];
    bit(1, cmqGetPeriod() == 0);
    bit(2, early && mine == 2);
    bit(3, both && theirs == 0);
    bit(8, both && theirs != 0);
    bit(12, early && mine == 3);
    bit(15, both && f.minute >= 24 && mine + theirs == 1);
    bit(184, early);
}

void bitsP(ConditionBitset* set, const TallyFacts& f) {
    if (!f.p) return;
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(set, b, on); };
    const s32 L = f.lead ? cmtLeadScoreCode(f.lead, f.team) : 0;
    const s32 nA = f.lead ? cmtLeadNextAggCode(f.lead, f.team) : 0;
    s16 seg = 0;
    cmqCountTeamStat6InSegment(&seg, f.team, 1);
    bit(18, cmqGetPeriod() == 1);
    bit(19, seg == 1 && f.info && cmiIsSpotlightSide(f.info, f.team));
    bit(22, L == 16 && cmqGetCountdown() == 0);
    // Bit 25 reads a side code nothing writes.
    bit(25, L >= 14 && R.sideCode[f.team] == 3);
    bit(28, L == 17);
    const bool b34 = nA == 13, b35 = f.lead && f.lead->aggCandidate == f.team;
    bit(34, b34);
    bit(35, b35);
    bit(31, b34 || b35);
    const s32 F = cmqForwardOverlayF(0, 0) + 90;
    // On for the five minutes before F: with F at 90 that is 85 to 89, since 90 - 84 = 6 is
    // already too far.
    bit(193, f.minute < F && F - f.minute < 6);
}

void bitsOutcome(ConditionBitset* set, const TallyFacts& f) {
    const u8* a = f.a;
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(set, b, on); };
    const s32 nA = f.lead ? cmtLeadNextAggCode(f.lead, f.team) : 0;
    bit(36, cmtEntryStep8(a));
    bit(37, nA == 13 || (f.lead && f.lead->aggCandidate == f.team));
    // bitsDefence reads this bit back from the set, so this function has to run before it.
    bit(38, a[38] == 2 && a[5] != 16);
    bit(39, R.breakRecent);
}

// Besides setting bits, this changes the record. Bits 99 and 103 show the count before this tally,
// and kinds 2, 3 and 4 then raise it, so the first of them still sees 0. Calling it twice for one
// attempt would count twice.
void bitsDelivery(ConditionBitset* set, const TallyFacts& f) {
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(set, b, on); };
    const u8 d = R.deliveryKind;
    const bool b76 = d == 2 || d == 3 || d == 4;
    bit(76, b76);
    bit(77, d == 2);
    bit(80, d == 3);
    bit(99, R.crossCount == 0);
    bit(103, R.crossCount != 0);
    if (b76) R.crossCount++;
    const bool b110 = d == 6 || d == 7;
    bit(110, b110);
    bit(143, d == 5);
    bit(118, d == 9 || b76 || b110);
    bit(188, b110 && f.a[5] != 16);
}

void bitsPlayer(ConditionBitset* set, const TallyFacts& f) {
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(set, b, on); };
    const u8 aa = actor(f.a);
    bit(119, f.info && cmiHasSpotlightTeam(f.info));
    bit(120, spotlightActorSide(f.info, f.k));
    bit(123, spotlightActorOpponent(f.info, f.k));
    bit(126, cmqGetActorAbility21Above50(aa) >= 81 && cmqGetActorSizeValue(aa) >= 184 && (f.w == 4 || f.w == 11));
    bit(127, false);
    bit(168, f.a[5] != 16);
    // Also on when there is no match information, unlike bit 177, which needs it.
    bit(169, !(f.info && cmiIsSpotlightOpponent(f.info, f.team)));
    bit(177, f.info && cmiIsSpotlightSide(f.info, f.team));
    bit(178, f.c < 3);
}

void bitsPlace(ConditionBitset* set, const TallyFacts& f) {
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(set, b, on); };
    const u8* a = f.a;
    const f32 x = sideX(f.k, real(a, 12)), z = cmqScaleBySide(f.k, 1, real(a, 20));
    bit(40, (language() == 5 || cmtInAttackBox(x, z)) && (a[37] & 2));
    // Bits 41 and 43 are separate draws, so equal attempts can lead to different lines.
    bit(41, cmtRandPercent(50));
    bit(42, R.deliveryMark);
    bit(43, cmtRandPercent(50));
    bit(44, R.zone == 3 && R.aheadOfLine);
    bit(48, angleDiagonal(half(a, 40)));
    const s32 w = f.w;
    bit(49, w != 4 && w != 8 && w != 10 && w != 11 && w != 12 && (R.zone == 3 || R.zone == 4));
    bit(83, w == 2 || w == 5);
    bit(92, w == 3);
    bit(95, cmtIsCodeSet(u32(w)));
    bit(87, R.earlierFlag);
    bit(91, a[5] == 16);
    bit(129, w == 2);
    u32 mag;
    // Copied byte by byte because the entry is a plain byte array with no promise of alignment.
    std::memcpy(&mag, a + 48, 4);
    bit(140, cmtInAttackThird(real(a, 12), real(a, 20)) && mag >= 2359296u && w != 10 && w != 8);
    bit(161, w == 6 || w == 13);
    bit(163, f.c == 2);
    bit(166, flagBit(a));
    // A speed of exactly 0 is left out, so it does not count as a slow ball.
    bit(167, R.ballSpeed != 0 && R.ballSpeed < 3000 && a[5] != 16);
    const bool shot = w == 3 || w == 4 || w == 5 || w == 11 || w == 12;
    bit(195, shot && R.zone == 1);
    bit(196, shot && R.zone == 2);
    // Bit 194 below is on exactly when 195 or 196 is.
    bit(194, shot && (R.zone == 1 || R.zone == 2));
    // Set only for a tally made for a stop. Bits 156 and 157 divide the near-goal case by whether
    // the team is the spotlight side's opponent.
    if (f.p) {
        const int e = cmtEntryCorner(a), h = cmtEntrySub6or16(a);
        const int n = cmtNearGoal(std::fabs(real(a, 12)), real(a, 20));
        const bool q = f.info && cmiIsSpotlightOpponent(f.info, f.team);
        bit(147, e || h);
        bit(149, e && !q);
        bit(150, n);
        bit(151, !n);
        bit(152, h);
        bit(153, e || h);
        bit(154, h);
        bit(155, e);
        bit(156, n && !q);
        bit(157, n && q);
        bit(158, !n);
        bit(159, !n);
        bit(160, f.c == 2);
    }
}

void bitsLate(ConditionBitset* set, const TallyFacts& f) {
    auto bit = [&](s32 b, bool on) { cmtBitsetSet(set, b, on); };
    const s32 L = f.lead ? cmtLeadScoreCode(f.lead, f.team) : 0;
    const bool firstHalves = cmqGetPeriod() <= 1;
    // The minute is taken within its half: 85 % 45 = 40 reaches 37 and counts as late, while 45 %
    // 45 = 0 does not. In later periods the length is 15, so 102 gives 12 and reaches 10.
    const u32 M = firstHalves ? 45 : 15, N = firstHalves ? 37 : 10;
    bit(50, f.info && f.info->strengthGap[f.team] == 5 && f.lead && cmtLeadAggCode(f.lead, f.team) < 13);
    bit(179, f.minute % M >= N || cmqGetCountdown() == 0);
    // Bits 180 to 182 cover below, at and above 13, so exactly one is on; without a lead tracker L
    // is 0 and that is bit 182.
    bit(180, L == 13);
    bit(181, L > 13);
    bit(182, L < 13);
    s16 s6 = 0;
    cmqGetTeamStat6(&s6, f.team);
    bit(190, s6 == 1);
    bit(191, f.minute < 6);
    bit(192, f.minute >= 21);
}

void bitsMain(ConditionBitset* set, const TallyFacts& f) {
    bitsDelivery(set, f);
    bitsPlayer(set, f);
    bitsPlace(set, f);
    bitsLate(set, f);
}

void bitsDefence(ConditionBitset* set, const TallyFacts& f) {
    // At least half of the defenders from the shooter's line-up on are spent.
    const bool b38 = cmtBitsetTest(set, 38);
    if (!b38 || !R.holdTeam) return;
    const u8 first = cmqQueryActor(f.k);
    u32 defenders = 0, tired = 0;
    for (u32 i = 0; i < 11; ++i) {
        const u32 a = first + i;
        if (cmqGetActorLine(a) != 1) continue;
        defenders++;
        if (cmqGetActorReservePercent(a) < 20) tired++;
    }
    // Two tired out of four turn the bit on (4 >= 4), two out of five do not (4 < 5). With no
    // defenders found it stays off.
    cmtBitsetSet(set, 189, defenders && tired * 2 >= defenders);
}

}  // namespace

int cmtAttemptTallyLine(CommentaryTask* t) {
    const u8 C = cmqGetWorkByteC();
    // Any of these drops the tally for good, whereas the two checks after it leave the task in
    // place to try again.
    if (cmtTaskExists(0x80000040) || cmtTaskExists(44) || cmtInStoppage()) {
        cmtTaskEnd(t);
        return 0;
    }
    if (C == 0 && cmtIsBusy()) return 1;
    // Holds the tally back while the outcome line is still pending, so the two keep their order.
    if (cmtTaskHasCallback(0x80000003, cmtAttemptOutcomeLine)) return 1;
    TallyFacts f{};
    f.t = t;
    f.lead = leadOf(t);
    f.info = infoOf(t);
    f.k = gLastActor;
    f.team = cmqGetActorTeam(f.k);
    s16 stat4 = 0;
    cmqGetActorStat4(&stat4, f.k);
    // The team must be checked before `other` is derived and the counts are indexed. A statistic
    // of 0 or 255 gives nothing to tell, so the task ends.
    if (!isTeam(f.team) || stat4 == 255 || stat4 == 0) {
        cmtTaskEnd(t);
        return 0;
    }
    f.other = 1 - f.team;
    f.p = cmtTaskGetParam(t, 3);
    f.c = cmtTaskGetParam(t, 0);
    cmqGetTeamStat6(&f.counts[0], 0);
    cmqGetTeamStat6(&f.counts[1], 1);
    f.a = gLastAttempt;
    f.w = word(gLastAttempt, 32);
    f.minute = cmqGetMatchMinute();
    // Seven words hold 224 bits; 197 are used.
    u32 words[7];
    ConditionBitset set;
    cmtBitsetInit(&set, 197, words);
    cmtBitsetSetTeamOf(&set, R.shooter);
    cmtBitsetSet(&set, 0,
                 (f.p || cmtEndsWithin(24000)) && (C || cmtGetSituation(3)) && cmtLastTone() != 12);
    bitsCount(&set, f);
    bitsP(&set, f);
    bitsOutcome(&set, f);
    bitsMain(&set, f);
    cmtBitsetSet(&set, 183, f.counts[f.team] >= 5 && f.counts[f.team] <= 15);
    // Comes after bitsOutcome because it tests bit 38.
    bitsDefence(&set, f);
    if (cmtSay(48, &set, 1)) {
        cmtTaskKillById(0x80000018);
    } else if (language() == 5 && f.p == 0 && !stopped() && C) {
        cmtTaskSetNext(t, cmtSayEventDetail, &kTag);
        cmtTaskDelay(t, 5);
        return 0;
    }
    cmtTaskEnd(t);
    return 0;
}
