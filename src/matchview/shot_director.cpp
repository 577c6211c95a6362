// The shot director: a small table of rule groups (conditions on the framed
// situation, actions on the follow camera) run as the camera's frame hook.
#include "matchview/follow_camera.h"
#include "matchview/follow_internal.h"

#include "match/match_actors.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "players/camera_services.h"
#include "runtime/game_work.h"
#include "stadium/char_parts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Steers the follow camera through a shot by testing rule conditions every step and running the
// actions of the groups that pass. mcmDirStart empties the table and installs mcmDirStep as the
// hook, so mcmDirLoadRules has to come after it. A step moves the condition bits to the last-step
// set, walks the groups in order, then advances the following zoom and the strength ramp.
// Measurements are taken on demand, at most once a step, and live in gDir with the bits, which is
// what lets conditions have separate enter and stay thresholds.
struct ShotDirector {
    u8 doneFlags, subjectA, subjectB;
    DirectorRuleTable rules;
    u32 evaluatedBits, bitsNow, bitsLast;
    f32 distance, distancePrev;
    u16 facingAngle;
    f32 density, densityPrev;
    f32 distanceAB, distanceABPrev;
    u16 angleAB, angleBA;
    f32 frameB;
    f32 speedA, speedAPrev, speedB;
    f32 footHeight, footHeightPrev;
    f32 volumeTopY, volumeBottomY;
    u32 refereeParts;
    u32 zoomState;
    f32 zoomValue, zoomBase, zoomFar, zoomNear;
    f32 rampTarget, rampStep;
} gDir;

void (*gObserver)(u8, f32) = nullptr;
// Cleared at the start of a step and set by any action; on the first frame it decides whether the
// camera is worked out again.
bool gActionRan = false;

MatchCameraWork& W() { return *mcmWork(); }

u16 angleOf(f32 dx, f32 dz) { return gmoAngleOf(dx, dz); }
u16 diff(u16 a, u16 b) { return u16(std::min<u32>(gmoAngleDiff(a, b), 0xFFFF)); }

// Comparing the remainder with the frame factor, not with zero, keeps a counter that advances by
// more than one from stepping over its turn: with n 12 and factor 2, remainders 0 and 1 both pass.
bool due(u32 t, u32 n) { return f32(t % n) < motFrameFactor(); }

void zoomTo(f32 z, f32 seconds) {
    mcmSetFraming(fcam::clampf(z, 200.0f, 30000.0f));
    // State 1 lacks bit 2, so a direct zoom also ends the following zoom in mcmDirZoomStep.
    gDir.zoomState = 1;
    mcmSetZoomTime(seconds);
}

// Limit 0 lets limitGrowth drop nobody for thinness, so this is a pure measurement over at most
// six candidates within three half frames.
f32 densityAround() {
    return mcmGroupDensity(3, 6, 3.0f, 0.0f);
}

// One condition bit: stay threshold when it held last frame, enter otherwise.
bool bitHolds(u32 bit) {
    const ShotDirector& d = gDir;
    const bool was = (d.bitsLast >> bit) & 1;
    switch (bit) {
    // At 8500 a held bit stays but a clear one does not turn on; from 4096 up to 8192 turning on
    // also needs a facing angle under 0x2000, 45 degrees.
    case 0: return was ? d.distance <= 9216.0f : (d.distance < 4096.0f || (d.distance < 8192.0f && d.facingAngle < 0x2000));
    case 1: return was ? d.facingAngle <= 0x2000 : d.facingAngle <= 0x1800;
    case 2: return was ? d.facingAngle >= 0x6000 : d.facingAngle >= 0x6800;
    case 3: return was ? d.density >= 0.4f : d.density > 0.6f;
    case 4: return was ? d.density >= 0.9f : d.density >= 0.99f;
    case 5:
        return was ? (d.distanceAB <= 896.0f && d.frameB < 1.3f && d.angleAB < 0x3000 && d.angleBA < 0x3000)
                   : (d.distanceAB < 768.0f && d.frameB < 1.1f && d.angleAB < 0x2000 && d.angleBA < 0x2000);
    // Up is negative y and footHeight is the greater y of joints 12 and 13, so both must be
    // raised: -150 and -90 give -90, enough to stay but not to enter.
    case 6: return was ? d.footHeight < -80.0f : d.footHeight < -128.0f;
    case 7: return was ? std::fabs(d.volumeTopY - d.volumeBottomY) < 78.0f : std::fabs(d.volumeTopY - d.volumeBottomY) < 60.0f;
    case 8: return was ? d.volumeTopY - d.volumeBottomY > 78.0f : d.volumeTopY - d.volumeBottomY > 60.0f;
    case 9: return was ? d.speedA < 512.0f : d.speedA < 256.0f;
    // Bits 10 to 12 have no stay threshold and ignore the last step.
    case 10: return gmoShotProgress() >= 1.0f;
    case 11: return (d.refereeParts & 1) != 0;
    case 12: return W().lookMask != 0;
    default: return false;
    }
}

