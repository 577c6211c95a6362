/*
 * Runs the stadium's effect kinds, each known by a bit number, through three masks and a table of
 * state pointers. stfxCreate makes the states, stfxResume lets kinds draw and update, and
 * stfxSuspend stops both while keeping the states. The update task and the draw passes call a kind
 * only when it is created, enabled for that work and has a state. A separate test tells callers
 * whether a box lies wholly outside the view.
 */
#include "stadium/scene_effects.h"

#include "console/log.h"
#include "gfx3d/view.h"
#include "gfx3d/volatile_memory.h"
#include "runtime/heap.h"
#include "stadium/boards_sky.h"
#include "stadium/effects/effect_kinds.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_objects.h"
#include <initializer_list>
#include "stadium/stadium_scene.h"

#include <cmath>

namespace {

// A kind missing from this list, such as 6, gets no update from stfxUpdateAll even with its update
// bit set.
constexpr u8 kUpdateOrder[] = {3, 1, 2, 0, 7, 11, 12, 13, 14, 15};

u32 gCreated = 0, gDraw = 0, gUpdate = 0;
void* gStates[16] = {};
void (*gFrameHook)() = nullptr;
u32 gDrawnKinds = 0, gSteppedKinds = 0;

bool isKind(int bit) { return stfxStateBytes(bit) != 0; }

// Heap 1 is crowded in a match (the goal nets alone scatter a thousand small
// blocks over it): a state it cannot hold comes from the scene's own heap,
// which lives as long as the scene and its effects.
void createKind(int bit) {
    // An existing state is kept as it is, so creating a kind twice does not restart it; free it
    // first for a fresh one.
    if (gStates[bit] || !stfxKindCanCreate(bit)) return;
    const u32 bytes = stfxStateBytes(bit);
    void* s = memAlloc(stsEffectHeap(), bytes);
    if (!s && stsSceneHeap() != stsEffectHeap()) s = memAlloc(stsSceneHeap(), bytes);
    if (!s) {
        const HeapFreeSummary f = memHeapFreeSummary(stsEffectHeap());
        logf("stadium: effect kind 0x%x (%u bytes) not created: heap %d has %u bytes free, %u in its largest block",
             1u << bit, bytes, stsEffectHeap(), f.bytes, f.largest);
        return;
    }
    gStates[bit] = s;
    stfxKindInit(bit, s);
}

void freeKind(int bit) {
    if (!gStates[bit]) return;
    memFree(gStates[bit]);
    gStates[bit] = nullptr;
}

void drawKinds(std::initializer_list<int> bits, int pass) {
    for (int b : bits) {
        const u32 m = 1u << b;
        if (!(gCreated & gDraw & m) || !gStates[b]) continue;
        gDrawnKinds |= m;
        stfxKindDraw(b, gStates[b], pass);
    }
}

}  // namespace

void stsInit() {
    stsResetLoadState();
    stsAllocVramBuffers();
    stsSetFastDraw(0);
    stsSetDrawEnabled(0);
    stsSetEffectsEnabled(0);
    stsClearObjectArray();
    stfxClearMasks();
}

void stfxCreate(u32 mask) {
    for (int b : kStfxKindBits)
        if (mask & 1u << b) createKind(b);
    // The whole mask is recorded even if an allocation failed, which is why the draw and update
    // loops also test the state pointer.
    gCreated |= mask;
}

void stfxFree(u32 mask) {
    for (int b : kStfxKindBits)
        if (mask & 1u << b) freeKind(b);
    gCreated &= ~mask;
    gDraw &= ~mask;
    gUpdate &= ~mask;
}

void stfxSuspend(u32 mask) {
    gDraw &= ~mask;
    gUpdate &= ~mask;
}
void stfxResume(u32 mask) {
    gDraw |= mask;
    gUpdate |= mask;
}
void stfxClearMasks() { gCreated = gDraw = gUpdate = 0; }
void stfxFreeAll() {
    for (int b : kStfxKindBits) freeKind(b);
    gCreated &= ~kStfxAllKinds;
    gDraw &= ~kStfxAllKinds;
    gUpdate &= ~kStfxAllKinds;
}
u32 stfxCreatedMask() { return gCreated; }
u32 stfxDrawMask() { return gDraw; }
u32 stfxUpdateMask() { return gUpdate; }
void* stfxState(int bit) { return bit >= 0 && bit < 16 && isKind(bit) ? gStates[bit] : nullptr; }

void stfxStartSceneEffects() {
    // 0xc1 creates kinds 0, 6 and 7, but 0x41 starts only 0 and 6. Kind 7 stays idle until a later
    // call sets bit 0x80.
    stfxCreate(0xc1);
    stfxResume(0x41);
}
void stfxStartMatchEffects() {
    stfxCreate(0xc1);
    stfxResume(0x41);
    // Frees kinds 1, 2, 3, 11 and 12. Kinds 1 and 2 are then made anew, and as freeing cleared
    // their draw and update bits they stay idle until stfxEnableCrowdAndFlashes.
    stfxFree(0x180e);
    stfxCreate(0x6);
    stfxLayoutCrowd(0);
    stfxArmFlashes(8);
}
void stfxEnableCrowdAndFlashes() { stfxResume(0x86); }
void stfxCrowdToFlashes() {
    // Kinds 1 and 2 stop and kind 7 starts; the states of 1 and 2 stay allocated.
    gDraw = (gDraw & ~0x6u) | 0x80;
    gUpdate = (gUpdate & ~0x6u) | 0x80;
}
void stfxFreeCrowdFlags() { stfxFree(0x6); }
void stfxRestartCrowdFlags(int variant) {
    stfxCreate(0x6);
    stfxLayoutCrowd(variant);
}
void stfxNoOpA() {}
void stfxNoOpB() {}

