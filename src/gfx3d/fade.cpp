/*
 * Covers the picture with a coloured sprite whose strength follows a level, from 0 for covered to
 * 128 for fully visible. The level moves in one of two ways: fadeStep advances a timed fade by one
 * step per call, or a polled request sets it directly from its own amount. Both write the same
 * overlay, so the later one wins. The clear colour is kept apart and reaches the display only when
 * it is applied.
 */
#include "gfx3d/fade.h"

#include "console/gu.h"
#include "gfx3d/display_core.h"
#include "gfx3d/display_frame.h"

namespace {

FadeOverlay gOverlay{0, 128.0f, 0, 0, {0, 0, 0}, 0};
FadeRequest gRequest{};
u32 gClear[4] = {0, 0, 0, 128};

// Holds a position and nothing else, in the layout that GU_VERTEX_16BIT describes to the draw
// call; a further field would shift the second corner.
struct CoverVertex {
    s16 x, y;
    u16 z;
};
static_assert(sizeof(CoverVertex) == 6);

}  // namespace

// The level is not reset, so the fade goes on from the present picture, and the colour of the last
// fade out stays in use.
void fadeStartIn(u32 frames) {
    gOverlay.state = 1;
    gOverlay.frames = frames;
    gOverlay.count = 0;
}

void fadeStartOut(u32 frames, int, u32 r, u32 g, u32 b) {
    gOverlay.state = 3;
    gOverlay.frames = frames;
    gOverlay.count = 0;
    gOverlay.colour[0] = r;
    gOverlay.colour[1] = g;
    gOverlay.colour[2] = b;
}

// The ends become the settled states 0 and 2; a level between them becomes state 4, which fadeStep
// leaves alone.
void fadeSetLevel(f32 x) {
    if (x <= 0.0f) {
        gOverlay.level = 0.0f;
        gOverlay.state = 0;
    } else if (x >= 128.0f) {
        gOverlay.level = 128.0f;
        gOverlay.state = 2;
    } else {
        gOverlay.level = x;
        gOverlay.state = 4;
    }
}

int fadeIsSettled() { return gOverlay.state == 0 || gOverlay.state == 2 ? 1 : 0; }
int fadeIsClearState() { return gOverlay.state == 2 ? 1 : 0; }
void fadeSetAux(u16 v) { gOverlay.auxValue = v; }
FadeOverlay& fadeOverlay() { return gOverlay; }

void fadeStep() {
    FadeOverlay& o = gOverlay;
    switch (o.state) {
    case 1:
        // A fade over 4 frames adds 32 per step. One that starts part-way reaches 128 early and is
        // held there by the clamp, but the state changes only when count reaches frames. With 0
        // frames the quotient is infinite, is clamped, and the fade ends on its first step.
        o.level += 128.0f / f32(o.frames);
        if (o.level > 128.0f) o.level = 128.0f;
        o.count += 1;
        if (o.count >= o.frames) {
            o.level = 128.0f;
            o.state = 2;
        }
        break;
    case 3:
        o.level -= 128.0f / f32(o.frames);
        if (o.level < 0.0f) o.level = 0.0f;
        o.count += 1;
        if (o.count >= o.frames) {
            o.level = 0.0f;
            o.state = 0;
        }
        break;
    case 5:
    case 6:
        o.count += 1;
        // Both hold states pin the level for the given number of frames and then settle, 5 as
        // clear and 6 as covered.
        o.level = o.state == 5 ? 128.0f : 0.0f;
        if (o.count >= o.frames) {
            o.count = o.frames;
            o.state = o.state == 5 ? 2 : 0;
        }
        break;
    default: break;
    }
}

