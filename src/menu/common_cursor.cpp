/*
 * Draws and animates highlight cursors, each a menu task whose work area holds its rectangle,
 * state, frame counter and box parts. create() builds the boxes for a kind and hooks the task;
 * from then on taskMain steps the frame and pulse() turns it into alpha and size. The setters
 * write to that same work area, and the frame advances only in state 0, which is what holds a
 * cursor still in the other states. A texture copy helper at the end is independent of the cursor.
 */
#include "menu/common_cursor.h"

#include "gfx2d/layout.h"
#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"
#include "menu/menu_task.h"
#include "runtime/heap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Animation length in frames and the looks handed to the box parts. Period 0 means no animation,
// and lookB 0 means that no second box is created.
struct Kind {
    int period;
    int lookA, lookADecided;
    int lookB, lookBDecided;
};
constexpr Kind kKinds[9] = {
    {50, 1, 3, 2, 4}, {}, {}, {50, 9, 10, 0, 0}, {}, {40, 12, 12, 0, 0},
    {50, 13, 14, 0, 0}, {0, 15, 15, 0, 0}, {50, 16, 16, 0, 0},
};
constexpr f32 kPi = 3.14159265358979f;

// Kinds outside 0 to 9 become 9, which shares kind 3, so both -1 and 12 end up as 3. This keeps
// the result inside kKinds, whose entries 1, 2 and 4 are empty because they are never reached.
int mapKind(int kind) {
    if (kind < 0 || kind > 9) kind = 9;
    return (kind == 1 || kind == 2 || kind == 4 || kind == 9) ? 3 : kind;
}
const Kind& kindOf(const MnCmncsrWork* c) { return kKinds[c->kind]; }

// Runs from -1 at frame 0 to +1 at half the period and back, so a restarted animation begins at
// the low end. The period must not be 0.
f32 wave(int frame, int period) { return std::sin(2.0f * kPi * f32(frame) / f32(period) - kPi / 2.0f); }

// All points white, alpha 255 x max(0, 0.9 - factor (1 - a / 255)).
void gridAlpha(MnBoxPart* box, f32 a, f32 factor) {
    // With factor 0.65, a = 255 gives 0.9 and a point alpha of 229, while a = 63 gives about 0.41
    // and 104.
    const f32 v = std::max(0.0f, 0.9f - factor * (1.0f - a / 255.0f));
    u8 grid[16][4];
    for (auto& p : grid) p[0] = p[1] = p[2] = 255, p[3] = u8(int(255.0f * v));
    mnBoxSetColors(box, grid);
}

// The box grown by (gx, gy) around the cursor rectangle, centred after the box's own minimum.
void grow(MnCmncsrWork* c, MnBoxPart* box, f32 gx, f32 gy) {
    const f32* r = c->rect;
    const f32 want[4] = {r[0] - gx, r[1] - gy, r[2] + 2 * gx, r[3] + 2 * gy};
    if (!mnBoxSetRect(box, want)) return;
    f32 got[4];
    mnBoxGetRect(box, got);
    mnBoxSetPos(box, r[0] + r[2] / 2 - got[2] / 2, r[1] + r[3] / 2 - got[3] / 2);
}

void boxAlpha(MnCmncsrWork* c, MnBoxPart* box, f32 a) { mnBoxSetAlpha(box, u8(int(std::clamp(a * c->alphaScale, 0.0f, 255.0f)))); }

void placeByKind(MnCmncsrWork* c) {
    switch (c->kind) {
    case 0: grow(c, &c->a, 0, 0); grow(c, &c->b, 1, 1); break;
    case 6: grow(c, &c->a, 4, 4); break;
    case 7: grow(c, &c->a, 0, 0); break;
    case 5:
        if (c->state == 0) c->phase = 0;   // a moved glow pops in again
        break;
    default: break;
    }
}