// The first request in a step fixes the bit, so an action run by an earlier group cannot change it
// for later ones. A bit nobody asks for stays clear and counts as not held in the next step.
bool cachedBit(u32 bit) {
    ShotDirector& d = gDir;
    if (!((d.evaluatedBits >> bit) & 1)) {
        d.evaluatedBits |= 1u << bit;
        if (bitHolds(bit)) d.bitsNow |= 1u << bit;
    }
    return (d.bitsNow >> bit) & 1;
}

// An empty word holds. The search ends at the first failing bit, leaving the higher ones
// unevaluated for now.
bool allHold(u32 word, bool last) {
    for (u32 bit = 0; bit < 13; ++bit) {
        if (!((word >> bit) & 1)) continue;
        if (last ? !((gDir.bitsLast >> bit) & 1) : !cachedBit(bit)) return false;
    }
    return true;
}

void ramp(f32 target, f32 seconds) {
    ShotDirector& d = gDir;
    d.rampTarget = target;
    // Zero seconds stops a running ramp and leaves the strength where it is.
    if (seconds == 0.0f) {
        d.rampStep = 0.0f;
        return;
    }
    const f32 frames = std::max(60.0f * seconds, 1.0f);
    // The step is per 60th of a second: from 0 to 1 in 1.5 seconds gives 1 / 90. The clamp makes a
    // full 0 to 1 change take at least five such frames.
    d.rampStep = fcam::clampf((target - mcmGetFollowStrength()) / frames, -0.2f, 0.2f);
}

void extend(f32 v, bool above) {
    const u32 e = gmoShotElapsedFrames(), c = gmoSceneFrameClock();
    const f32 fps = f32(gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30);
    // The u16 cast keeps the difference right when the 16-bit clock has wrapped past the shot's
    // count.
    const f32 span = f32(u16(c - e));
    // At 30 frames a second, v 2 and e 100 extend the shot to frame 160; the flag picks whether
    // the span must be above or below 60 frames.
    if (above ? span > v * fps : span < v * fps) gmoShotExtendTo(u32(f32(e) + v * fps));
}

}  // namespace

void mcmDirSetActionObserver(void (*fn)(u8, f32)) { gObserver = fn; }

void mcmDirStart(u8 a, u8 b) {
    ShotDirector& d = gDir;
    d.subjectA = a;
    d.subjectB = b;
    d.doneFlags = 0;
    // Zeroed counts make old conditions and actions unreachable, so their arrays can keep their
    // contents.
    std::memset(d.rules.groups, 0, sizeof d.rules.groups);
    d.rules.lastGroup = 0;
    d.bitsNow = d.bitsLast = 0;
    d.zoomState = 0;
    d.zoomValue = 0.0f;
    d.rampTarget = 0.0f;
    // Starts the strength towards 0 by at most 0.2 a frame, so a strength of 1 needs five frames
    // at factor 1.
    d.rampStep = fcam::clampf(-mcmGetFollowStrength() / 1.0f, -0.2f, 0.2f);
    mcmSetHook(mcmDirStep);
}

// Null keeps the current rules. The director works on its own copy, so groups it spends do not
// change the caller's table.
void mcmDirLoadRules(const DirectorRuleTable* t) {
    if (t) std::memcpy(&gDir.rules, t, sizeof *t);
}

void mcmDirRulesClear(DirectorRuleTable* t) {
    t->lastGroup = 0;
    std::memset(t->groups, 0, sizeof t->groups);
}

