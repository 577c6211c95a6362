/*
 * Supplies menu colours and the GS state nodes that carry drawing state at a set depth. One clock,
 * gPhase with gWraps, is advanced by mnUiColorTick, and the rainbow and pulse functions work out
 * their colour from it when called, so all users stay in step. Filter nodes live in a shared pair
 * of slots, while render pairs and clip windows are heap records that the caller frees, each
 * holding two nodes handled together.
 */
#include "menu/ui_colour.h"

#include "gfx2d/layout.h"
#include "runtime/heap.h"

#include <cstring>

namespace {
// Callers pick colours by position: entry 2 is the starting colour of new text items and entry 11
// the base of the pulse, so reordering changes what they show.
constexpr u8 kPalette[kUiPaletteSize][4] = {
    {255, 255, 255, 255}, {0, 0, 0, 255},       {255, 255, 255, 255}, {255, 255, 255, 255},
    {100, 100, 100, 255}, {0, 0, 0, 255},       {240, 240, 240, 255}, {180, 255, 0, 255},
    {240, 255, 48, 255},  {255, 186, 48, 255},  {255, 120, 92, 255},  {20, 100, 240, 255},
};
constexpr f32 kPulseHigh = 240.0f, kPulseLow = 128.0f;

f32 gPhase = 0.0f;
u16 gWraps = 0;
GsStateNode* gFilter[2] = {nullptr, nullptr};
constexpr f32 kFilterDepth[2] = {16000.0f, 12500.0f};
constexpr u64 kTex1Linear = 0x61, kTex1Nearest = 1;
}  // namespace

const u8 (*mnUiColorPalette())[4] { return kPalette; }

// Returns 0, or -1 for a null out and -2 for an index outside 0..11, leaving out untouched.
int mnUiColorGet(int index, u8* out) {
    if (!out) return -1;
    if (index < 0 || index >= kUiPaletteSize) return -2;
    std::memcpy(out, kPalette[index], 4);
    return 0;
}

int mnUiColorTick() {
    gPhase += 1.0f;
    // Once started the phase runs from 1 to 120: the next tick wraps it to 1, and 0 occurs only at
    // the start or after a reset. When gWraps overflows from 65535 to 0 it still goes from odd to
    // even, which is what the rainbow reads.
    if (gPhase > 120.0f) {
        gPhase -= 120.0f;
        gWraps = u16(gWraps + 1);
    }
    return 0;
}

int mnUiColorReset() {
    gPhase = 0.0f;
    gWraps = 0;
    return 1;
}

f32 mnUiColorPhase() { return gPhase; }
u16 mnUiColorWraps() { return gWraps; }

void mnUiColorRainbow(u8* out) {
    if (!out) return;
    // Even wraps cover 0 to 0.5 and odd ones 0.5 to 1, so the full rainbow takes 240 ticks. Phase
    // 30 on an odd wrap gives x = 0.625, in sixth 3, with up 180 and down 60: red 240, blue 60.
    const f32 x = gPhase / 120.0f * 0.5f + f32(gWraps % 2) * 0.5f;
    const f32 s = 1.0f / 6.0f;
    const int sixth = x < s ? 0 : x < 2 * s ? 1 : x < 3 * s ? 2 : x < 4 * s ? 3 : x < 5 * s ? 4 : 5;
    const int up = int(240.0f * (x - f32(sixth) * s) / s);
    const int down = 240 - up;
    int r = 0, g = 0, b = 0;
    switch (sixth) {
    case 0: r = 0, g = 240, b = up; break;
    case 1: r = 0, g = down, b = 240; break;
    case 2: r = up, g = 0, b = 240; break;
    case 3: r = 240, g = 0, b = down; break;
    case 4: r = 240, g = up, b = 0; break;
    default: r = down, g = 240, b = 0; break;
    }
    auto clamp = [](int c) { return u8(c < 0 ? 0 : c > 240 ? 240 : c); };
    out[0] = clamp(r);
    out[1] = clamp(g);
    out[2] = clamp(b);
    out[3] = 255;
}