void pulse(MnCmncsrWork* c) {
    const int period = kindOf(c).period;
    const bool decided = c->state == 2;
    switch (c->kind) {
    case 0: {
        const f32 s = c->pulse = wave(c->frame, period);
        gridAlpha(&c->a, decided ? 73.0f : 146.0f - 83.0f * s, 0.65f);
        break;
    }
    // The margin swings between 6.5 by 5 and 9.5 by 7; once decided it is pinned at 8 by 5. While
    // alphaOverride is set, the alpha painted by mnCmncsrSetAlpha stays and only the size moves.
    case 3: {
        if (decided) {
            grow(c, &c->a, 8, 5);
            if (!c->alphaOverride) gridAlpha(&c->a, 255, 0.4f);
            break;
        }
        const f32 s = c->pulse = wave(c->frame, period);
        if (!c->alphaOverride) gridAlpha(&c->a, 128.0f - 127.0f * s, 0.4f);
        grow(c, &c->a, 8.0f + 1.5f * s, 6.0f + s);
        break;
    }
    case 5: {
        // The pop-in is the rising half of a 12-frame wave: the margin goes from -40 to 0 and the
        // alpha from 0 to 254 by frame 6. Phase 1 starts at margin 0 too, so the size does not
        // jump at the switch.
        if (c->phase == 0) {
            const f32 s = c->pulse = wave(c->frame, 12);
            const f32 g = 20.0f * s - 20.0f;
            grow(c, &c->a, g, g);
            boxAlpha(c, &c->a, 127.0f + 127.0f * s);
            if (c->frame >= 6) c->frame = 0, c->phase = 1;
        } else {
            const f32 s = c->pulse = wave(c->frame, 40);
            const f32 g = 2.5f + 2.5f * s;
            grow(c, &c->a, g, g);
        }
        break;
    }
    case 6: {
        const f32 s = c->pulse = wave(c->frame, period);
        boxAlpha(c, &c->a, 178.0f - 50.0f * s);
        break;
    }
    case 8: {
        if (decided) break;
        const f32 s = c->pulse = wave(c->frame, period);
        gridAlpha(&c->a, 178.0f - 50.0f * s, 0.9f);
        grow(c, &c->a, 5, 5);
        break;
    }
    default: break;
    }
}

int taskMain(void* work) {
    auto* c = static_cast<MnCmncsrWork*>(work);
    const int period = kindOf(c).period;
    if (c->state == 0) c->frame = s8(c->frame + 1);
    pulse(c);
    // Wrapping after the draw lets pulse() see frame 50 of 50, which is the same point of the wave
    // as frame 0.
    if (period > 0 && c->frame >= period) c->frame = 0;
    return 0;
}
int taskInit(void* work, u32, MnTask*) {
    taskMain(work);
    return 1;
}
int taskEnd(void*) { return 1; }

MnCmncsrWork* create(int kind, void* parent) {
    MnTask* t = mnTaskCreate(taskInit, taskMain, taskEnd, sizeof(MnCmncsrWork), 0, "mnCmncsrSetSub");
    if (!t) return nullptr;
    auto* c = static_cast<MnCmncsrWork*>(mnTaskGetWork(t));
    c->task = t;
    c->kind = mapKind(kind);
    c->visible = 1;
    c->alphaScale = 1.0f;
    const Kind& k = kindOf(c);
    if (parent) {
        mnBoxCreateOnNode(&c->a, SPR_TEXTURED_GOURAUD, k.lookA, parent);
        if (k.lookB) mnBoxCreateOnNode(&c->b, SPR_TEXTURED_GOURAUD, k.lookB, parent);
    } else {
        mnBoxCreate(&c->a, SPR_TEXTURED_GOURAUD, k.lookA);
        if (k.lookB) mnBoxCreate(&c->b, SPR_TEXTURED_GOURAUD, k.lookB);
        if (c->kind == 7) {
            const u8 colour[4] = {0, 100, 140, 255};
            mnBoxSetColor(&c->a, colour);
        }
        mnBoxSetZ(&c->a, 0);
        mnBoxSetZ(&c->b, -1);
    }
    // mnCmncsrSetRect clamps sizes to 0 or more, so no rectangle it compares can match the -1
    // stored below.
    const f32 zero[4] = {0, 0, 0, 0};
    c->rect[2] = -1;   // so that the first rectangle counts as a change
    mnCmncsrSetRect(c, zero);
    mnCmncsrSetAlpha(c, 255);
    mnTaskAddHook(t);
    return c;
}

}  // namespace

MnCmncsrWork* mnCmncsrSetSub(int kind) { return create(kind, nullptr); }

MnCmncsrWork* mnCmncsrSetSubOnNode(int kind, void* parent) { return parent ? create(kind, parent) : nullptr; }

MnCmncsrWork* mnCmncsrSetSubOnPart(int kind, LayoutInst* inst, u32 anchor) {
    f32 r[4];
    // The anchor is looked up before anything is created, so a failed lookup leaves no cursor
    // behind.
    if (!lytGetAnchorRect(inst, r, anchor)) return nullptr;
    MnCmncsrWork* c = create(kind, nullptr);
    if (!c) return nullptr;
    mnCmncsrSetRect(c, r);
    const f32 z = lytGetAnchorDepth(inst, anchor);
    mnBoxSetZ(&c->a, z);
    mnBoxSetZ(&c->b, z - 1);
    return c;
}

int mnCmncsrSetRect(MnCmncsrWork* c, const f32* rect) {
    if (!c || !rect) return 0;
    const f32 r[4] = {rect[0], rect[1], std::max(rect[2], 0.0f), std::max(rect[3], 0.0f)};
    // An unchanged rectangle returns before the frame is reset, so a caller can pass the same one
    // every frame without holding the animation at its start.
    if (std::memcmp(r, c->rect, sizeof r) == 0) return 0;
    std::memcpy(c->rect, r, sizeof r);
    c->frame = 0;
    placeByKind(c);
    return 1;
}

