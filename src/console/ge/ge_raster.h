// The rasteriser: triangles, sprites and lines into the frame and depth buffers.
#pragma once

#include "console/ge/ge_texture.h"

namespace ge {

struct LevelHeat;

// A vertex ready for rasterising.
struct RVert {
    float x, y;        // pixels; the centre of pixel p is at p + 0.5
    float z;           // depth, 0..65535
    float rw;          // 1 / w (1 in through mode)
    float u, v;        // texture coordinates in units of the level-0 size
    float r, g, b, a;  // 0..255
    float fog;         // 1 = no fog
    s32 sx, sy;        // x, y snapped to 1/16 pixel: set by snapVertex() once the position is final
};

void snapVertex(RVert& v);

struct RasterCtx {
    u8* fb = nullptr;
    int fbw = 512;
    u8 fpf = 1;          // 0 5650, 1 5551, 2 4444, 3 8888
    u16* zb = nullptr;
    int zbw = 512;
    int sx0 = 0, sy0 = 0, sx1 = -1, sy1 = -1;   // inclusive clip rectangle

    bool clear = false;
    u8 clearFlags = 0;   // 1 colour, 2 stencil (alpha), 4 depth

    bool tex = false;
    bool persp = false;
    TexCtx t;

    bool alphaTest = false;
    u8 atFunc = 1, atRef = 0, atMask = 0xFF;
    bool stencil = false;
    u8 stFunc = 1, stRef = 0, stMask = 0xFF, sopFail = 0, sopZFail = 0, sopZPass = 0;
    bool depthTest = false;
    u8 zFunc = 1;
    bool zWrite = false;
    bool blend = false;
    u8 bSrc = 2, bDst = 3, bOp = 0;
    u32 fixA = 0, fixB = 0;
    bool dither = false;
    s8 dith[16]{};
    alignas(16) s32 dithWide[16]{};   // the same, a word each, for the batched road
    bool fog = false;
    u32 fogColour = 0;
    bool smooth = true;
    bool cull = false;
    bool frontCW = true;
    u32 maskRgb = 0, maskA = 0;   // bits set are not written

    // Span routines picked once per draw by the rasteriser (per filter where that matters).
    using Routine = void (*)();
    mutable Routine outRoutine = nullptr;
    mutable Routine fusedRoutine[2] = {nullptr, nullptr};
    mutable bool fusedPicked[2] = {false, false};
    mutable bool fusedOne[2] = {false, false};
    mutable const u32* decoded[8] = {};   // levels decoded for this draw
    mutable LevelHeat* heat[8] = {};      // what draws have shaded from each level lately, found at its first triangle
    mutable bool decodedFlat[8] = {};     // a decoded level whose texels are all the same
    mutable bool decodedOpaque[8] = {};   // a decoded level whose texels all have alpha 255
    mutable bool fixedBatch = false;      // one level, one filter and a batch routine: the same for every triangle
};

// Builds the context from the registers; false (list stopped) on a bad texture.
bool rasterSetup(RasterCtx& c, bool through);

// Triangles may leave fragments queued; every draw ends with rasterFlush() before its context goes.
// A triangle that has area and faces the way the draw keeps (area: twice its signed area in 1/256 pixels).
void rasterFacingTriangle(const RasterCtx& c, const RVert& v0, const RVert& v1, const RVert& v2, s64 area);
// Triangles without area or facing away end here, before any set-up.
inline void rasterTriangle(const RasterCtx& c, const RVert& v0, const RVert& v1, const RVert& v2) {
    const s64 area = (s64(v1.sx) - v0.sx) * (s64(v2.sy) - v0.sy) - (s64(v1.sy) - v0.sy) * (s64(v2.sx) - v0.sx);
    if (area == 0) return;
    if (c.cull && (area > 0) != c.frontCW) return;   // clockwise on a screen whose y grows downwards
    rasterFacingTriangle(c, v0, v1, v2, area);
}
void rasterSprite(const RasterCtx& c, const RVert& v0, const RVert& v1);
void rasterLine(const RasterCtx& c, const RVert& v0, const RVert& v1);
void rasterFlush();

// Flushes the queued fragments when a draw's context goes out of scope.
struct RasterFlushAtEnd {
    ~RasterFlushAtEnd() { rasterFlush(); }
};

}  // namespace ge
