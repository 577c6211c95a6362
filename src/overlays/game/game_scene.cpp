// The engine's presentation: the goal and corner scenes (camera mode 18) and
// the time-up scene (mode 21) run the cut-scene director, whose shots this
// module places on the follow camera; the kick-off presentation shot (mode
// 27); the shot clock the director asks about; and the sample camera
// libraries.
#include "overlays/game/game.h"
#include "stadium/camera_shots.h"
#include "stadium/object_tables.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/animation.h"
#include "gfx3d/camera.h"
#include "gfx3d/fade.h"
#include "match/match_actors.h"
#include "matchview/ball_trail.h"
#include "matchview/cutscene.h"
#include "matchview/extra_slots.h"
#include "matchview/follow_camera.h"
#include "matchview/frame_rate.h"
#include "matchview/match_camera.h"
#include "matchview/motion.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

enum SceneKind : u8 { SCENE_NONE, SCENE_GOAL, SCENE_CORNER, SCENE_TIME_UP };
const char* const kSceneNames[] = {"none", "goal", "corner", "time-up"};
// The director's draws come from the presentation's own stream, so that
// scenes leave play's chances as they were.
bool gDirectorDraws;

// The presentation's shot clock, shared by the director's scenes.
struct Scene {
    u8 kind;
    u8 subject;
    u8 defending;
    u8 entered;       // the director is set up
    u8 haveShot;
    u8 newShot;
    u8 updatedAt;     // the follow camera ran for this clock value
    u32 steps;        // logic steps left (goal and time-up scenes)
    u32 length;
    u32 frames;       // camera frames shown
    u32 clock;
    u32 shotStart, shotEnd, extendTo;
    u32 shots;
    u8 lastPosition;
    f32 lastDistance, lastHold;
    u8 lastSubject;
    const char* lastRoot;
} gScene;

// The kick-off presentation: the stadium's shots first at the first kick-off,
// then one camera-animation shot, then the kick-off zoom.
struct Presentation {
    u8 pending;       // 2 the first kick-off's, 1 another's, begins with the next frame
    u8 phase;         // 0 off, 1 stadium shots (mode 23), 2 the shot to begin, 3 the shot chain (mode 27)
    u32 frames;
} gPres;

u32 logicRate() { return gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30; }

void logAction(u8 op, f32 v) {
    logf("camera: director action %u (%.1f), zoom state %u", u32(op), f64(v), mcmDirView().zoomState);
}

void logFrame() {
    const MatchCameraWork* w = mcmWork();
    const u8 subject = mcmGetSubject();
    if (subject >= 23) return;
    f32 p[4];
    mchGetActorPos(mchActor(subject), p);
    ViewBasis b;
    mcmViewBasis(&b, w->target, w->eye);
    // the subject's standing height as the camera's cheap volume gives it
    V4 mid, top, foot;
    mcmWorldToView(b, &mid, v4(p[0], -244.24f, p[2], 1.0f));
    mcmWorldToView(b, &top, v4(p[0], -438.48f, p[2], 1.0f));
    mcmWorldToView(b, &foot, v4(p[0], -50.0f, p[2], 1.0f));
    const f32 F = w->focal;
    const bool ahead = mid.z > 1.0f;
    const f32 sx = ahead ? mid.x * F / mid.z : 1e9f, sy = ahead ? mid.y * F / mid.z : 1e9f;
    const f32 h = ahead ? (foot.y * F / foot.z - top.y * F / top.z) : 0.0f;
    logf("camera: goal frame %u: screen %.1f %.1f height %.2f speed %d eye %.1f %.1f %.1f aim %.1f %.1f %.1f focal "
         "%.3f depth %.2f framing %.3f",
         gScene.frames, f64(sx), f64(sy), f64(h), mchActor(subject)->runSpeed, f64(w->eye.x), f64(w->eye.y),
         f64(w->eye.z), f64(w->target.x), f64(w->target.y), f64(w->target.z), f64(F), f64(mid.z),
         f64(mcmGetFraming()));
}

// Enters the director for a scene: its entry script, the scene's length and
// the subject's priorities.
void enterDirector(const char* entry, f32 seconds) {
    evsReset();
    evsSetScript(evsScriptByName(entry));
    evsSetSceneTime(seconds);
    evsSetDefaultIds(gScene.subject, kEvsNone);
    for (u32 id = 1; id < 23; ++id) {
        const u8 base = id == gScene.subject ? 90 : mchActor(id)->team == mchActor(gScene.subject)->team ? 40 : 10;
        evsSetBasePriority(id, base);
        evsSetPriority(id, base);
    }
    mcmDirSetActionObserver(logAction);
    gScene.entered = 1;
    gScene.lastRoot = entry;
    logf("camera: %s scene enters %s on subject %u", kSceneNames[gScene.kind], entry, u32(gScene.subject));
}