int mnCmncsrSetPos(MnCmncsrWork* c, f32 x, f32 y) {
    if (!c) return 0;
    const f32 r[4] = {x, y, c->rect[2], c->rect[3]};
    return mnCmncsrSetRect(c, r);
}

f32* mnCmncsrGetRect(const MnCmncsrWork* c, f32* out) {
    if (!c || !out) return nullptr;
    std::memcpy(out, c->rect, sizeof c->rect);
    return out;
}

void mnCmncsrSetState(MnCmncsrWork* c, int state) {
    if (!c || c->state == state) return;
    state = std::clamp(state, 0, 2);
    c->state = state;
    const Kind& k = kindOf(c);
    const s8 restart = s8(c->kind == 7 ? -1 : 0);
    if (state == 2) {
        mnBoxSetLook(&c->a, k.lookADecided);
        if (c->kind == 0) mnBoxSetLook(&c->b, k.lookBDecided);
        // Ends a pop-in that is still running; with the frame stopped, the box would otherwise
        // stay at its shrunken size.
        if (c->kind == 5) c->phase = 1, c->frame = 0;
        else if (c->kind == 8) c->frame = 12;
        else if (c->kind != 6) c->frame = restart;
    } else if (state == 0) {
        mnBoxSetLook(&c->a, k.lookA);
        if (c->kind == 0) {
            mnBoxSetLook(&c->b, k.lookB);
            mnBoxSetVisible(&c->b, c->visible);
        }
    } else {
        // Frame 12 of 50 puts the wave at about -0.06, so a held kind 8 rests at an alpha input of
        // about 181, near the middle of its 128 to 228 range.
        if (c->kind == 8) c->frame = 12;
        else if (c->kind == 5) c->phase = 1, c->frame = 0;
        else c->frame = restart;
    }
}

int mnCmncsrGetKind(const MnCmncsrWork* c) { return c ? c->kind : 0; }

void mnCmncsrSetKind(MnCmncsrWork* c, int kind) {
    if (!c || mapKind(kind) != 3) return;
    c->kind = 3;
    mnBoxSetLook(&c->a, 9);
}

void mnCmncsrSetVisible(MnCmncsrWork* c, int on) {
    if (!c) return;
    mnBoxSetVisible(&c->a, on);
    mnBoxSetVisible(&c->b, on);
    c->visible = u8(on ? 1 : 0);
}

// Kinds 3, 5 and 7 are repainted at once, while kind 6 picks up alphaScale on its next pulse. Kind
// 0 only has the fixed alpha of its second box painted here.
void mnCmncsrSetAlpha(MnCmncsrWork* c, int alpha) {
    if (!c) return;
    c->alphaOverride = u8((alpha & 255) != 255);
    c->alphaScale = f32(alpha) / 255.0f;
    switch (c->kind) {
    case 0: gridAlpha(&c->b, 255, 0.65f); break;
    case 3: gridAlpha(&c->a, f32(alpha), 0.4f); break;
    case 5: boxAlpha(c, &c->a, 255); break;
    case 7: boxAlpha(c, &c->a, 76); break;
    default: break;
    }
}

void mnCmncsrSetLayer(MnCmncsrWork* c, int layer) {
    if (!c) return;
    mnBoxSetLayer(&c->a, layer);
    mnBoxSetLayer(&c->b, layer);
}

void mnCmncsrSetZ(MnCmncsrWork* c, f32 z) {
    if (!c) return;
    mnBoxSetZ(&c->a, z);
    mnBoxSetZ(&c->b, z - 1);
}

void mnCmncsrSetFrame(MnCmncsrWork* c, int frame) {
    if (!c) return;
    const int period = kindOf(c).period;
    // With period 50 a frame of 70 becomes 49; a kind with period 0 gets frame 0.
    c->frame = s8(std::clamp(frame, 0, std::max(period - 1, 0)));
}

void mnCmncsrDelete(MnCmncsrWork* c) {
    if (!c) return;
    // Both boxes live inside the work area, so they must go before the task does. The caller's
    // pointer is invalid afterwards.
    mnBoxDelete(&c->a);
    mnBoxDelete(&c->b);
    mnTaskKill(c->task);   // frees the work area with the task
}

TexHandle* mnTexCopyToHeap(u32 textureId, u32 newId, s32 heap) {
    const HeapId current = memGetCurrentHeap();
    // Both limits are read before either is changed, so when the target is also the current heap
    // the value put back is its real limit and not 0.
    const u32 keepCurrent = memGetLimit(current), keepTarget = memGetLimit(heap);
    memSetLimit(current, 0);
    TexHandle* h = txhCopyFromTexture(textureId, newId, heap);
    memSetLimit(current, keepCurrent);
    memSetLimit(heap, keepTarget);
    return h;
}