namespace {
// The group a new entry of the kind (0 conditions, 2 actions) goes to; -1 when full.
int groupFor(DirectorRuleTable* t, int kind) {
    u32 g = t->lastGroup;
    if (g >= kDirGroups) return -1;
    // A group is conditions followed by actions, so a condition added after an action opens the
    // next group. Two conditions, an action and a condition leave group 0 as {0, 2, 0, 1} and
    // start group 1 at {2, 0, 1, 0}, before the caller counts the new condition.
    if (kind == 0 && t->groups[g][3] != 0) {
        if (g + 1 >= kDirGroups) return -1;
        const u8 condEnd = u8(t->groups[g][0] + t->groups[g][1]);
        const u8 actEnd = u8(t->groups[g][2] + t->groups[g][3]);
        ++g;
        t->lastGroup = g;
        t->groups[g][0] = condEnd, t->groups[g][1] = 0;
        t->groups[g][2] = actEnd, t->groups[g][3] = 0;
    }
    return int(g);
}
}  // namespace

int mcmDirRulesAddCondition(DirectorRuleTable* t, u32 word) {
    const int g = groupFor(t, 0);
    if (g < 0) return 0;
    const u32 at = u32(t->groups[g][0]) + t->groups[g][1];
    if (at >= kDirConditions) return 0;   // the table holds 20 conditions
    t->conditions[at] = word;
    t->groups[g][1]++;
    return 1;
}

int mcmDirRulesAddAction(DirectorRuleTable* t, u8 op, f32 arg) {
    const int g = groupFor(t, 2);
    if (g < 0) return 0;
    const u32 at = u32(t->groups[g][2]) + t->groups[g][3];
    if (at >= kDirActions) return 0;
    t->ops[at] = op;
    t->args[at] = arg;
    t->groups[g][3]++;
    return 1;
}

// Words 0 and 0x100000 pass unconditionally. 0x200000 asks that the bits hold now but did not all
// hold last step, 0x400000 the reverse, so 0x200001 passes in the step where bit 0 turns on.
int mcmDirCondition(u32 word) {
    ShotDirector& d = gDir;
    mcmDirMeasure();
    if (word == 0 || word == 0x100000) return 1;
    const u32 bits = word & 0x1FFF;
    const bool now = allHold(bits, false);
    if (word & 0x200000) return now && !allHold(bits, true);
    if (word & 0x400000) return !now && allHold(bits, true);
    (void)d;
    return now;
}

void mcmDirAction(u8 op, f32 v) {
    gActionRan = true;
    const f32 cur = mcmGetFraming();
    switch (op) {
    // The look-around set is chosen again at once, because the normal update can hold the old one
    // for 60 frames.
    case 1: mcmSetGroup(v, mcmGetGroupLimit(), 3), mcmUpdateLookAround(); break;
    case 2: mcmSetGroup(mcmGetGroupRadius(), v, 3), mcmUpdateLookAround(); break;
    case 3: mcmSetFollowStrength(v); break;
    case 4: mcmSetLeadFacing(v); break;
    case 5: mcmSetLeadVelocity(v); break;
    case 6: mcmSetLeadVertical(v); break;
    case 7: mcmSetPanTime(1.5f); break;
    case 8: zoomTo(v, 1.5f); break;
    case 9: zoomTo(cur + v, 1.5f); break;
    case 10:
        if (cur > v) zoomTo(v, 1.5f);
        break;
    case 11:
        if (cur < v) zoomTo(v, 1.5f);
        break;
    case 12: {
        const f32 wanted = mcmWantedFraming();
        // Re-zooms when the wanted framing is more than a tenth off either way: from 2000, 2100 is
        // left alone and 2300 is taken. A zero framing counts as ratio 2 and forces the zoom.
        const f32 r = cur > 0.0f ? wanted / cur : 2.0f;
        if (r > 1.1f || r < 0.909091f) zoomTo(wanted, std::max(v, 1.0f));
        break;
    }
    case 13: zoomTo(700.0f, 1.5f); break;
    case 14: zoomTo(2000.0f, 1.5f); break;
    case 15:
        // Tests the requested framing, not the current one, so a zoom already under way to 2000 is
        // not started again.
        if (mcmGetFramingRequest() < 2000.0f) zoomTo(2000.0f, 1.5f);
        break;
    case 16:
        if (mcmGetFramingRequest() < 4000.0f) zoomTo(2000.0f * f32(gmoRandom(8) + 2), 1.5f);
        break;
    case 17:
        if (mcmGetFramingRequest() < 18000.0f) zoomTo(2000.0f * f32(gmoRandom(5) + 10), 1.5f);
        break;
    case 18: mcmDirZoomFollow(); break;
    // For the three ramps the rule's argument is the duration; the op itself picks the target.
    case 19: ramp(1.0f, v); break;
    case 20: ramp(0.0f, v); break;
    case 21: ramp(0.5f, v); break;
    case 22: extend(v, true); break;
    case 23: extend(v, false); break;
    case 24:
        if (gDir.subjectB != kSubjectNone) {
            mcmSetSubject(gDir.subjectB);
            if (mcmGetFramingTime() < 0.5f) mcmSetFramingTime(0.5f);
        }
        break;
    case 25: mcmSetSubjectFlags(0x100); break;
    default: break;
    }
    if (gObserver) gObserver(op, v);
}

