// The vertex stage: vertex layouts, decoding, transform, lighting and clipping.
#pragma once

#include "console/ge/ge_raster.h"

#include <algorithm>

namespace ge {

struct VLayout {
    u32 vtype = 0;
    u8 tc = 0, col = 0, nrm = 0, pos = 0, wt = 0, idx = 0;
    int weights = 0;
    int offW = 0, offT = 0, offC = 0, offN = 0, offP = 0;
    int size = 0;
    bool through = false;
};

VLayout layoutOf(u32 vtype);

// A decoded vertex: positions, normals and texture coordinates scaled as the layout says.
struct DVert {
    float pos[3];
    float nrm[3];
    float uv[2];
    float col[4];   // 0..255
    float w[8];
    bool hasCol;
};

void decodeVertex(const VLayout& l, const u8* p, DVert& d);

// A through-mode vertex for the rasteriser: pixels and depth as given, texture coordinates in texels
// divided by the level-0 size (iw, ih), and the vertex colour or, without one, the material colour.
inline void throughVertex(const DVert& d, const float* matCol, float iw, float ih, RVert& r) {
    r.x = d.pos[0]; r.y = d.pos[1];
    r.z = std::clamp(d.pos[2], 0.0f, 65535.0f);
    r.rw = 1.0f;
    r.u = d.uv[0] * iw; r.v = d.uv[1] * ih;
    const float* c = d.hasCol ? d.col : matCol;
    r.r = c[0]; r.g = c[1]; r.b = c[2]; r.a = c[3];
    r.fog = 1.0f;
    snapVertex(r);
}

// A vertex after transform, in clip space.
struct CVert {
    float cx, cy, cz, cw;
    float u, v;
    float r, g, b, a;
    float fog;
};

// Per-draw transform state, taken from the registers once.
struct VertexStage {
    bool lighting = false;
    bool hasNormalScale = false;
    float mvp[16];           // world x view x projection (row-vector form)
    float wv[12];            // world x view, for fog
    float world3[9];
    float su = 1, sv = 1, ou = 0, ov = 0;
    u32 mapMode = 0;
    float envA[3] = {1, 0, 0}, envB[3] = {0, 1, 0};
    float texW = 1, texH = 1;
    bool fog = false;
    float fog1 = 0, fog2 = 1;
    bool reverseNormals = false;
    float matAmb[4], matDiff[3], matSpec[3], emissive[3], ambLight[4];
    u32 cmat = 0;
    float specPower = 1;
    struct Light {
        bool on;
        u8 type, kind;
        float vec[3], dir[3], att[3], spotExp, spotCut;
        float amb[3], diff[3], spec[3];
    } lights[4];
    // With the material colours fixed for the draw, the lighting products are taken once.
    bool constMat = false;
    bool worldPos = false;   // a point or spot light needs the vertex in world space
    float acc0[3] = {0, 0, 0};
    float litAlpha = 0;
    struct LightTerms { float amb[3], diff[3], spec[3]; } terms[4];
};

void vertexStageSetup(VertexStage& vs, const VLayout& l);
void transformVertex(const VertexStage& vs, const VLayout& l, const DVert& d, CVert& out);

// Clips a triangle against the near plane and rasterises what is left.
void emitTriangle(const RasterCtx& rc, const CVert& a, const CVert& b, const CVert& c);

}  // namespace ge
