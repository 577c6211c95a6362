// The 2D render queue: frame nodes that update self-drawing objects once a
// frame, render entries queued on five draw layers, the layer passes that draw
// each layer farthest first, the 2D screen record with its depth map, and the
// vertex transforms every 2D object shares.
#pragma once

#include "console/types.h"

// X, Y in 1/16 pixel with a 2048-pixel offset; Z the GU depth; W the clamped 2D depth.
struct ScreenVertex {
    s32 x, y, z, w;
};

using RqUpdateFn = void (*)(void* object);
using RqDrawFn = void (*)(void* object);

struct FrameNode {
    void* object;
    RqUpdateFn update;
    FrameNode* prev;
    FrameNode* next;
};

struct RenderEntry {
    f32 depth;
    void* object;
    RqDrawFn draw;
    RenderEntry* prev;
    RenderEntry* next;
    u8 layer;
    u8 queued;      // 1 while linked into its layer's list
    u32 size;       // display-list estimate; stored, never read
};

struct DrawLayer {
    u32 count;
    RenderEntry* head;
    RenderEntry* tail;
    u32 sortedCount;
    u32 capacity;
    RenderEntry** sort;
    RenderEntry** scratch;
};

inline constexpr int kRqLayers = 5;   // layer 4 is filed but never drawn

// The earlier console's register pairs, low word first.
struct GsRegPair {
    u32 lo, hi;
};
enum : int { GS_ALPHA = 0, GS_CLAMP = 1, GS_TEST = 2, GS_ZBUF = 3, GS_TEX1 = 4, GS_SCISSOR = 5, GS_REG_COUNT = 6 };

struct Screen2D {
    s16 width, height;
    f32 halfWidth, halfHeight;     // from the integers shifted right by one
    f32 widthF, heightF;
    f32 halfWidthF, halfHeightF;   // width / 2.0, height / 2.0
    f32 scaleX, scaleY;
    GsRegPair regs[GS_REG_COUNT];  // pass defaults
    s32 zMin, zMax;                // copy of the view's depth range
    s32 nearZ, farZ;               // N and F of the depth map
    f32 depthA, depthB;
};

// Frame flags: bit 0 the frame-node pass runs, bit 1 objects recompute geometry.
enum : u32 { RQ_FRAME_NODES = 1u << 0, RQ_FRAME_GEOMETRY = 1u << 1 };

void rqInit();
// Counts the start-ups of the 2D layer: objects held across frames by code
// outside the heaps (resident screens) are gone once it moves on.
u32 rqGeneration();
void rqInitScreen();
void rqUpdateScreen();
const Screen2D& rqScreen();
u32 rqGetFrameFlags();
void rqResetFrameFlags();
f32 rqGetScreenHeightF();
f32 rqGetScreenScaleY();

FrameNode* rqAddFrameNode(void* object, RqUpdateFn update);
void rqFreeFrameNode(FrameNode* node);
void rqResetFrameNodes();
void rqRunFrameNodes();   // task, priority 6

RenderEntry* rqEntryNew();
void rqEntryFree(RenderEntry* entry);
int rqEntrySet(RenderEntry* entry, void* object, RqDrawFn draw);
void rqEntrySetSize(RenderEntry* entry, u32 size);
int rqEnqueue(RenderEntry* entry, int layer, u32 size, f32 depth);
int rqEnqueueLayer0(RenderEntry* entry, f32 depth);
int rqDefaultLayer();
const DrawLayer& rqLayer(int layer);   // layers outside 0..4 give layer 4

void rqDrawLayer0();      // task, priority 22
void rqDrawLayer1();      // task, priority 28
void rqDrawLayer2();      // task, priority 17
void rqDrawLayer3();      // task, priority 26
// A layer drawn into the list the caller has open (tools and tests), then emptied.
void rqDrawLayerNow(int layer);
int rqLayerCount(int layer);
f32 rqGetHalfWidth();
f32 rqGetHalfHeight();
void rqSetFrameFlags(u32 flags);   // a test's hand on the word
void rqSortReserve(int layer);
void rqSortByDepth(int layer, int first, int last);

// Vertices of layout parts: x, y in 1/16 pixel, z a 2D depth. Origin {x, y, z, w},
// scale {sx, sy, sz, sw} and rotation {rx, ry, rz} (radians) may each be null.
void rqTransformParts(ScreenVertex* out, const s16 (*parts)[3], const f32* origin, const f32* scale,
                      const f32* rotation, int count);
void rqTranslateParts(ScreenVertex* out, const s16 (*parts)[3], const f32* origin, int count);
// Float vertices {x, y, z, w} in pixels from the screen centre.
void rqTransformVerts(ScreenVertex* out, const f32 (*verts)[4], const f32* origin, const f32* scale,
                      const f32* rotation, int count);
void rqTranslateVerts(ScreenVertex* out, const f32 (*verts)[4], const f32* origin, int count);
// Texture coordinates in 1/4096 to floats plus an offset {du, dv} (null: none).
void rqTransformUv(f32 (*out)[2], const s16 (*uv)[2], const f32* offset, int count);
void rqGetDepthRange(f32* out);   // smallest, largest clamped depth of the last transform

// 1 when the first triangle of four transformed corners winds the culled way for the parity.
int txhWindingTest(const ScreenVertex* v, int parity);

// The default render state at the start of every draw pass.
void gsnApplyDefaults();

// Screen position of a transformed vertex as the GU takes it in 2D mode.
inline f32 rqGuX(const ScreenVertex& v) { return f32(v.x) / 16.0f - 1808.0f; }
inline f32 rqGuY(const ScreenVertex& v) { return f32(v.y) / 16.0f - 1912.0f; }
inline f32 rqGuZ(const ScreenVertex& v) { return f32(v.z); }