void stsSetFrameHook(void (*fn)()) { gFrameHook = fn; }

void stsUpdateTask() {
    SceneConditions& c = *stsConditions();
    if (!c.drawEnabled || gfxGetVolatileState() != GFX_VOLATILE_HELD) return;
    if (gFrameHook) gFrameHook();
    // Lowered after the frame hook has run, so the hook can still see the flag raised.
    if (c.updateFlag == 1) c.updateFlag = 0;
    if (c.effectsEnabled) stsBoardTimer();
    stfxUpdateAll();
}

void stfxUpdateAll() {
    if (!stsConditions()->effectsEnabled) return;
    for (int b : kUpdateOrder) {
        const u32 m = 1u << b;
        if (!(gCreated & gUpdate & m) || !gStates[b]) continue;
        gSteppedKinds |= m;
        stfxKindUpdate(b, gStates[b]);
    }
}

void stfxDrawPassFront() { drawKinds({15}, 0); }
void stfxDrawPassCrowd() { drawKinds({11, 12, 3, 1, 2, 0}, 1); }
void stfxDrawPassGlow() { drawKinds({6}, 2); }
// Kind 7 is drawn here and again in the flash pass; the pass number, 3 or 4, lets its draw code
// tell the two apart.
void stfxDrawPassAir() { drawKinds({7, 13, 14}, 3); }
void stfxDrawPassFlash() { drawKinds({7}, 4); }

// Reading clears the record, so each call reports the kinds drawn since the previous one.
u32 stfxTakeDrawnKinds() {
    const u32 k = gDrawnKinds;
    gDrawnKinds = 0;
    return k;
}
u32 stfxTakeSteppedKinds() {
    const u32 k = gSteppedKinds;
    gSteppedKinds = 0;
    return k;
}

// Returns 1 only when all eight corners lie beyond the same clip plane. A box that merely
// straddles a plane, or surrounds the view, gives 0 and is drawn.
int stfxBoxCulled(int kind, const f32* data, int coordMode) {
    f32 s[3], t[3];
    const f32 x = data[0], y = data[1], z = data[2];
    switch (coordMode) {
    // Position and size get the same scale: in mode 0, a position of 100, 50, -20 becomes -20, 10,
    // -4.
    case 0: s[0] = -0.2f, s[1] = 0.2f, s[2] = 0.2f, t[0] = -0.2f * x, t[1] = 0.2f * y, t[2] = 0.2f * z; break;
    case 1: s[0] = -20, s[1] = -20, s[2] = 20, t[0] = -20 * x, t[1] = -20 * y, t[2] = 20 * z; break;
    default: s[0] = s[1] = s[2] = 1, t[0] = x, t[1] = y, t[2] = z; break;
    }
    static const f32 kCube[8][3] = {{-1, 1, 1}, {-1, -1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, 1, -1}, {-1, -1, -1}, {1, 1, -1}, {1, -1, -1}};
    f32 corners[8][3];
    // For kind 0, eight corners relative to the position follow it, so data must hold 27 floats.
    // Otherwise data[3] is half the edge of a cube: 10 in mode 0 gives corners 2 units either side
    // of the centre.
    if (kind == 0) {
        for (int k = 0; k < 8; ++k)
            for (int a = 0; a < 3; ++a) corners[k][a] = data[3 + 3 * k + a];
    } else {
        for (f32& v : s) v *= data[3];
        for (int k = 0; k < 8; ++k)
            for (int a = 0; a < 3; ++a) corners[k][a] = kCube[k][a];
    }
    // Row vectors: p' = (p * scale + t) * view * projection.
    const f32* v = vwGetViewMatrix()->m;
    const f32* p = vwGetProjectionMatrix()->m;
    u32 mask = 0x3f;
    for (auto& c : corners) {
        const f32 w0[4] = {c[0] * s[0] + t[0], c[1] * s[1] + t[1], c[2] * s[2] + t[2], 1};
        f32 w1[4], w2[4];
        for (int j = 0; j < 4; ++j) w1[j] = w0[0] * v[j] + w0[1] * v[4 + j] + w0[2] * v[8 + j] + w0[3] * v[12 + j];
        for (int j = 0; j < 4; ++j) w2[j] = w1[0] * p[j] + w1[1] * p[4 + j] + w1[2] * p[8 + j] + w1[3] * p[12 + j];
        const f32 w = std::fabs(w2[3]);
        u32 code = 0;
        if (w2[0] > w) code |= 1;
        if (w2[0] < -w) code |= 2;
        if (w2[1] > w) code |= 4;
        if (w2[1] < -w) code |= 8;
        if (w2[2] > w) code |= 16;
        if (w2[2] < -w) code |= 32;
        // Keeps only the planes that every corner so far is beyond. Codes 1 and then 5 leave 1; a
        // following 4 leaves 0, and the box counts as visible at once.
        mask &= code;
        if (mask == 0) return 0;
    }
    return 1;
}

void stfxSetEffectBuffer() {}
