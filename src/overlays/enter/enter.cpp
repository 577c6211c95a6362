#include "overlays/enter/enter.h"

#include "overlays/enter/enter_cues.h"

#include "overlays/common/standin.h"

#include "console/audio.h"
#include "console/log.h"
#include "gfx3d/camera.h"
#include "gfx3d/model_passes.h"
#include "match/match_actors.h"
#include "matchview/motion.h"
#include "menu/now_loading.h"
#include "overlays/game/game.h"
#include "players/character_build.h"
#include "players/kit_cache.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/match_sequences.h"
#include "screens/setup/match_load.h"
#include "screens/setup/setup_flow.h"
#include "stadium/scene_conditions.h"

#include <algorithm>
#include <cmath>

namespace {

struct EnoState {
    u32 startWord;   // 11 once the entrance has started
    u8 startByte;    // 2 once the entrance has started
    u8 pad[3];
    u32 kickoffs;
    u32 periods;
    OvlArea9CueTable cues;
    u32 frames;      // of the sample show
    u32 demoFrames;  // of the demonstration's entrance
    u8 sceneStep;    // 0 start, 1 the stadium, 2 players loading, 3 their motions, 4 their kits, 5 the scene up
};

constexpr u32 kShowFrames = 390;   // the entrance show, the match's and the demonstration's
constexpr u32 kEntranceMotionSlots = 1u << 2;   // the teardown frees slot 2
constexpr u32 kLineActors = 11;
constexpr f32 kLineSpacing = 260.0f;   // a metre between the players of a file
constexpr f32 kShowLineGap = 480.0f;   // two files side by side, a couple of metres apart

// The show: the lines wait at the tunnel end while the crowd is
// told they are coming, walk up the pitch side by side (the match's run
// motion slowed to a walk) and stand on the halfway line for the rest.
constexpr u32 kWalkFrom = 60, kWalkUntil = 330;
constexpr f32 kWalkStep = 12.0f;   // per frame
constexpr u16 kWalkMotion = 17;
constexpr s32 kWalkSpeedPercent = -40;

// How far short of the halfway line the lines are on a frame of the show.
f32 walkOffset(u32 frame) {
    const u32 f = std::clamp(frame, kWalkFrom, kWalkUntil);
    return -kWalkStep * f32(kWalkUntil - f);
}

// Where the nth of a line's players stands (n 0 the last, 10 the first) when
// the lines are the given way along the pitch: the two files walk up the
// pitch (+x) side by side, side 0 on the +z side.
f32 lineX(f32 n, f32 along) { return along + (n - f32(kLineActors - 1) / 2) * kLineSpacing; }
f32 lineZ(u32 side) { return side ? -kShowLineGap / 2 : kShowLineGap / 2; }

// The two teams lined up, the given way along the pitch, facing up it.
void lineUp(f32 along) {
    for (u32 k = 0; k < 2 * kLineActors; ++k) {
        MatchActor* a = mchActor(k + 1);
        if (!a) continue;
        const u32 side = k / kLineActors, n = k % kLineActors;
        a->pos[0] = lineX(f32(n), along);
        a->pos[1] = 0.0f;
        a->pos[2] = lineZ(side);
        a->pos[3] = 1.0f;
        a->facing = 0;
    }
}

// The show's shots, by its frames: from behind each file in turn, passing up
// it from the back (the shirts' names and numbers, a player the height of
// the picture), the two captains at the head of the lines from in front
// (their faces), and the lines standing on the halfway line from above.
constexpr u32 kShotSide1 = 150, kShotCaptains = 250, kShotWide = kWalkUntil;
constexpr f32 kChestY = -280.0f;   // the height of a standing player's chest (the number)

f32 smooth(f32 u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}
f32 shotPart(u32 frame, u32 from, u32 until) { return f32(frame - from) / f32(until - from); }

// Behind a file and off to its outside, a third of the way round, at the
// height of the shoulders, going up the file from its second player to its
// tenth.
void fileCamera(u32 side, f32 u, f32 along) {
    constexpr f32 kBack = 1000.0f, kRound = 0.6f;
    const f32 x = lineX(1.0f + 8.0f * smooth(u), along), z = lineZ(side), out = side ? -1.0f : 1.0f;
    camSetEyeXyz(x - kBack * std::cos(kRound), -360.0f, z + out * kBack * std::sin(kRound));
    camSetTargetXyz(x, kChestY, z);
}

// The camera on a frame of the show.
void showCamera(u32 frame) {
    frame = std::min(frame, kShowFrames);
    const f32 along = walkOffset(frame), lead = lineX(f32(kLineActors - 1), along);
    if (frame < kShotSide1) return fileCamera(0, shotPart(frame, 0, kShotSide1), along);
    if (frame < kShotCaptains) return fileCamera(1, shotPart(frame, kShotSide1, kShotCaptains), along);
    if (frame < kShotWide) {
        // the captains come on towards the camera, which gives way more slowly
        const f32 d = 1300.0f - 300.0f * shotPart(frame, kShotCaptains, kShotWide);
        camSetEyeXyz(lead + d, -400.0f, 0.0f);
        camSetTargetXyz(lead, -300.0f, 0.0f);
        return;
    }
    // up and round from the captains to both lines on the halfway line
    const f32 u = smooth(shotPart(frame, kShotWide, kShowFrames));
    const f32 cx = lead * (1.0f - u), r = 1000.0f + 2000.0f * u, a = 1.2f * u;
    camSetEyeXyz(cx + r * std::cos(a), -400.0f - 900.0f * u, r * std::sin(a));
    camSetTargetXyz(cx, -300.0f + 180.0f * u, 0.0f);
}

// The lines' place and their players' motions on a frame of the show: each
// player starts his walk at his own point of the step, blends to standing
// as the lines stop, and his motion plays on every frame.
void showWalk(u32 frame) {
    lineUp(walkOffset(frame));
    for (u32 k = 0; k < 2 * kLineActors; ++k) {
        MatchActor* a = mchActor(k + 1);
        MotionController* c = a ? a->controller.get() : nullptr;
        if (!c || !c->active) continue;
        const bool walking = frame >= kWalkFrom && frame < kWalkUntil;
        if (walking && c->motion != kWalkMotion) {
            motSet(c, kWalkMotion, s32(k * 7 % u32(std::max(motLength(kWalkMotion), 1))));
            motBlendFromCurrentPose(c, 4);
            motSetSpeedPercent(c, kWalkSpeedPercent);
        } else if (!walking && c->motion == kWalkMotion) {
            motChangeWithBlend(c, kMotionIdle, 0);
        }
        motAdvance(c);
        motApplyLoopSection(c);
    }
}

// Whether a kit composition still waits for its files.
bool kitsComposing() {
    const KitCompositionEntry* e = chrKitTexEntries();
    for (int i = 0; e && i < 4; ++i)
        if (e[i].state == 1) return true;
    return false;
}

// The entrance's players come as the match's do (the match sequences' player
// step and the entrance's motion slot), over the stadium the match keeps. The
// demonstration loaded its stadium before; the match's entrance loads it here,
// and the match then finds it kept. Both compose the kits, so that the teams
// walk out in their colours and numbers.
bool sceneUp(EnoState* s, bool match) {
    switch (s->sceneStep) {
    case 0:
        // the loading screen's pictures go with it, and the scene takes their memory
        if (match && mnNowLoadingIsActive()) return false;
        s->sceneStep = 2;
        if (match && !mstSetup()->prepDone) {
            mstStadiumLoadReset();
            s->sceneStep = 1;
        }
        [[fallthrough]];
    case 1:
        if (s->sceneStep == 1 && !mstStadiumLoadStep(0)) return false;
        gmoFlowSet(2, 0);
        s->sceneStep = 2;
        [[fallthrough]];
    case 2:
        if (!mldPlayers()) return false;
        gmoFlowSet(2, 0);
        s->sceneStep = 3;
        [[fallthrough]];
    case 3:
        if (!mldCharResources(kEntranceMotionSlots)) return false;
        gmoFlowSet(2, 0);
        chrKitTexAcquireAll();
        chrRestoreKindData();
        s->sceneStep = 4;
        [[fallthrough]];
    case 4:
        if (kitsComposing() || !fileAllDone()) return false;
        chrRestoreKindData();
        lineUp(walkOffset(0));
        stsSetDrawEnabled(1);
        mdiSet3dOn(1);
        showCamera(0);
        s->sceneStep = 5;
        if (match)
            logf("enter: the stadium and both teams are up (sound frame %llu)", static_cast<unsigned long long>(audio::runFrames()));
        else logf("enter: the demonstration's stadium and players are up");
        return true;
    default: return true;
    }
}

const StandInFn* fns();
EnoState* live(const char* entry) { return stiState<EnoState>(kEnoArea, fns(), entry); }

}  // namespace