void mnUiColorRainbowDark(u8* out) {
    if (!out) return;
    mnUiColorRainbow(out);
    // Maps 0..240 to 60..240, lifting the low channels and leaving full ones as they are.
    for (int i = 0; i < 3; ++i) out[i] = u8(out[i] * 3 / 4 + 60);
}

void mnUiColorRainbowLight(u8* out) {
    if (!out) return;
    mnUiColorRainbow(out);
    // Maps 0..240 to 160..240, a paler range with the same peak.
    for (int i = 0; i < 3; ++i) out[i] = u8(out[i] / 3 + 160);
}

void mnUiColorPulseAlpha(u8* out) {
    if (!out) return;
    // A triangle wave that peaks at phase 60; phase 30 gives t = 0.5 and alpha 128 + 56 = 184.
    const f32 t = gPhase <= 60.0f ? gPhase / 60.0f : (120.0f - gPhase) / 60.0f;
    *out = u8(kPulseLow + f32(int((kPulseHigh - kPulseLow) * t)));
}

void mnUiColorPulse(u8* out) {
    if (!out) return;
    std::memcpy(out, kPalette[11], 3);
    mnUiColorPulseAlpha(&out[3]);
}

// ---- texture-filter nodes ----

void mnFilterNodeNearest(GsStateNode* node, f32 depth) {
    if (!node) return;
    gsnSetDepth(node, depth);
    gsnSetTex1(node, kTex1Nearest);
    gsnSetActive(node, 1);
}

void mnFilterNodeLinear(GsStateNode* node, f32 depth) {
    if (!node) return;
    gsnSetDepth(node, depth);
    gsnSetTex1(node, kTex1Linear);
    gsnSetActive(node, 1);
}

void mnFilterNodesInit() {
    for (int i = 0; i < 2; ++i) {
        // A node from an earlier call is kept and set up again, so repeated calls do not allocate
        // more.
        if (!gFilter[i]) gFilter[i] = gsnNewAuto();
        if (!gFilter[i]) return;
        if (i == 0) mnFilterNodeLinear(gFilter[i], kFilterDepth[i]);
        else mnFilterNodeNearest(gFilter[i], kFilterDepth[i]);
    }
}

void mnFilterNodesHide() {
    for (auto* n : gFilter) gsnSetActive(n, 0);
}

void mnFilterNodesTerm() {
    for (auto*& n : gFilter) {
        gsnFree(n);
        n = nullptr;
    }
}

void mnFilterNodesForget() { gFilter[0] = gFilter[1] = nullptr; }

GsStateNode* mnFilterNode(int which) { return which >= 0 && which < 2 ? gFilter[which] : nullptr; }

// ---- render pairs ----

MnRenderPair* mnRenderPairCreate(f32 depthA, f32 depthB) {
    auto* p = static_cast<MnRenderPair*>(memCallocAny(1, sizeof(MnRenderPair)));
    if (!p) return nullptr;
    p->node1 = gsnNewAuto();
    p->node2 = gsnNewAuto();
    if (!p->node1 || !p->node2) {
        mnRenderPairFree(p);
        return nullptr;
    }
    const GsRegPair t = rqScreen().regs[GS_TEST];
    // Joins the two register halves and clears bits 17 and 18, so the value put there next
    // replaces the screen's depth comparison while its other test bits carry over.
    const u64 test = (u64(t.hi) << 32 | t.lo) & ~(u64(3) << 17);
    gsnSetTest(p->node1, test | (u64(1) << 17));   // depth test: always
    gsnReset(p->node2);
    mnRenderPairSetDepths(p, depthA, depthB);
    return p;
}

// Returns the former shown flag, so a caller can put the pair back as it was.
int mnRenderPairShow(MnRenderPair* p) {
    if (!p) return 0;
    const int old = p->shown;
    gsnSetActive(p->node1, 1);
    gsnSetActive(p->node2, 1);
    p->shown = 1;
    return old;
}

