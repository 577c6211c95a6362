// The engine's goal scene: for about three seconds after a goal the scorer
// runs off to celebrate, filmed by the follow camera from the nearest fixed
// position with lead room and a small director rule table (camera mode 18);
// then the kick-off follows. Also the shot clock the director asks about.
#include "overlays/game/game.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/animation.h"
#include "runtime/file_loader.h"
#include "gfx3d/camera.h"
#include "match/match_actors.h"
#include "matchview/follow_camera.h"
#include "matchview/match_camera.h"
#include "matchview/motion.h"
#include "stadium/object_tables.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

struct GoalScene {
    u8 active;
    u8 scorer;
    u8 defending;
    u8 started;       // the camera's shot is set up
    u32 steps;        // logic steps left
    u32 length;       // logic steps in all
    u32 frames;       // camera frames shown
    u32 shotStart;    // scene clock at the shot start
    u32 clock;
    u32 extendTo;
} gScene;

constexpr f32 kFramingSize = 1800.0f;

// The main-set fixed position nearest to the scorer, low or middle height.
u8 nearestPosition(const MatchActor* a) {
    u8 best = 255;
    f32 bd = 0.0f;
    for (u32 p = 0; p < kFixedCount; ++p) {
        const FixedCameraEntry* e = mcmFixedCameraEntry(p);
        if (!(e->classBits & 0x100) || !(e->classBits & 0xC0)) continue;
        const f32 dx = e->x - a->pos[0], dz = e->z - a->pos[2];
        const f32 d = dx * dx + dz * dz;
        if (best == 255 || d < bd) best = u8(p), bd = d;
    }
    return best;
}

void logAction(u8 op, f32 v) {
    logf("camera: director action %u (%.1f), zoom state %u", u32(op), f64(v), mcmDirView().zoomState);
}

void startShot() {
    const MatchActor* a = mchActor(gScene.scorer);
    const u8 p = nearestPosition(a);
    mcmSetSubject(gScene.scorer);
    mcmStartFixedShot(p);
    mcmSetFramingTime(0.3f);
    mcmSetFraming(kFramingSize);
    mcmSetLeadFacing(0.5f);
    mcmSetLeadVelocity(0.5f);
    mcmDirStart(gScene.scorer, kSubjectNone);
    DirectorRuleTable t{};
    mcmDirRulesClear(&t);
    mcmDirRulesAddCondition(&t, 0x100000);
    mcmDirRulesAddAction(&t, 8, kFramingSize);
    mcmDirRulesAddAction(&t, 3, 0.5f);
    mcmDirRulesAddCondition(&t, 0x200200);   // the scorer slows down
    mcmDirRulesAddAction(&t, 11, 2200.0f);
    mcmDirLoadRules(&t);
    mcmDirSetActionObserver(logAction);
    const FixedCameraEntry* e = mcmFixedCameraEntry(p);
    logf("camera: goal scene shot from fixed position %u (%.0f, %.0f, %.0f) on subject %u", u32(p), f64(e->x), f64(e->y),
         f64(e->z), u32(gScene.scorer));
    gScene.started = 1;
    gScene.shotStart = gScene.clock;
}

void logFrame() {
    const MatchCameraWork* w = mcmWork();
    f32 p[4];
    mchGetActorPos(mchActor(gScene.scorer), p);
    ViewBasis b;
    mcmViewBasis(&b, w->target, w->eye);
    // the scorer's standing height as the camera's cheap volume gives it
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
         gScene.frames, f64(sx), f64(sy), f64(h), mchActor(gScene.scorer)->runSpeed, f64(w->eye.x), f64(w->eye.y),
         f64(w->eye.z), f64(w->target.x), f64(w->target.y), f64(w->target.z), f64(F), f64(mid.z),
         f64(mcmGetFraming()));
}

}  // namespace

void gmoGoalSceneReset() { gScene = GoalScene{}; }

void gmoGoalSceneStart(u8 scorer, u8 defending) {
    const u32 fps = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    gScene = GoalScene{};
    gScene.active = 1;
    gScene.scorer = scorer;
    gScene.defending = defending;
    gScene.length = gScene.steps = 3 * fps;
    mcmForceMode(18);
}

int gmoGoalSceneActive() { return gScene.active; }

// The scorer runs toward the nearer corner flag; the others slow to a stop.
int gmoGoalSceneStep() {
    if (!gScene.active) return 0;
    ++gScene.clock;
    for (u32 id = 0; id < 23; ++id) {
        MatchActor* a = mchActor(id);
        if (id == gScene.scorer) {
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
        gScene.active = 0;
        logf("camera: goal scene ends after %u frames", gScene.frames);
        return 2;
    }
    return 1;
}

u8 gmoGoalSceneDefending() { return gScene.defending; }

// Camera mode 18: the goal scene's follow camera.
void gmoCameraMode18() {
    if (!gScene.active) return;
    if (!gScene.started) startShot();
    mcmFollowUpdate();
    logFrame();
    ++gScene.frames;
}

f32 gmoShotProgress() {
    if (!gScene.active || gScene.length == 0) return 0.0f;
    return f32(gScene.length - gScene.steps) / f32(gScene.length);
}
u32 gmoShotElapsedFrames() { return gScene.shotStart; }
u32 gmoSceneFrameClock() { return gScene.clock; }
void gmoShotExtendTo(u32 clock) { gScene.extendTo = clock; }

// ---- the sample camera libraries, loaded into object-table slots 4 and 5

namespace {
constexpr FileId kCameraLibFile[2] = {fileMakeId(1, 0xEA00), fileMakeId(1, 0xEA01)};
}  // namespace

// A library still in its slot is handed to the camera again; another is loaded
// (the slot's load hands its entries over).
void gmoCameraLibsLoad() {
    for (u32 lib = 0; lib < 2; ++lib) {
        const int slot = int(4 + lib);
        const ObjectTable* t = stsTable(slot);
        // The block may be gone with a heap reset since: its first animation tells.
        if (t && t->fileId == kCameraLibFile[lib] && stsTableIsLoaded(slot) && t->entries[1] &&
            anmIsValid(mem::ptr<const void>(t->entries[1]))) {
            mcmSetPathEntries(lib, t->entries, 60);
            continue;
        }
        if (t && t->fileId == kCameraLibFile[lib]) stsTableForget(slot);
        stsTableLoad(kCameraLibFile[lib], slot);
    }
}