void enoKickoffSetup() {
    if (EnoState* s = live("enoKickoffSetup")) s->kickoffs++;
}

void enoPeriodStart() {
    if (EnoState* s = live("enoPeriodStart")) s->periods++;
}

void enoStart() {
    EnoState* s = live("enoStart");
    if (!s) return;
    s->startWord = 11;
    s->startByte = 2;
    if (flowGetMode(0) != FLOW_ATTRACT) {
        // the match's entrance: the scene, then the lines' walk and the show's camera
        if (!sceneUp(s, true)) return;
        showWalk(s->frames);
        showCamera(s->frames);
        return;
    }
    MatchRunState& run = gwbGet()->run;
    if (run.sceneStage >= 6) return;
    if (!sceneUp(s, false)) return;
    mnNowLoadingClose(64);
    showWalk(s->demoFrames);
    showCamera(s->demoFrames);
    if (++s->demoFrames < kShowFrames) {
        run.sceneStage = u8(1 + s->demoFrames * 5 / kShowFrames);
        return;
    }
    run.sceneStage = 6;
    logf("enter: the demonstration's entrance is over after %u frames", s->demoFrames);
}

OvlArea9CueTable* enoCueTable() {
    EnoState* s = live("enoCueTable");
    return s ? &s->cues : nullptr;
}

