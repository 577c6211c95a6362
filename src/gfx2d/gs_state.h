// Render-state nodes: queued at a depth like any 2D object, they draw nothing
// and change the render state for what their layer draws after them.
#pragma once

#include "console/types.h"
#include "gfx2d/render_queue.h"

struct GsStateNode {
    GsRegPair regs[GS_REG_COUNT];   // ALPHA, CLAMP, TEST, ZBUF, TEX1, SCISSOR
    FrameNode* node;                // self-updating nodes only
    RenderEntry* entry;
    f32 depth;
    u8 setBits;                     // which pairs are sent, by register index
    u8 active;
    u8 layer;
};

inline constexpr u32 kGsnEntrySize = 144;

GsStateNode* gsnNew();
GsStateNode* gsnNewAuto();
void gsnFree(GsStateNode* node);
void gsnSetActive(GsStateNode* node, int on);
void gsnSetLayer(GsStateNode* node, int layer);
void gsnSetDepth(GsStateNode* node, f32 z);
void gsnReset(GsStateNode* node);
void gsnSetTest(GsStateNode* node, u64 value);
void gsnResetTest(GsStateNode* node);
void gsnSetTex1(GsStateNode* node, u64 value);
void gsnSetAlpha(GsStateNode* node, u64 value);
void gsnSetZbuf(GsStateNode* node, u64 value);
void gsnSetScissorRect(GsStateNode* node, const f32* rect);   // {x, y, w, h} from the screen centre
void gsnSetScissorI(GsStateNode* node, const s16* corners);   // {x0, y0, x1, y1} inclusive
void gsnResetScissor(GsStateNode* node);
void gsnApply(void* node);          // render-entry callback
void gsnUpdateDraw(void* node);     // frame-node callback
void gsnRefresh(GsStateNode* node);
