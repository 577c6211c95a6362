/*
 * Plays camera shots out of the prop set block, moving the camera between a start and an end key
 * while a command list sets up fog, effects and hidden objects. stsStartCameraSequence picks the
 * shots and resets the shared gPlayer; after that one play or loop call per frame runs
 * frameOfShot, which reads the commands on a shot's first frame and places the camera on each
 * frame. A return of 1 means finished or unable to play, and leaves active set:
 * stsEndCameraSequence must still free the effects.
 */
#include "stadium/camera_shots.h"

#include "gfx3d/camera.h"
#include "gfx3d/volatile_memory.h"
#include "runtime/scene_files.h"
#include "runtime/settings.h"
#include "stadium/effects/effect_kinds.h"
#include "stadium/scene_blocks.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_objects.h"
#include "stadium/stadium_scene.h"

#include <cmath>

namespace {

struct Player {
    // stop is the position where a looping sequence ends; toggle is 0 when the next frame has to
    // set the shot up.
    int position = 0, stop = -1;
    u32 remaining = 0, frame = 0, toggle = 0;
    int mode = 0;
    u8 restricted = 0, noGiantFlag = 0, active = 0;
};
Player gPlayer;

u32 shotCount() {
    const SceneBlock& b = stsBlocks().propSet;
    return b.p ? rdU32(b.p) : 0;
}

// The bytes of shot i up to the block's end; null when it has no room for its keys.
const u8* shot(u32 i, u32* avail) {
    const SceneBlock& b = stsBlocks().propSet;
    const u8* p = static_cast<const u8*>(stsPropSetItem(i));
    if (!p || p < b.p || p >= b.p + b.size) return nullptr;
    *avail = u32(b.p + b.size - p);
    return *avail >= kShotHeaderBytes ? p : nullptr;
}

// Zero counts as 1 because applyKey divides by this.
u32 duration(const u8* s) {
    const u32 d = rdU32(s);
    return d ? d : 1;
}

void effects(u32 flags) {
    // 0x69f covers the bits tested below except 0x40, so a restricted sequence can start just that
    // effect.
    if (gPlayer.restricted) flags &= ~0x69fu;
    if (flags & 3) {
        stfxCreate(0x2);
        stfxLayoutCrowdFlags(flags & 1 ? 0 : 1);
        stfxResume(0x2);
    }
    if (flags & 0xc) {
        stfxCreate(0x4);
        stfxLayoutBanners(flags & 4 ? 0 : 1);
        stfxResume(0x4);
    }
    if ((flags & 0x10) && !gPlayer.noGiantFlag) stfxCreate(0x8), stfxResume(0x8);
    if (flags & 0x40) stfxCreate(0x40), stfxResume(0x40);
    if (flags & 0x80) {
        stfxCreate(0x80);
        stfxArmFlashes(4);
        stfxResume(0x80);
    }
    if (flags & 0x200) stfxCreate(0x800), stfxResume(0x800);
    if (flags & 0x400) stfxCreate(0x1000), stfxResume(0x1000);
}

// Runs a command list; it stops at its end code or at the block's end.
void runCommands(const u8* p, u32 avail) {
    u32 at = kShotHeaderBytes;
    auto word = [&](u32* out) {
        // at never passes avail, since shot() grants the header and each read checks 4 bytes; the
        // unsigned subtraction relies on it.
        if (avail - at < 4) return false;
        *out = rdU32(p + at);
        at += 4;
        return true;
    };
    u32 code;
    while (word(&code)) {
        fogApply();
        if (code == kShotEnd) return;
        u32 arg;
        switch (code) {
        case kShotFog:
            if (!word(&arg)) return;
            if (arg & 1) fogDisable();
            break;
        case kShotEffects:
            if (!word(&arg)) return;
            effects(arg);
            break;
        case kShotHideParts:
            for (;;) {
                // The object and mask pairs end at a word whose top byte is 0xff. It is left
                // unread because it is the next command's code.
                if (avail - at < 4 || (rdU32(p + at) >> 24) == 0xff) break;
                u32 object, mask;
                if (!word(&object) || !word(&mask)) return;
                if (object >= u32(kSceneObjects)) continue;
                for (int i = 0; i < 10; ++i)
                    if (mask >> i & 1) stsSetObjectPartVisible(int(object), i, 0);
            }
            break;
        case kShotHideObjects:
            if (!word(&arg)) return;
            for (int i = 0; i < kSceneObjects; ++i)
                if (arg >> i & 1) stsSetObjectVisible(i, 0);
            break;
        default: break;
        }
    }
}

void applyKey(const u8* s, u32 frame) {
    const f32 t = f32(frame) / f32(duration(s));
    // Curve a eases the focal value and x and z; curve b eases y alone, so height can move at its
    // own pace.
    const f32 a = stsShotEase(rdU16(s + 4), t), b = stsShotEase(rdU16(s + 6), t);
    auto at = [&](u32 off) { return rdF32(s + off); };
    camSetFocal(at(8) + a * (at(36) - at(8)));
    auto key = [&](u32 from, u32 to) {
        return Vec4{at(from) + a * (at(to) - at(from)), at(from + 4) + b * (at(to + 4) - at(from + 4)),
                    at(from + 8) + a * (at(to + 8) - at(from + 8)), 0};
    };
    const Vec4 eye = key(12, 40), target = key(24, 52);
    camSetEye(&eye);
    camSetTarget(&target);
}

// One frame of the shot at the position; true when that shot ended.
bool frameOfShot() {
    u32 avail = 0;
    const u8* s = shot(u32(gPlayer.position), &avail);
    if (!s) return true;
    if (gPlayer.toggle % 2 == 0) {
        if (gfxGetVolatileState() == GFX_VOLATILE_HELD) {
            stsShowAllObjects();
            // kSequenceEffects is the union of the bits effects() creates, so what the previous
            // shot started is suspended before this shot's list picks its own.
            stfxSuspend(kSequenceEffects);
            stsSetUpdateFlag();
            stsResetObjectFlags();
            runCommands(s, avail);
        }
        gPlayer.frame = 0;
        ++gPlayer.toggle;
    }
    applyKey(s, gPlayer.frame);
    // Frames 0 to duration are shown so that t reaches 1: a duration of 60 takes 61 calls.
    if (++gPlayer.frame > duration(s)) {
        gPlayer.toggle = 0;
        return true;
    }
    return false;
}

}  // namespace