int enoEntryPhase() {
    const OvlArea9CueTable* t = enoCueTable();
    return t ? (t->flag ? 1 : 8) : 0;
}

int enoStepDone(u32 index) {
    const OvlArea9CueTable* t = enoCueTable();
    return t && index < kEnoCueSlots && t->flag == 0 ? 1 : 0;
}

// The show's stream kinds: 7 the walk-out, 8 the line-up.
s32 enoStreamFor(int kind) { return kind == 7 || kind == 8 ? 51 : -1; }

int enoCueActive(u8 cue, u8 index) {
    const OvlArea9CueTable* t = enoCueTable();
    return t && index < kEnoCueSlots && t->cues[index] == cue ? 1 : 0;
}

int enoSceneIsUp() {
    const EnoState* s = live("enoSceneIsUp");
    return s && s->sceneStep >= 5 ? 1 : 0;
}

// The sample show: the teams wait in the tunnel (4), the crowd greets them
// (1), they walk out to the walk-out stream (10, step 7) and take their
// places (15).
int enoShowFrame() {
    EnoState* s = live("enoShowFrame");
    if (!s) return 1;
    static constexpr struct { u32 until; u8 cue; u32 step; } kShow[] = {{60, 4, 2}, {150, 1, 2}, {330, 10, 7}, {kShowFrames, 15, 7}};
    OvlArea9CueTable& t = s->cues;
    const u32 f = s->frames++;
    for (const auto& k : kShow)
        if (f < k.until) {
            t.index = 0;
            t.cues[0] = k.cue;
            t.step = k.step;
            t.flag = 1;
            return 0;
        }
    t.flag = 0;
    return 1;
}

namespace {

const StandInFn kEnoFns[] = {STI_FN(enoKickoffSetup), STI_FN(enoPeriodStart), STI_FN(enoStart)};
const StandInFn* fns() { return kEnoFns; }

}  // namespace

extern const StandIn kEnoStandIn{"enter", kEnoOverlay, kEnoArea, kEnoFns, std::size(kEnoFns), nullptr, 0,
                                 sizeof(EnoState), 0, nullptr};