void startScene(u8 kind, u8 subject, u32 steps) {
    gScene = Scene{};
    gScene.kind = kind;
    gScene.subject = subject;
    gScene.length = gScene.steps = steps;
    gScene.updatedAt = 0xff;
}

// The follow camera runs once per scene clock value, however many runs the
// director makes in the frame.
void followOnce() {
    const u8 c = u8(gScene.clock);
    if (gScene.updatedAt == c) return;
    gScene.updatedAt = c;
    mcmFollowUpdate();
}

void shotStarted(u8 subject, u8 position, f32 distance, f32 seconds) {
    gScene.haveShot = 1;
    gScene.newShot = 1;
    gScene.shotStart = gScene.clock;
    gScene.shotEnd = gScene.clock + u32(std::fmax(seconds, 0.0f) * f32(logicRate()));
    gScene.extendTo = 0;
    gScene.lastSubject = subject;
    gScene.lastPosition = position;
    gScene.lastDistance = distance;
    gScene.lastHold = seconds;
    ++gScene.shots;
}

}  // namespace

// ---- the director's questions and shots

int gmoSceneWantsShot() {
    if (gScene.kind == SCENE_NONE) return 0;
    if (!gScene.haveShot) return 1;
    const u32 end = gScene.extendTo > gScene.shotEnd ? gScene.extendTo : gScene.shotEnd;
    return gScene.clock >= end ? 1 : 0;
}
u32 gmoShotElapsedFrames() { return gScene.haveShot ? gScene.clock - gScene.shotStart : 0xffffffffu; }
f32 gmoShotProgress() {
    if (!gScene.haveShot) return 1.0f;
    const u32 len = gScene.shotEnd - gScene.shotStart;
    return len ? f32(gScene.clock - gScene.shotStart) / f32(len) : 1.0f;
}
u32 gmoSceneFrameClock() { return gScene.clock; }
void gmoShotExtendTo(u32 clock) { gScene.extendTo = clock; }

void gmoSceneAfterDirector() {
    if (gScene.newShot) {
        gScene.newShot = 0;
        logf("camera: %s shot %u: %s -> %s, subject %u, position %u, distance %.0f, hold %.2f s", kSceneNames[gScene.kind],
             gScene.shots, gScene.lastRoot ? gScene.lastRoot : "?", evsLastShotScript(), u32(gScene.lastSubject),
             u32(gScene.lastPosition), f64(gScene.lastDistance), f64(gScene.lastHold));
    }
    if (gScene.kind != SCENE_NONE) followOnce();
}

void gmoSceneResetNotify() {
    gScene.clock = 0;
    gScene.haveShot = 0;
    gScene.extendTo = 0;
    gScene.shots = 0;
}

void gmoSceneLeave() {
    if (gScene.kind != SCENE_NONE) logf("camera: %s scene ends after %u shots", kSceneNames[gScene.kind], gScene.shots);
    if (gScene.kind == SCENE_CORNER) gScene.kind = SCENE_NONE;
}

u8 gmoDefaultCameraPosition() { return 5; }

// The first candidate whose height class meets the mask's and, when the mask
// names sides, whose side meets them too.
u32 gmoPickCameraPosition(u8, const u32* candidates, u32 mask) {
    for (u32 i = 0; i < kFixedCount; ++i) {
        const FixedCameraEntry* e = mcmFixedCameraEntry(candidates[i]);
        if (!e) continue;
        if (!(e->classBits & mask & 0xe0)) continue;
        if ((mask & 0xf) && !(e->classBits & mask & 0xf)) continue;
        return candidates[i];
    }
    return kEvsNoPosition;
}

void gmoShotFramed(u8 subject, u8 target, u8 position, f32 distance, f32 seconds) {
    if (position < kFixedCount) mcmStartFixedShot(position);
    mcmSetSubject(subject);
    mcmSetFraming(distance);
    mcmDirStart(subject, target);
    shotStarted(subject, position, distance, seconds);
    if (gScene.kind == SCENE_GOAL && position < kFixedCount) {
        const FixedCameraEntry* e = mcmFixedCameraEntry(position);
        logf("camera: goal scene shot from fixed position %u (%.0f, %.0f, %.0f) on subject %u", u32(position), f64(e->x),
             f64(e->y), f64(e->z), u32(subject));
    }
}

namespace {
u32 animShot(u8 subject, u8 anim, u8 kind) {
    const int ok = mcmStartShotSequence(u8(kind == 1 ? 10 : kind == 2 ? 2 : 4), anim);
    if (!ok) return 0;
    mcmSetSubject(subject);
    mcmDirStart(subject, kEvsNone);
    shotStarted(subject, kEvsNoPosition, 0.0f, mcmGetShotLength() / 60.0f);
    return 1;
}
}  // namespace