void fadeDrawOverlay() {
    const int v = 128 - int(gOverlay.level + 0.5f);
    if (v == 0) return;
    // Scales 0..128 to an alpha byte: level 64 gives v 64 and alpha 128. At v 128 doubling would
    // give 256, which does not fit the byte, hence 255.
    const u32 alpha = v < 128 ? u32(2 * v) : 255u;
    gfxListBegin(0);
    // gfxListBegin gives no result, so the open state is the only sign that a list can take these
    // commands.
    if (gfxListBuffer().openState != 1) return;
    // The vertices are taken from the open list's own memory and so last as long as the list that
    // draws them.
    auto* q = static_cast<CoverVertex*>(sceGuGetMemory(2 * sizeof(CoverVertex)));
    if (q) {
        q[0] = {0, 0, 65535};
        q[1] = {480, 272, 65535};
    }
    sceGuDisable(GU_DEPTH_TEST);
    sceGuDepthMask(0);
    sceGuDisable(GU_ALPHA_TEST);
    sceGuEnable(GU_BLEND);
    sceGuBlendFunc(0, 2, 3, 0, 0);
    sceGuColor(alpha << 24 | (gOverlay.colour[2] & 0xff) << 16 | (gOverlay.colour[1] & 0xff) << 8 |
               (gOverlay.colour[0] & 0xff));
    sceGuDisable(GU_TEXTURE_2D);
    sceGuShadeModel(0);
    if (q) sceGuDrawArray(GU_SPRITES, GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, q);
    // Later lists inherit the GE state, so texturing and the depth test are switched back on as
    // gfxInit left them.
    sceGuEnable(GU_TEXTURE_2D);
    sceGuEnable(GU_DEPTH_TEST);
    gfxListEnd();
}

void fadeOverlayTask() {
    fadeStep();
    fadeDrawOverlay();
}

// Meant to be called repeatedly with the same direction: the first call starts the fade, and later
// ones return 0 until fadeRequestTask has finished it. Another direction starts afresh from that
// direction's end point, and the step may change while the fade runs.
int fadeRequest(int direction, int step) {
    gRequest.step = u8(step);
    if (direction != gRequest.direction) gRequest.state = 0;
    if (gRequest.state == 2) return 1;
    if (gRequest.state == 1) return 0;
    gRequest.direction = direction;
    gRequest.state = 1;
    // Called here for its black colour; the state it sets is replaced by fadeSetLevel just below.
    fadeStartOut(1, 0, 0, 0, 0);
    if (direction == 1) {
        gRequest.amount = 0;
        fadeSetLevel(128.0f);
    } else {
        gRequest.amount = 255;
        fadeSetLevel(0.0f);
    }
    return 0;
}

void fadeRequestTask() {
    if (gRequest.state != 1) return;
    int amount = gRequest.amount;
    if (gRequest.direction == 1) amount += gRequest.step;
    else if (gRequest.direction == 0) amount -= gRequest.step;
    amount = amount < 0 ? 0 : (amount > 255 ? 255 : amount);
    gRequest.amount = s16(amount);
    // The factor is 128 / 255, so amount 255 gives level 0. With step 16 a fade out climbs to 240
    // and is cut from 256 to 255 on its sixteenth run, which settles the overlay and finishes the
    // request.
    fadeSetLevel(128.0f - 0.5019608f * f32(amount));
    if (fadeIsSettled()) gRequest.state = 2;
}

void fadeResetRequest() {
    gRequest.state = 0;
    fadeSetLevel(128.0f);
}

int fadeRequestIdle() { return gRequest.state == 0 || gRequest.state == 2 ? 1 : 0; }
int fadeInFinished() { return gRequest.direction == 0 && gRequest.state == 2 ? 1 : 0; }

int fadeIsPictureClear() {
    // For a fade out the picture counts as clear only before the start; a running or finished one
    // hides it at least partly.
    if (gRequest.direction == 1) return gRequest.state == 0 || gRequest.state >= 3 ? 1 : 0;
    if (gRequest.direction == 0) return gRequest.state >= 2 ? 1 : 0;
    return 1;
}

void fadeInit() {
    gRequest = FadeRequest{};
    fadeStartIn(1);
}

const FadeRequest& fadeRequestState() { return gRequest; }

void fadeSetClearColor(u32 r, u32 g, u32 b, u32 a) {
    gClear[0] = r;
    gClear[1] = g;
    gClear[2] = b;
    gClear[3] = a;
}
void fadeResetClearColor() { fadeSetClearColor(0, 0, 0, 128); }
void fadeApplyClearColor() { gfxSetClearAlpha(gClear[0], gClear[1], gClear[2], gClear[3]); }