// At t = 0.5 curve 1 gives 0.29, curve 2 gives 0.71 and curve 3 gives 0.5; each runs from 0 to 1.
f32 stsShotEase(int curve, f32 t) {
    constexpr f32 kPi = 3.14159265f;
    switch (curve) {
    case 1: return 1 + std::cos(kPi + t * kPi / 2);
    case 2: return std::sin(t * kPi / 2);
    case 3: return 0.5f * (1 + std::cos(kPi + t * kPi));
    default: return t;
    }
}

void stsSetCameraShotMode(int mode, int restricted) {
    gPlayer.mode = mode;
    gPlayer.restricted = u8(restricted ? 1 : 0);
}

void stsPickCameraShots() {
    const u32 n = shotCount();
    const int r = n ? rndInt(int(n)) : 0;
    // Mode 1 plays one random shot; mode 2 plays a pair from an even index, so r = 5 gives shots 4
    // and 5.
    if (gPlayer.mode == 1) gPlayer.position = gPlayer.stop = r, gPlayer.remaining = 1;
    else if (gPlayer.mode == 2) gPlayer.position = gPlayer.stop = r - r % 2, gPlayer.remaining = 2;
    else gPlayer.position = gPlayer.stop = 0, gPlayer.remaining = n;
    // An empty table finishes at once.
    if (!n) gPlayer.remaining = 0;
}

void stsStartCameraSequence() {
    stsPickCameraShots();
    gPlayer.toggle = 0;
    gPlayer.noGiantFlag = 0;
    gPlayer.active = 1;
}

int stsPlayCameraShots() {
    if (gfxGetVolatileState() != GFX_VOLATILE_HELD) return 1;
    if (!gPlayer.remaining || u32(gPlayer.position) >= shotCount()) return 1;
    if (frameOfShot()) {
        ++gPlayer.position;
        --gPlayer.remaining;
        if (!gPlayer.remaining || u32(gPlayer.position) >= shotCount()) return 1;
    }
    return 0;
}

int stsPlayCameraShotsNoGiantFlag() {
    gPlayer.noGiantFlag = 1;
    return stsPlayCameraShots();
}

int stsLoopCameraShots() {
    if (gfxGetVolatileState() != GFX_VOLATILE_HELD) return 1;
    const u32 n = shotCount();
    if (!n) return 1;
    if (frameOfShot()) {
        // Looping ignores remaining and ends on coming back to stop: with three shots from 0 it
        // plays 0, 1, 2 and then returns 1. toggle is 0 again, so a further call begins another
        // round.
        gPlayer.position = u32(gPlayer.position) + 1 >= n ? 0 : gPlayer.position + 1;
        if (gPlayer.position == gPlayer.stop) return 1;
    }
    return 0;
}

void stsEndCameraSequence() {
    stfxFree(kSequenceEffects);
    fogApply();
    gPlayer.active = 0;
    gPlayer.noGiantFlag = 0;
}

int stsIsCameraSequenceActive() { return gPlayer.active; }
void stsSetCameraSequenceActive(int on) { gPlayer.active = u8(on); }
int stsCameraShotPosition() { return gPlayer.position; }
u32 stsCameraShotCount() { return shotCount(); }

u32 stsCameraSequenceFrames() {
    u32 total = 0, avail;
    for (u32 i = 0; i < shotCount(); ++i)
        if (const u8* s = shot(i, &avail)) total += duration(s) + 1;
    return total;
}

void stsShotLoad(int variant) {
    stsLoadPropSet(variant);
    stsSetCameraShotMode(0, 0);
}
void stsShotStart() { stsStartCameraSequence(); }
int stsShotFrameLooped() { return gPlayer.active ? stsLoopCameraShots() : 1; }
int stsShotFrameCounted() { return gPlayer.active ? stsPlayCameraShots() : 1; }
int stsShotIsPlaying() { return gPlayer.active; }
void stsShotStop() {
    if (gPlayer.active) stsEndCameraSequence();
}