u32 gmoShotAnimKind1(u8 subject, u8 anim) { return animShot(subject, anim, 1); }
void gmoShotAnimKind2(u8 subject, u8 anim) { animShot(subject, anim, 2); }
void gmoShotAnimKind4(u8 subject, u8 anim) { animShot(subject, anim, 4); }

void gmoShotFollow(u8 subject, f32 seconds) {
    mcmSetSubject(subject);
    mcmSetFraming(2000.0f);
    mcmDirStart(subject, kEvsNone);
    shotStarted(subject, kEvsNoPosition, 2000.0f, seconds);
}

// ---- the goal and corner scenes (camera mode 18)

void gmoGoalSceneReset() {
    gScene = Scene{};
    gPres = Presentation{};
}

void gmoGoalSceneStart(u8 scorer, u8 defending) {
    startScene(SCENE_GOAL, scorer, 3 * logicRate());
    gScene.defending = defending;
    trlClear();
    mcmForceMode(18);
}

void gmoCornerSceneStart(u8 taker) {
    startScene(SCENE_CORNER, taker, 0);
    trlClear();
    mcmForceMode(18);
}

int gmoGoalSceneActive() { return gScene.kind == SCENE_GOAL ? 1 : 0; }

// The scorer runs toward the nearer corner flag; the others slow to a stop.
int gmoGoalSceneStep() {
    if (gScene.kind != SCENE_GOAL) return 0;
    for (u32 id = 0; id < 23; ++id) {
        MatchActor* a = mchActor(id);
        if (id == gScene.subject) {
            const f32 cx = a->pos[0] > 0.0f ? 12800.0f : -12800.0f, cz = a->pos[2] > 0.0f ? 8000.0f : -8000.0f;
            const f32 dx = cx - a->pos[0], dz = cz - a->pos[2];
            const f32 d = std::sqrt(dx * dx + dz * dz);
            const u32 left = gScene.steps;
            a->runSpeed = d > 300.0f && left > gScene.length / 4 ? 1800 : 0;
            a->runDir = gmoAngleOf(dx, dz);
            a->facing = a->runDir;
            if (a->runSpeed > 0) {
                a->pos[0] += f32(gmoPolarX(a->runDir, a->runSpeed)) / 256.0f;
                a->pos[2] += f32(gmoPolarZ(a->runDir, a->runSpeed)) / 256.0f;
            }
        } else {
            a->runSpeed = a->runSpeed > 64 ? a->runSpeed - 64 : 0;
        }
    }
    if (--gScene.steps == 0) {
        logf("camera: goal scene ends after %u frames", gScene.frames);
        gScene.kind = SCENE_NONE;
        return 2;
    }
    return 1;
}

u8 gmoGoalSceneDefending() { return gScene.defending; }

void gmoCameraMode18() {
    if (gScene.kind != SCENE_GOAL && gScene.kind != SCENE_CORNER) return;
    if (!gScene.entered) {
        const f32 seconds = gScene.kind == SCENE_GOAL ? f32(gScene.length) / f32(logicRate()) : 3.0f;
        enterDirector(gScene.kind == SCENE_GOAL ? "ComnSCZAE_Normal" : "ComnSCZAE_CornerOut", seconds);
    }
    ++gScene.clock;
    gDirectorDraws = true;
    evsFrame();
    gDirectorDraws = false;
    if (gScene.kind == SCENE_GOAL) logFrame();
    ++gScene.frames;
}

// ---- the time-up scene (camera mode 21 runs the director itself)

void gmoTimeUpStart(u32 steps) {
    mcmForceMode(21);   // a goal scene still running ends first
    startScene(SCENE_TIME_UP, 0, steps);
    gScene.lastRoot = "TmupTSC_Sel00";
    trlClear();
    logf("camera: time-up scene for %u steps", steps);
}

int gmoTimeUpActive() { return gScene.kind == SCENE_TIME_UP ? 1 : 0; }

// 1 while the scene runs, 2 on its last step.
int gmoTimeUpStep() {
    if (gScene.kind != SCENE_TIME_UP) return 0;
    ++gScene.clock;
    gmoStadiumTimeUpFrame();
    for (u32 id = 0; id < 23; ++id) {
        MatchActor* a = mchActor(id);
        a->runSpeed = a->runSpeed > 64 ? a->runSpeed - 64 : 0;
    }
    if (gScene.steps == 0 || --gScene.steps == 0) {
        gScene.kind = SCENE_NONE;
        return 2;
    }
    return 1;
}

// ---- the kick-off presentation

// Asked for in the kick-off's step; it begins with the next frame, which the
// match then spends on it instead of on play.
void gmoPresentationStart(int first) {
    gPres = Presentation{};
    gPres.pending = u8(first ? 2 : 1);
    trlDisable();
}

