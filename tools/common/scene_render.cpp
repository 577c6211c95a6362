/*
 * Runs the stadium scene outside the program: begin boots the console, display and two heaps,
 * start feeds the scene's load callbacks from a map of files, and frame or sequence draws into the
 * buffer that grab reads back. The order is begin, start, frames, stop, end, since each step
 * builds on the one before. The camera choice sits in file-level variables, so it outlives a scene
 * until setCamera changes it.
 */
#include "scene_render.h"

#include "picture_files.h"

#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/camera.h"
#include "gfx3d/display_core.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/render_state.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "gfx3d/volatile_memory.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/scene_files.h"
#include "stadium/camera_shots.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_effects.h"
#include "stadium/stadium_scene.h"

#include <cstring>

namespace scnr {

namespace {

constexpr u32 kSky = 0xFF000000u;
// The broadcast view from the main stand (game units).
constexpr f32 kBroadcastEye[3] = {0, -9000, 19000}, kBroadcastTarget[3] = {0, 0, 0};
constexpr f32 kFocal = 400;
bool gOwnCamera = false;
f32 gEye[3], gTarget[3];

// The loader's delivery of one file: a raw block on heap 1 and the callback with the expand flag.
bool deliver(const std::map<u32, std::vector<u8>>& files, u32 id, void (*cb)(const FileLoadResult*), int slot,
             std::string* why) {
    auto it = files.find(id);
    if (it == files.end()) {
        *why = "scene file " + std::to_string(id) + " is missing";
        return false;
    }
    void* raw = memAlloc(1, u32(it->second.size()));
    if (!raw) {
        *why = "no room for scene file " + std::to_string(id);
        return false;
    }
    // The callback works on a copy from heap 1, so the caller's map stays as it was and can serve
    // another start.
    std::memcpy(raw, it->second.data(), it->second.size());
    FileLoadResult r{};
    const u32 data[2] = {1, u32(slot)};
    std::memcpy(r.callerData, data, sizeof data);
    r.fileId = id;
    r.data = mem::addrOf(raw);
    r.size = u32(it->second.size());
    cb(&r);
    return true;
}

// The camera's frame, then the scene's tasks into a cleared draw buffer.
void drawTasks() {
    // frame and sequence set the camera before they call this; the update comes ahead of the
    // drawing so that the tasks see the new view.
    camFrameUpdate();
    picf::startFrame(kSky);
    stsUpdateTask();
    stsDrawTaskFirst();
    mdiPoseTask();
    stsDrawTaskStands();
    mdiDrawTask();   // the presentation's models, between the stands and the last layer as in the program
    stsDrawTaskLast();
}

}  // namespace

bool begin(std::string* why) {
    mem::init();
    mem::reset();
    kernel::boot();
    txmInit();
    gfxInit();
    memInit();
    memCreateHeap(1, 0x09000000, 0x09600000);
    memCreateHeap(5, 0x09600000, 0x09E00000);
    memSetCurrentHeap(1);
    vwInit();
    rstMaterialDefaults();
    gfxVolatileAcquire();
    if (gfxGetVolatileState() != GFX_VOLATILE_HELD) {
        *why = "the volatile memory could not be held";
        return false;
    }
    camInit();
    camSetDefaults();
    stfxInit();
    stsSettings(5, 1);
    stsSetConditionsHook(stsSceneConditions);
    return true;
}

void end() {
    memShutdown();
    kernel::halt();
}

bool start(const std::map<u32, std::vector<u8>>& files, const Conditions& c, std::string* why) {
    stsSetConditions(c.stadium, 0, c.night ? 1 : 0, 0);
    stsSetScenePreset(c.preset);
    stsSetSceneVariant(1);
    stsSetCrowdLevels(c.crowd[0], c.crowd[1]);
    stsResetLoadState();
    stsSelectSceneBase();
    // The light file is asked for when both crowd levels are non-zero; with levels 1 and 0 a map
    // without it still starts.
    const bool both = c.crowd[0] && c.crowd[1];
    // The chain stops at the first file missing, whose message is the one reported. The ids come
    // from the scene itself, so its conditions and base must be chosen above.
    if (!deliver(files, 74444, stsOnSlotFileLoaded, 0, why) ||
        !deliver(files, stsGetSceneBaseFileId(), stsOnBaseFileLoaded, 1, why) ||
        (both && !deliver(files, stsGetLightFileId(), stsOnSlotFileLoaded, 4, why)) ||
        (stsGetPresetFileId() && !deliver(files, stsGetPresetFileId(), stsOnPresetFileLoaded, 3, why)) ||
        !deliver(files, stsGetSceneFileId(), stsOnSceneFileLoaded, 2, why) ||
        !deliver(files, 74592, stsOnSlotFileLoaded, 5, why))
        return false;
    stsStartMatchScene();
    stsSetDrawEnabled(1);
    return true;
}

void stop() { stsStop(); }

void setCamera(const f32* eye, const f32* target) {
    // Both pointers are needed; with either null the broadcast view returns. The values are
    // copied, so the caller's arrays may go away afterwards.
    gOwnCamera = eye && target;
    if (!gOwnCamera) return;
    std::memcpy(gEye, eye, sizeof gEye);
    std::memcpy(gTarget, target, sizeof gTarget);
}

void frame() {
    const f32* e = gOwnCamera ? gEye : kBroadcastEye;
    const f32* t = gOwnCamera ? gTarget : kBroadcastTarget;
    camSetEyeXyz(e[0], e[1], e[2]);
    camSetTargetXyz(t[0], t[1], t[2]);
    camSetFocal(kFocal);
    camSetNearFar(50, 60000);
    drawTasks();
}

texw::Picture grab() { return picf::grabDrawBuffer(); }

bool sequence(int kind, std::vector<texw::Picture>* out, std::string* why) {
    stsShotLoad(kind);
    if (stsCameraShotCount() == 0) {
        *why = "the scene has no camera shots for kind " + std::to_string(kind);
        return false;
    }
    stsShotStart();
    int done = 0;
    // The frame on which the sequence reports its end is still drawn and kept, so at least one
    // picture comes out; the count bounds a sequence that does not end.
    for (u32 i = 0; !done && i < 100000; ++i) {
        done = stsShotFrameCounted();
        camSetNearFar(50, 60000);
        drawTasks();
        out->push_back(grab());
    }
    stsShotStop();
    return true;
}

bool project(f32 x, f32 y, f32 z, int* sx, int* sy) {
    // Game space becomes scene space, a fifth of the size with x negated: (1000, -500, 0) turns
    // into (-200, -100, 0).
    const f32 p[3] = {-0.2f * x, 0.2f * y, 0.2f * z};
    const f32* m = vwGetViewMatrix()->m;
    f32 v[3];
    for (int j = 0; j < 3; ++j) v[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
    // A point level with the eye or behind it has no place on the screen; sx and sy are left
    // untouched.
    if (v[2] <= 0) return false;
    // Offsets are taken from the screen's centre, (240, 136), and are not clipped, so true can
    // come with coordinates outside the 480 x 272 picture.
    const f32 k = vwState().screenDistance / kVwAspect;
    *sx = int(240.0f + k * v[0] / v[2]);
    *sy = int(136.0f + k * v[1] / v[2]);
    return true;
}

}  // namespace scnr