void mcmDirMeasure() {
    ShotDirector& d = gDir;
    // Shared by conditions and the zoom step; the flag is cleared by mcmDirStep, so later calls in
    // the same step cost nothing.
    if (d.doneFlags & 1) return;
    const MatchCameraWork& w = W();
    const u32 t = fcam::frames();
    const bool first = t == 0;
    V4 P = v4(0, 0, 0, 1);
    mcmSubjectPos(&P, d.subjectA);
    const u16 angA = mcmSubjectAngle(d.subjectA);
    d.distancePrev = d.distance;
    d.distance = w.focusDepth;
    // On the first frame previous values copy the current ones, so nothing from the shot before
    // shows up as a change.
    if (first) d.distancePrev = d.distance;
    // 0 when A's angle points at the eye, 0x8000 when it points straight away. The differing
    // periods of 12, 20, 7 and 3 spread the work over frames.
    if (first || due(t, 12)) d.facingAngle = diff(angA, angleOf(w.eye.x - P.x, w.eye.z - P.z));
    if (first || due(t, 20)) {
        d.densityPrev = d.density;
        d.density = densityAround();
        if (first) d.densityPrev = d.density;
    }
    if (first || due(t, 7)) {
        d.distanceABPrev = d.distanceAB;
        d.speedAPrev = d.speedA;
        if (d.subjectB != kSubjectNone) {
            V4 Q = v4(0, 0, 0, 1);
            mcmSubjectPos(&Q, d.subjectB);
            const f32 dx = Q.x - P.x, dz = Q.z - P.z;
            d.distanceAB = std::floor(std::sqrt(dx * dx + dz * dz));
            d.angleAB = diff(angA, angleOf(dx, dz));
            d.angleBA = diff(mcmSubjectAngle(d.subjectB), angleOf(-dx, -dz));
            d.speedB = mcmSubjectSpeed(d.subjectB);
            const f32 F = mcmGetFraming();
            const f32 hw = fcam::halfWidth(F), hh = fcam::halfHeight(F);
            if (d.subjectB < kSubjectCount && hw > 0.0f)
                d.frameB = std::max(std::fabs(w.viewPos[d.subjectB][0]) / hw, std::fabs(w.viewPos[d.subjectB][1]) / hh);
            else
                d.frameB = 1000.0f;
        } else {
            // Without a subject B these values lie beyond both thresholds of bit 5, so it cannot
            // hold.
            d.distanceAB = 600000.0f;
            d.angleAB = d.angleBA = 0x8000;
            d.speedB = 0.0f;
            d.frameB = 1000.0f;
        }
        d.speedA = mcmSubjectSpeed(d.subjectA);
        if (first) d.distanceABPrev = d.distanceAB, d.speedAPrev = d.speedA;
    }
    if (first || due(t, 3)) {
        d.footHeightPrev = d.footHeight;
        if (d.subjectA < 23 && !first) {
            f32 a[3], b[3];
            if (pmdGetJointPos(d.subjectA, 12, a) && pmdGetJointPos(d.subjectA, 13, b)) d.footHeight = std::max(a[1], b[1]);
            else d.footHeight = 0.0f;
            d.volumeTopY = w.primaryVolume.top.y;
            d.volumeBottomY = w.primaryVolume.bottom.y;
            if (d.subjectA == 0) {
                bool shown = false;
                // One shown part among 1 to 4 is enough to set the bit.
                for (u32 p = 1; p <= 4; ++p) shown = shown || stsCharPartShown(0, 0, p);
                d.refereeParts = shown ? 1 : 0;
            } else {
                d.refereeParts &= ~1u;
            }
        } else {
            d.footHeight = d.footHeightPrev = 0.0f;
            d.refereeParts &= ~1u;
        }
    }
    d.doneFlags |= 1;
}