namespace {
void beginShot() {
    gPres.phase = 3;
    gPres.frames = 0;
    const u8 taker = mchRun()->setPieceTaker;
    gDirectorDraws = true;
    const u8 params[6] = {u8(taker < 23 ? taker : 0), u8(gmoRandom(9)), 0, 2, 1, 0xff};
    rtbShotSetup(params);
    mcmSetExternalCamera(rtbShotFrame);
    rtbShotBegin();
    logf("camera: presentation shot %u on subject %u", rtbChooseShot(), u32(params[0]));
    gDirectorDraws = false;
}
}  // namespace

// 1 while the presentation runs; the kick-off zoom follows it.
int gmoPresentationStep() {
    if (gPres.phase == 0) return 0;
    ++gPres.frames;
    gmoStadiumPresentationFrame();
    const u32 cap = 2 * logicRate();
    if (gPres.phase == 1) {
        // The sweep ends when its set has played round; the guard stands above
        // the set's length, for a set that never reports its end.
        const u32 guard = stsCameraSequenceFrames() + cap;
        const bool done = mcmSettings()->sceneDone != 0;
        if (done || gPres.frames >= guard) {
            logf("camera: the stadium sweep ends after %u frames%s", gPres.frames, done ? "" : " (its guard)");
            beginShot();
        }
        return 1;
    }
    if (gPres.phase == 2) {
        beginShot();
        return 1;
    }
    if (!rtbShotBusy() || gPres.frames >= cap) {
        gPres.phase = 0;
        gmoStadiumAfterPresentation();
        trlEnable(1);
        mchRun()->kickoffWait = u8(evsFramesFor60Hz(30));
        mcmForceMode(1);
        return 0;
    }
    return 1;
}

int gmoPresentationActive() { return gPres.phase || gPres.pending ? 1 : 0; }

int gmoSceneDrawsOwnStream() { return gDirectorDraws || gPres.phase ? 1 : 0; }

// The presentation holds play: no match step runs while it is shown.
int gmoPresentationHoldsPlay() {
    if (gPres.pending) {
        gPres.phase = u8(gPres.pending == 2 ? 1 : 2);
        gPres.pending = 0;
        if (gPres.phase == 1) {
            mcmSetSubMode(0);
            mcmForceMode(23);
            gmoStadiumPresentationStart();
        }
        // the presentation is seen from its first frame: play's own fade-in waits behind it
        fadeRequest(0, 32);
    }
    if (!gPres.phase) return 0;
    gmoPresentationStep();
    return gPres.phase ? 1 : 0;
}

void gmoPresentationStop() {
    if (!gPres.phase && !gPres.pending) return;
    gmoStadiumPresentationEnd();
    gPres = Presentation{};
    trlEnable(1);
}

// ---- the sample camera libraries, loaded into object-table slots 4 and 5

namespace {
constexpr FileId kCameraLibFile[2] = {fileMakeId(1, 0xEA00), fileMakeId(1, 0xEA01)};
// Slot 4 loads onto heap 1. Slot 5 would load onto the presentation's final
// heap (12), which the match loading renews after the libraries are in: the
// camera would read its shot sequences from freed memory, and the next block
// on heap 12 would overwrite them. It goes onto the keep heap instead.
constexpr int kCameraLibHeap[2] = {1, 14};

// The slot still holds its library: a live block on the library's heap whose
// first animation is intact.
bool libraryKept(const ObjectTable* t, u32 lib) {
    if (!t || t->fileId != kCameraLibFile[lib] || !t->block || !t->entries[1]) return false;
    const void* block = mem::ptr<const void>(t->block);
    return memHeapOfPointer(block) == kCameraLibHeap[lib] && memUsableSize(block) != 0 &&
           anmIsValid(mem::ptr<const void>(t->entries[1]));
}
}  // namespace

// A library still in its slot is handed to the camera again; another is loaded
// (the slot's load hands its entries over).
void gmoCameraLibsLoad() {
    for (u32 lib = 0; lib < 2; ++lib) {
        const int slot = int(4 + lib);
        const ObjectTable* t = stsTable(slot);
        if (libraryKept(t, lib)) {
            mcmSetPathEntries(lib, t->entries, 60);
            continue;
        }
        // a block gone with its heap is not freed again
        if (t && t->fileId == kCameraLibFile[lib]) stsTableForget(slot);
        const int final = stsPropGetFinalHeap();
        if (lib == 1 && memHeapExists(kCameraLibHeap[1])) stsPropSetFinalHeap(kCameraLibHeap[1]);
        stsTableLoad(kCameraLibFile[lib], slot);
        stsPropSetFinalHeap(final);
    }
}
