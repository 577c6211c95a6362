/*
 * Holds render-state nodes that send chosen GS register values when the render queue reaches them.
 * The setters store a value and mark it in setBits, gsnUpdateDraw queues the node's entry while
 * the node is active, and the entry's callback gsnApply sends the marked registers. A node from
 * gsnNewAuto is queued through a frame node; one from gsnNew has none, so its owner has to call
 * gsnUpdateDraw.
 */
#include "gfx2d/gs_state.h"

#include "runtime/heap.h"
#include "runtime/platform.h"

namespace {

GsRegPair pairOf(u64 v) { return {u32(v), u32(v >> 32)}; }

// Corners off the screen are held at its edges: a negative corner cut to 16 bits
// would turn the clip into the whole screen.
u32 edge(s32 v, s32 size) { return u32(v < 0 ? 0 : (v > size - 1 ? size - 1 : v)); }

// Packs each axis with the first edge in the low half and the last edge in the high half. On a
// screen 640 wide, corners -10 and 700 become 0 and 639.
GsRegPair scissorOf(s32 x0, s32 y0, s32 x1, s32 y1) {
    const s32 w = rqScreen().width, h = rqScreen().height;
    return {edge(x0, w) | edge(x1, w) << 16, edge(y0, h) | edge(y1, h) << 16};
}

void setPair(GsStateNode* n, int reg, GsRegPair p) {
    n->regs[reg] = p;
    n->setBits |= u8(1u << reg);
}

GsStateNode* make(bool self) {
    auto* n = static_cast<GsStateNode*>(memCallocAny(1, sizeof(GsStateNode)));
    if (!n) return nullptr;
    // The values start as the screen's, but no bit is set yet, so a new node sends no register.
    for (int i = 0; i < GS_REG_COUNT; ++i) n->regs[i] = rqScreen().regs[i];
    n->active = 1;
    n->layer = u8(rqDefaultLayer());
    n->entry = rqEntryNew();
    rqEntrySet(n->entry, n, gsnApply);
    rqEntrySetSize(n->entry, kGsnEntrySize);
    if (self) n->node = rqAddFrameNode(n, gsnUpdateDraw);
    return n;
}

}  // namespace

GsStateNode* gsnNew() { return make(false); }
GsStateNode* gsnNewAuto() { return make(true); }

void gsnFree(GsStateNode* n) {
    if (!n) return;
    rqFreeFrameNode(n->node);
    rqEntryFree(n->entry);
    memFree(n);
}

void gsnSetActive(GsStateNode* n, int on) {
    if (n) n->active = u8(on);
}
void gsnSetLayer(GsStateNode* n, int layer) {
    if (n) n->layer = u8(layer);
}
void gsnSetDepth(GsStateNode* n, f32 z) {
    if (n) n->depth = z;
}

void gsnReset(GsStateNode* n) {
    if (!n) return;
    for (int i = 0; i < GS_REG_COUNT; ++i) n->regs[i] = rqScreen().regs[i];
    // All six registers are marked, so the node now sends the screen's value for each.
    n->setBits = 0x3f;
}

void gsnSetTest(GsStateNode* n, u64 v) {
    if (n) setPair(n, GS_TEST, pairOf(v));
}
void gsnResetTest(GsStateNode* n) {
    // Marks the register and sends the screen's value, instead of leaving it unsent.
    if (n) setPair(n, GS_TEST, rqScreen().regs[GS_TEST]);
}
void gsnSetTex1(GsStateNode* n, u64 v) {
    if (n) setPair(n, GS_TEX1, pairOf(v));
}
void gsnSetAlpha(GsStateNode* n, u64 v) {
    if (n) setPair(n, GS_ALPHA, pairOf(v));
}
void gsnSetZbuf(GsStateNode* n, u64 v) {
    if (n) setPair(n, GS_ZBUF, pairOf(v));
}

void gsnSetScissorRect(GsStateNode* n, const f32* r) {
    if (!n || !r) return;
    const s32 hx = s32(rqScreen().halfWidthF), hy = s32(rqScreen().halfHeightF);
    // The last edge is inclusive, hence the - 1. With a half width of 320, x -100 and width 200
    // give the edges 220 and 419.
    setPair(n, GS_SCISSOR, scissorOf(s32(r[0] + f32(hx)), s32(r[1] + f32(hy)), s32(f32(hx) + (r[0] + r[2])) - 1,
                                     s32(f32(hy) + (r[1] + r[3])) - 1));
}

void gsnSetScissorI(GsStateNode* n, const s16* c) {
    if (!n || !c) return;
    const s32 hx = s32(rqScreen().halfWidthF), hy = s32(rqScreen().halfHeightF);
    setPair(n, GS_SCISSOR, scissorOf(c[0] + hx, c[1] + hy, c[2] + hx, c[3] + hy));
}

void gsnResetScissor(GsStateNode* n) {
    if (n) setPair(n, GS_SCISSOR, rqScreen().regs[GS_SCISSOR]);
}

void gsnApply(void* p) {
    auto* n = static_cast<GsStateNode*>(p);
    if (!n) return;
    const GsRegPair* r = n->regs;
    pltClearDepthMask();
    // Only marked registers are sent; the others keep what was set before this node.
    if (n->setBits & (1u << GS_ALPHA)) pltGsAlpha(r[GS_ALPHA].lo, r[GS_ALPHA].hi);
    if (n->setBits & (1u << GS_CLAMP)) pltGsClamp(r[GS_CLAMP].lo, r[GS_CLAMP].hi);
    if (n->setBits & (1u << GS_TEST)) pltGsTest(r[GS_TEST].lo, r[GS_TEST].hi);
    if (n->setBits & (1u << GS_TEX1)) pltGsTex1(r[GS_TEX1].lo);
    if (n->setBits & (1u << GS_ZBUF)) pltGsZbuf(r[GS_ZBUF].lo, r[GS_ZBUF].hi);
    if (n->setBits & (1u << GS_SCISSOR)) pltGsScissor(r[GS_SCISSOR].lo, r[GS_SCISSOR].hi);
    pltApplyDepthMask();
}

void gsnUpdateDraw(void* p) {
    auto* n = static_cast<GsStateNode*>(p);
    if (n && n->active) rqEnqueue(n->entry, n->layer, kGsnEntrySize, n->depth);
}

void gsnRefresh(GsStateNode*) {}
