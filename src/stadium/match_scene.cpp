// Least form of the stadium scene's match services until the scene itself
// lands: the switches are kept so that the camera's presets can be seen.
#include "stadium/match_scene.h"

#include "gfx3d/camera.h"
#include "matchview/match_camera.h"

namespace {

// Draw-layer bytes of the objects at load.
constexpr u8 kLayersAtLoad[kSceneObjects] = {3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2,
                                             0, 2, 2, 2, 2, 3, 3, 1, 2, 2, 0, 0, 3};

// hiddenParts works the other way round from visible: a set bit hides a part. The zeroed start
// therefore has all parts showing but each object switched off, while the effect mask starts with
// all bits on.
struct Objects {
    u8 visible[kSceneObjects];
    u8 mip[kSceneObjects];
    u8 clip[kSceneObjects];
    u8 layer[kSceneObjects];
    u32 hiddenParts[kSceneObjects];
    u8 refresh;
    u8 shotPlaying;
    u8 shotVariant;
    u32 shotFrames;
    u32 fxMask = 0xffffffffu;
} g;

bool valid(int o) { return o >= 0 && o < kSceneObjects; }

}  // namespace

void stsStartMatchScene() { camSetUpdateHook(mcmScenePartsFrame); }
void stsStop() { camSetUpdateHook(nullptr); }

void stsSetObjectVisible(int o, int on) {
    if (valid(o)) g.visible[o] = on ? 1 : 0;
}
void stsSetObjectsVisible(int first, int count, int on) {
    for (int i = 0; i < count; ++i) stsSetObjectVisible(first + i, on);
}
void stsSetObjectPartVisible(int o, int part, int on) {
    // The part number is a bit position in a 32-bit word, hence the limit of 31. Hiding part 3
    // sets bit value 8, and showing it clears that bit alone.
    if (!valid(o) || part < 0 || part > 31) return;
    if (on) g.hiddenParts[o] &= ~(1u << part);
    else g.hiddenParts[o] |= 1u << part;
}
void stsSetObjectMipMode(int o, int mode) {
    // A mode of 255 leaves the current one in place.
    if (valid(o) && mode != 255) g.mip[o] = u8(mode);
}
void stsSetObjectClip(int o) {
    if (valid(o)) g.clip[o] = 1;
}
void stsSetObjectClipOff(int o) {
    if (valid(o)) g.clip[o] = 0;
}
void stsResetObjectFlags() {
    // Only the layers are restored; visibility, parts, clip and mip modes keep their values.
    for (int o = 0; o < kSceneObjects; ++o) g.layer[o] = kLayersAtLoad[o];
}
void stsShowAllObjects() {
    for (int o = 0; o < kSceneObjects; ++o) {
        g.visible[o] = 1;
        g.hiddenParts[o] = 0;
        g.clip[o] = 0;
    }
}
// Copies from b to a.
void stsCopyObjectVisible(int a, int b) {
    if (valid(a) && valid(b)) g.visible[a] = g.visible[b];
}
int stsObjectVisible(int o) { return valid(o) ? g.visible[o] : 0; }
int stsObjectPartVisible(int o, int part) {
    return valid(o) && part >= 0 && part < 32 ? !(g.hiddenParts[o] >> part & 1) : 0;
}
int stsObjectMipMode(int o) { return valid(o) ? g.mip[o] : 0; }
int stsObjectClip(int o) { return valid(o) ? g.clip[o] : 0; }
int stsObjectLayer(int o) { return valid(o) ? g.layer[o] : 0; }
void stsSetObjectLayer(int o, int layer) {
    if (valid(o)) g.layer[o] = u8(layer);
}
int stsSceneFlag8() { return 0; }
void stsSetRefreshFlag() { g.refresh = 1; }
u8 stsRefreshFlag() { return g.refresh; }

// The shot player runs a fixed length until the scene's shot data land.
void stsShotLoad(int variant) { g.shotVariant = u8(variant & 3); }
void stsShotStart() {
    g.shotPlaying = 1;
    g.shotFrames = 0;
}
int stsShotFrameLooped() {
    // With no shot playing the answer is 1. A running shot gets 0 however long it lasts, so only
    // stsShotStop or the counted variant ends it.
    if (!g.shotPlaying) return 1;
    ++g.shotFrames;
    return 0;
}
int stsShotFrameCounted() {
    if (!g.shotPlaying) return 1;
    // The first 119 calls after a start return 0. The 120th clears the playing flag and returns 1,
    // as do later calls until the next start.
    if (++g.shotFrames >= 120) {
        g.shotPlaying = 0;
        return 1;
    }
    return 0;
}
int stsShotIsPlaying() { return g.shotPlaying; }
void stsShotStop() {
    g.shotPlaying = 0;
    g.shotFrames = 0;
}

// Suspensions are bits and are not counted, so one resume undoes any number of suspends of the
// same effect.
void stfxSuspend(u32 mask) { g.fxMask &= ~mask; }
void stfxResume(u32 mask) { g.fxMask |= mask; }
void stfxSetLightGlowOn(int on) {
    // The glow shares the mask with suspend and resume, so whichever call comes last decides its
    // bit.
    if (on) g.fxMask |= kStfxLightGlow;
    else g.fxMask &= ~kStfxLightGlow;
}
u32 stfxActiveMask() { return g.fxMask; }