int mnRenderPairHide(MnRenderPair* p) {
    if (!p) return 0;
    const int old = p->shown;
    gsnSetActive(p->node1, 0);
    gsnSetActive(p->node2, 0);
    p->shown = 0;
    return old;
}

void mnRenderPairSetDepths(MnRenderPair* p, f32 a, f32 b) {
    if (!p) return;
    gsnSetDepth(p->node1, a);
    gsnSetDepth(p->node2, b);
    // Setting depths also shows the pair, so one hidden before becomes active again.
    mnRenderPairShow(p);
}

void mnRenderPairSetLayer(MnRenderPair* p, int layer) {
    if (!p) return;
    gsnSetLayer(p->node1, layer);
    gsnSetLayer(p->node2, layer);
}

void mnRenderPairFree(MnRenderPair* p) {
    if (!p) return;
    gsnFree(p->node1);
    gsnFree(p->node2);
    memFree(p);
}

// ---- clip windows ----

MnClipWin* mnClipWinCreate(const f32* rect, f32 depthA, f32 depthB) {
    if (!rect) return nullptr;
    auto* w = static_cast<MnClipWin*>(memAllocAny(sizeof(MnClipWin)));
    if (!w) return nullptr;
    std::memset(w, 0, sizeof(MnClipWin));
    w->node1 = gsnNewAuto();
    w->node2 = gsnNewAuto();
    if (!w->node1 || !w->node2) {
        mnClipWinFree(w);
        return nullptr;
    }
    w->depthA = depthA;
    w->depthB = depthB;
    gsnSetDepth(w->node1, depthA);
    mnClipWinSetRect(w, rect);
    gsnSetDepth(w->node2, depthB);
    // node1 applies the scissor at depthA and node2 resets it at depthB.
    gsnResetScissor(w->node2);
    mnClipWinSetActive(w, 1);
    return w;
}

MnClipWin* mnClipWinFromInst(LayoutInst* inst, int anim, u32 anchorA, u32 anchorB) {
    if (!inst) return nullptr;
    lytSetAnim(inst, anim);
    lytUpdate(inst);
    f32 rect[4];
    if (!lytGetAnchorRect(inst, rect, anchorA)) return nullptr;
    return mnClipWinCreate(rect, lytGetAnchorDepth(inst, anchorA), lytGetAnchorDepth(inst, anchorB));
}

MnClipWin* mnClipWinFromLayout(LayoutRes* layout, int anim, u32 anchorA, u32 anchorB) {
    LayoutInst* inst = lytNewInstManual(layout);
    if (!inst) return nullptr;
    MnClipWin* w = mnClipWinFromInst(inst, anim, anchorA, anchorB);
    // The window holds its own copy of the rectangle and depths, so the temporary instance can go.
    lytFreeInst(inst);
    return w;
}

void mnClipWinSetRect(MnClipWin* w, const f32* rect) {
    if (!w || !rect) return;
    std::memcpy(w->rect, rect, sizeof w->rect);
    gsnSetScissorRect(w->node1, w->rect);
}

void mnClipWinSetPos(MnClipWin* w, f32 x, f32 y) {
    if (!w) return;
    const f32 r[4] = {x, y, w->rect[2], w->rect[3]};
    mnClipWinSetRect(w, r);
}

void mnClipWinSetActive(MnClipWin* w, int on) {
    if (!w) return;
    gsnSetActive(w->node1, on);
    gsnSetActive(w->node2, on);
}

void mnClipWinSetLayer(MnClipWin* w, int layer) {
    if (!w) return;
    gsnSetLayer(w->node1, layer);
    gsnSetLayer(w->node2, layer);
}

void mnClipWinFree(MnClipWin* w) {
    if (!w) return;
    gsnFree(w->node1);
    gsnFree(w->node2);
    memFree(w);
}
