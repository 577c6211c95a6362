// The 2D render queue: frame nodes that update self-drawing objects once a
// frame, render entries queued on five layers, and the draw passes that send
// each layer, farthest first.
#pragma once

#include "console/types.h"

struct ScreenVertex {         // X, Y in 1/16 pixel with a 2048-pixel offset; Z the GU depth; W the 2D depth
    s32 x, y, z, w;
};

using RqDrawFn = void (*)(void* object);
using RqUpdateFn = void (*)(void* object);

struct RenderEntry {
    void* object;
    RqDrawFn draw;
    s32 size;
    f32 depth;
    u8 layer;
};

struct FrameNode {
    FrameNode *prev, *next;
    void* object;
    RqUpdateFn update;
};

inline constexpr int kRqLayers = 5;   // layer 4 is filed but never drawn

void rqInit();
void rqResetFrameFlags();
u32 rqGetFrameFlags();
void rqSetFrameFlags(u32 flags);      // a test's hand on the word
f32 rqGetHalfWidth();
f32 rqGetHalfHeight();

FrameNode* rqAddFrameNode(void* object, RqUpdateFn update);
void rqFreeFrameNode(FrameNode* node);
void rqResetFrameNodes();
void rqRunFrameNodes();   // task, priority 6

RenderEntry* rqEntryNew();
void rqEntryFree(RenderEntry* entry);
int rqEntrySet(RenderEntry* entry, void* object, RqDrawFn draw);
void rqEntrySetSize(RenderEntry* entry, s32 size);
int rqEnqueue(RenderEntry* entry, int layer, s32 size, f32 depth);
int rqDefaultLayer();
int rqLayerCount(int layer);          // entries queued on a layer now

// Draws the entries of a layer into the display list being built, farthest
// first, and empties the layer. The draw passes below do this when a display
// list is open.
void rqDrawLayerNow(int layer);
void rqApplyDefaults();
void rqDrawLayer0();      // task, priority 22
void rqDrawLayer1();      // task, priority 28
void rqDrawLayer2();      // task, priority 17
void rqDrawLayer3();      // task, priority 26

// Translates float vertices {x, y, z, w} in pixels from the screen centre by
// origin {x, y, z} (null: none) into ScreenVertexes.
void rqTranslateVerts(ScreenVertex* out, const f32 (*verts)[4], const f32* origin, int count);