void mcmDirZoomFollow() {
    ShotDirector& d = gDir;
    // A zero base means not yet taken; mcmDirZoomStep fills it with the first nonzero distance.
    d.zoomNear = 700.0f, d.zoomFar = 3000.0f, d.zoomBase = 0.0f;
    if (W().followTime <= 0.0f) {
        mcmSetFraming(3000.0f);
        mcmSetZoomTime(0.2f);
        d.zoomState = 2;
    } else {
        mcmSetFraming(3000.0f);
        mcmSetZoomTime(1.0f);
        d.zoomState = 3;
    }
}

void mcmDirZoomStep() {
    ShotDirector& d = gDir;
    if (d.zoomState == 0 || mcmGetFramingRequest() == 0.0f) return;
    mcmDirMeasure();
    if (d.zoomState & 2) {
        if (d.zoomBase == 0.0f) d.zoomBase = d.distance;
        if (d.zoomBase == 0.0f) return;
        // Framing shrinks in line with distance: with base 10000, distance 5000 gives 700 + 1150 =
        // 1850. At the base itself it is 3000, the value already requested, so following starts
        // without a jump.
        const f32 v = std::min(d.zoomNear + d.distance * (d.zoomFar - d.zoomNear) / d.zoomBase, d.zoomFar);
        d.zoomValue = v;
        mcmSetFraming(v);
        mcmSetZoomTime(0.5f);
    }
}

void mcmDirZoomTo(f32 framing, f32 seconds) { zoomTo(framing, std::max(seconds, 1.0f)); }

void mcmDirStep() {
    ShotDirector& d = gDir;
    const u32 t = fcam::frames();
    d.doneFlags = 0;
    // The bits must move before they are cleared, since stay thresholds and edge conditions read
    // bitsLast.
    d.bitsLast = d.bitsNow;
    d.bitsNow = 0;
    d.evaluatedBits = 0;
    gActionRan = false;
    const u32 last = std::min<u32>(d.rules.lastGroup, kDirGroups - 1);
    for (u32 g = 0; g <= last; ++g) {
        u8* e = d.rules.groups[g];
        // A group without conditions passes in every step.
        bool ok = true;
        for (u32 c = 0; c < e[1] && ok; ++c) {
            const u32 i = u32(e[0]) + c;
            if (i >= kDirConditions || !mcmDirCondition(d.rules.conditions[i])) ok = false;
        }
        // A group led by 0x100000 is emptied after its first look, whether or not its other
        // conditions held.
        const bool once = e[1] > 0 && e[0] < kDirConditions && d.rules.conditions[e[0]] == 0x100000;
        if (ok) {
            for (u32 a = 0; a < e[3]; ++a) {
                const u32 i = u32(e[2]) + a;
                if (i < kDirActions) mcmDirAction(d.rules.ops[i], d.rules.args[i]);
            }
        }
        if (once) e[1] = e[3] = 0;
    }
    mcmDirZoomStep();
    // Runs after the actions, so a ramp they start moves in the same step.
    if (d.rampStep != 0.0f) {
        const f32 v = mcmGetFollowStrength() + d.rampStep * motFrameFactor();
        if ((d.rampStep <= 0.0f && v <= d.rampTarget) || (d.rampStep > 0.0f && v >= d.rampTarget)) d.rampStep = 0.0f;
        mcmSetFollowStrength(v);
    }
    // Actions on the first frame change settings the aim depends on, so the camera is worked out
    // here with those settings before the frame ends.
    if (t == 0 && gActionRan) {
        mcmCutReset();
        mcmShotClock();
        mcmSubjectStep();
        mcmLensShakeFraming();
    }
}

ShotDirectorView mcmDirView() {
    const ShotDirector& d = gDir;
    return {d.bitsNow, d.bitsLast, d.zoomState, d.distance, d.density, d.rampStep, d.rampTarget, d.facingAngle};
}
