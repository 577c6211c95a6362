// Vertex decoding, skinning, transform, lighting, fog, clipping and primitive assembly.
#include "console/ge/ge_vertex.h"

#include <algorithm>
#if defined(__SSE2__)
#include <immintrin.h>
#endif
#include <cmath>
#include <vector>

namespace ge {
namespace {

// Turns guest vertices into screen-space primitives for the rasteriser. drawPrimitive reads the
// registers, has layoutOf work out the vertex format, fetches the indices and checks the memory,
// then decodes the span of vertices they name. Through-mode vertices go straight to the
// rasteriser; the others are transformed to clip space, mapped to the screen with an outcode
// apiece, and handed to assemble, which draws, drops or clips. The vector paths repeat the scalar
// arithmetic in the same order, so a change to one has to be made in its twins. The work arrays
// and the lighting and matrix caches are file-wide, so draws must not overlap.
constexpr int kElem[4] = {0, 1, 2, 4};
// Bytes of a colour by its 3-bit format: 4, 5 and 6 are 16-bit, 7 is 32-bit. The zero entries mark
// formats that carry no colour, which layoutOf relies on.
constexpr int kColSize[8] = {0, 0, 0, 0, 2, 2, 2, 4};

// Rounds v up to a multiple of a: alignUp(5, 4) is (5 + 3) / 4 * 4 = 8. An alignment of 0 or 1
// returns v as it is, which also keeps the division away from zero.
inline int alignUp(int v, int a) { return a <= 1 ? v : (v + a - 1) / a * a; }

// The channels stay in 0..255 with red in the low byte. Three floats are written, so a caller with
// a four-float colour sets its alpha apart.
inline void colour24(u32 c, float* out) {
    out[0] = float(c & 0xFF);
    out[1] = float((c >> 8) & 0xFF);
    out[2] = float((c >> 16) & 0xFF);
}

// The scales apply to the 8- and 16-bit kinds; a float is copied as it stands. Kind 0 would fall
// into the float case and read four bytes, so callers ask for a component only when the layout has
// it.
inline float readScaled(const u8* p, u8 kind, bool isSigned, float scale8, float scale16) {
    switch (kind) {
    case 1: return isSigned ? float(s8(p[0])) * scale8 : float(p[0]) * scale8;
    case 2: return isSigned ? float(s16(rdU16(p))) * scale16 : float(rdU16(p)) * scale16;
    default: { float f; std::memcpy(&f, p, 4); return f; }
    }
}

// p' = p * M for a 4x3 matrix (p.w = 1).
inline void mul43(const float* m, const float* p, float* o) {
    for (int j = 0; j < 3; ++j) o[j] = p[0] * m[j] + p[1] * m[3 + j] + p[2] * m[6 + j] + m[9 + j];
}
// The same product without the translation row, as normals need: a direction must not move with
// the object's position.
inline void mul33(const float* m, const float* p, float* o) {
    for (int j = 0; j < 3; ++j) o[j] = p[0] * m[j] + p[1] * m[3 + j] + p[2] * m[6 + j];
}

// a (4x3) x b (4x3) as 4x3.
void mul43x43(const float* a, const float* b, float* o) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            // Rows 0 to 2 are directions and row 3 is the position, so b's translation is added to
            // row 3 alone. That is the full 4x4 product with the constant column 0 0 0 1 left out.
            float v = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
            if (i == 3) v += b[9 + j];
            o[i * 3 + j] = v;
        }
}
// a (4x3, w column 0 0 0 1) x p (4x4) as 4x4.
void mul43x44(const float* a, const float* p, float* o) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float v = a[i * 3] * p[j] + a[i * 3 + 1] * p[4 + j] + a[i * 3 + 2] * p[8 + j];
            if (i == 3) v += p[12 + j];
            o[i * 4 + j] = v;
        }
}

inline void normalise(float* v) {
    // A zero vector has no direction and stays zero instead of becoming a division by zero; a
    // length that is not a number fails the comparison too and leaves v alone.
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0f) { v[0] /= l; v[1] /= l; v[2] /= l; }
}
inline float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The screen mapping of one draw as floats. The centre and scale apply after the division by w,
// minz and maxz bound the depth, and offx and offy are taken off last to get from the large
// drawing space to the buffer.
struct Viewport {
    float xpos, ypos, zpos, xscale, yscale, zscale, minz, maxz, offx, offy;
};

Viewport viewport() {
    const State& s = state();
    // The order must match Viewport's fields, since this is aggregate initialisation. The offsets
    // are fixed point with four fraction bits: a register value of 0x7008 is 28680 / 16 = 1792.5.
    return {argFloat(s.reg[XPOS]), argFloat(s.reg[YPOS]), argFloat(s.reg[ZPOS]),
            argFloat(s.reg[XSCALE]), argFloat(s.reg[YSCALE]), argFloat(s.reg[ZSCALE]),
            float(s.reg[MINZ] & 0xFFFF), float(s.reg[MAXZ] & 0xFFFF),
            float(s.reg[OFFSETX] & 0xFFFF) / 16.0f, float(s.reg[OFFSETY] & 0xFFFF) / 16.0f};
}

// x in 0..65535 to the nearest integer, halves up; what is not a number gives 0 (as the vector forms have it).
inline float roundHalfUp(float x) { return x >= 0.0f ? float(s32(x + 0.5f)) : 0.0f; }
// A lit colour channel from its clamped sum.
inline float litChannel(float acc) { return roundHalfUp(std::clamp(acc, 0.0f, 1.0f) * 255.0f); }

// The viewport computes in 24-bit floats: a 16-bit significand, the low 8 mantissa bits of a single dropped
// toward zero after every step.
inline float cut24(float x) {
    // Sign and exponent sit above the masked bits, so clearing the low eight shrinks the magnitude
    // for either sign; that is what makes it a cut toward zero and not a floor.
    u32 b;
    std::memcpy(&b, &x, 4);
    b &= 0xFFFFFF00u;
    std::memcpy(&x, &b, 4);
    return x;
}
inline u32 expBits(float x) {
    // The biased exponent without the sign, so that magnitudes can be compared: 1.0 gives 127, and
    // so does -1.5.
    u32 b;
    std::memcpy(&b, &x, 4);
    return (b >> 23) & 0xFF;
}
inline float fromExpBits(u32 e) {
    // The inverse for a bare power of two: e of 127 gives 1.0 and 131 gives 16.0. Keep e in
    // 1..254, as 0 would make zero and 255 infinity; gridExp's clamp sees to that for both of its
    // uses.
    const u32 b = e << 23;
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
// Truncation as the vector conversions have it: what does not fit (or is not a number) gives the lowest integer.
inline s32 truncLane(float q) { return q > -2147483648.0f && q < 2147483648.0f ? s32(q) : INT32_MIN; }
// The exponent bits of the larger of a and b kept inside the range where the grid and its inverse are normal.
inline u32 gridExp(u32 ea, u32 eb) { return std::clamp(std::max(ea, eb), 16u, 254u); }
// a + b as the viewport adds: each cut toward zero to the 16-bit-significand grid of the larger, then summed.
inline float addOnGrid(float a, float b) {
    // Example with a = 2048 and b = 0.1: the larger exponent is 138, so inv is 2^4 and the grid
    // step 1/16. Then a gives 32768 steps and b gives 1.6, cut to 1, and the sum is 2048.0625. A
    // small addend thus loses the bits that the larger one cannot hold.
    const u32 e = gridExp(expBits(a), expBits(b));
    const float inv = fromExpBits(269 - e), grid = fromExpBits(e - 15);   // 2^(15 - E) and 2^(E - 15)
    return cut24(float(truncLane(a * inv)) * grid + float(truncLane(b * inv)) * grid);
}
// One screen coordinate: the clip value cut, times 1/w, times the scale, plus the centre.
inline float viewportAxis(float clip, float iw, float scale, float centre) {
    // The cuts between the products matter: multiplying clip, iw and scale at full precision and
    // cutting once would give other low bits, and so other pixels at edges. viewportAxis4 and
    // viewportAxis8 keep the same steps.
    return addOnGrid(centre, cut24(cut24(cut24(clip) * iw) * scale));
}
// The vector forms' min and max: the second operand where either is not a number.
inline float minLane(float a, float b) { return a < b ? a : b; }
// The order of the operands is part of the contract here and in minLane: it decides what comes out
// for a value that is not a number, just as in the SSE instructions.
inline float maxLane(float a, float b) { return a > b ? a : b; }
// Depth is the floor of its sum, within min and max z; what is not a number gives 0.
inline float floorDepth(float z, const Viewport& vp) {
    // The value under test stays the second operand all the way, so a z that is not a number
    // passes through each step, truncates to the lowest integer and ends as 0 in the next line.
    // Max z is applied after min z and wins if the two are crossed.
    z = minLane(65535.0f, maxLane(0.0f, minLane(vp.maxz, maxLane(vp.minz, z))));
    return float(std::max(truncLane(z), 0));
}

// Expects a vertex that passed insideClip or came out of clipPoly, so that 1/w is of use. The
// reciprocal is kept in rw for the rasteriser, and snapVertex runs last because x and y must be in
// place by then.
RVert toScreen(const CVert& c, const Viewport& vp) {
    RVert r;
    const float iw = 1.0f / c.cw;
    const float X = viewportAxis(c.cx, iw, vp.xscale, vp.xpos);
    const float Y = viewportAxis(c.cy, iw, vp.yscale, vp.ypos);
    const float Z = viewportAxis(c.cz, iw, vp.zscale, vp.zpos);
    r.x = X - vp.offx;
    r.y = Y - vp.offy;
    r.z = floorDepth(Z, vp);
    r.rw = iw;
    r.u = c.u; r.v = c.v;
    r.r = c.r; r.g = c.g; r.b = c.b; r.a = c.a;
    r.fog = c.fog;
    snapVertex(r);
    return r;
}

// Treats a vertex as eleven floats in a row, so position, texture coordinates, colour and fog are
// all interpolated alike. Doing so in clip space, before the division by w, keeps the new vertex
// on the true edge. A field added to CVert must be a float and must be counted here and in the
// assertion below.
CVert lerpC(const CVert& a, const CVert& b, float t) {
    CVert o;
    const float* pa = &a.cx;
    const float* pb = &b.cx;
    float* po = &o.cx;
    for (int i = 0; i < 11; ++i) po[i] = pa[i] + (pb[i] - pa[i]) * t;
    return o;
}
static_assert(sizeof(CVert) == 11 * sizeof(float));

// Distance to the clip planes kept: z >= -w (the near plane) and w > 0.
inline float nearDist(const CVert& v) { return v.cz + v.cw; }
// The small margin keeps w clear of zero, so the reciprocal in toScreen stays at about 1e5 or less
// for vertices that pass.
inline float wDist(const CVert& v) { return v.cw - 1e-5f; }

// Clips a convex polygon against one plane by walking its edges: a corner with dist >= 0 is kept,
// and an edge that changes side adds its crossing point. A convex polygon gains at most one corner
// per plane, so a triangle has at most five after two. The arrays in and out must be different,
// and the result may be empty.
int clipPoly(CVert* in, int n, CVert* out, float (*dist)(const CVert&)) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const CVert& a = in[i];
        const CVert& b = in[(i + 1) % n];
        const float da = dist(a), db = dist(b);
        if (da >= 0) out[m++] = a;
        // With distances 3 and -1 the crossing lies at t = 3 / 4 of the way from a to b. The two
        // lie on different sides, so da - db is not zero.
        if ((da >= 0) != (db >= 0)) out[m++] = lerpC(a, b, da / (da - db));
    }
    return m;
}

}  // namespace

// Finds where each component lies in a vertex. They are packed in the fixed order weights, texture
// coordinates, colour, normal, position, each aligned to its own element size. Example: 0x142 has
// 16-bit coordinates, normal and position, giving offsets 0, 4 and 10 and a size of 16, which is
// the layout that the lit16 path takes.
VLayout layoutOf(u32 vtype) {
    VLayout l;
    l.vtype = vtype;
    l.tc = u8(vtype & 3);
    l.col = u8((vtype >> 2) & 7);
    // A colour format without a size counts as no colour, so the later tests on l.col need not
    // know about the unused codes.
    if (kColSize[l.col] == 0) l.col = 0;
    l.nrm = u8((vtype >> 5) & 3);
    l.pos = u8((vtype >> 7) & 3);
    l.wt = u8((vtype >> 9) & 3);
    l.idx = u8((vtype >> 11) & 3);
    // The count is stored less one, so a field of 0 means one weight. Without a weight format the
    // field is ignored and the count is 0, which is how the rest of the code asks whether to skin.
    l.weights = l.wt ? int((vtype >> 14) & 7) + 1 : 0;
    l.through = (vtype >> 23) & 1;
    int off = 0, maxAlign = 1;
    // Reserves room for one component. An absent one leaves both the running offset and its own
    // offset untouched, so it adds neither bytes nor padding. After three 8-bit weights, for
    // instance, 16-bit coordinates start at 4 and not at 3.
    auto place = [&](int elem, int count, int& at) {
        if (elem == 0 || count == 0) return;
        off = alignUp(off, elem);
        at = off;
        off += elem * count;
        maxAlign = std::max(maxAlign, elem);
    };
    place(kElem[l.wt], l.weights, l.offW);
    place(kElem[l.tc], 2, l.offT);
    // Colour is one packed unit and not an array of elements, so its alignment is the whole
    // colour's size: 2 for the 16-bit formats and 4 for 8888.
    if (l.col) {
        const int cs = kColSize[l.col];
        off = alignUp(off, cs);
        l.offC = off;
        off += cs;
        maxAlign = std::max(maxAlign, cs);
    }
    place(kElem[l.nrm], 3, l.offN);
    place(kElem[l.pos], 3, l.offP);
    // Padding at the end keeps the next vertex aligned too: float coordinates and an 8-bit
    // position take 8 + 3 = 11 bytes and become 12. A layout with no components at all has size 0,
    // which drawPrimitive tests for.
    l.size = alignUp(off, maxAlign);
    return l;
}

// Reads one vertex of the given layout into floats and fills in defaults for most of what is
// absent. The caller must have checked that l.size bytes can be read at p. This is the reference
// for the faster decoders further down, which have to give the same bits.
void decodeVertex(const VLayout& l, const u8* p, DVert& d) {
    const bool thr = l.through;
    for (int i = 0; i < l.weights; ++i)
        d.w[i] = readScaled(p + l.offW + i * kElem[l.wt], l.wt, false, 1.0f / 128.0f, 1.0f / 32768.0f);
    if (l.tc) {
        // Through mode keeps the coordinates as plain counts, and drawPrimitive hands
        // throughVertex the reciprocals of the texture size for them. Otherwise they are unsigned
        // fractions: the 16-bit value 0x8000 gives 1.0, and 0xFFFF just under 2.0.
        const float s8c = thr ? 1.0f : 1.0f / 128.0f, s16c = thr ? 1.0f : 1.0f / 32768.0f;
        d.uv[0] = readScaled(p + l.offT, l.tc, false, s8c, s16c);
        d.uv[1] = readScaled(p + l.offT + kElem[l.tc], l.tc, false, s8c, s16c);
    } else {
        d.uv[0] = d.uv[1] = 0.0f;
    }
    // Without a colour d.col keeps whatever an earlier vertex left there, so readers must test
    // hasCol first.
    d.hasCol = l.col != 0;
    if (l.col) {
        u32 c;
        switch (l.col) {
        case 4: c = expand5650(rdU16(p + l.offC)); break;
        case 5: c = expand5551(rdU16(p + l.offC)); break;
        case 6: c = expand4444(rdU16(p + l.offC)); break;
        default: c = rdU32(p + l.offC); break;
        }
        // Channels stay in 0..255, the same range as the material colours they may stand in for;
        // the lighting divides by 255 itself.
        d.col[0] = float(c & 0xFF); d.col[1] = float((c >> 8) & 0xFF);
        d.col[2] = float((c >> 16) & 0xFF); d.col[3] = float(c >> 24);
    }
    if (l.nrm) {
        for (int i = 0; i < 3; ++i)
            d.nrm[i] = readScaled(p + l.offN + i * kElem[l.nrm], l.nrm, true, 1.0f / 128.0f, 1.0f / 32768.0f);
    } else {
        d.nrm[0] = d.nrm[1] = 0.0f; d.nrm[2] = 1.0f;
    }
    if (l.pos) {
        // In through mode 16-bit positions are whole units, not fractions. x and y are signed but
        // depth is not, so a z of 0xFFFF must read as 65535 and not as -1; this is why the general
        // loop below cannot serve here.
        if (thr && l.pos == 2) {
            d.pos[0] = float(s16(rdU16(p + l.offP)));
            d.pos[1] = float(s16(rdU16(p + l.offP + 2)));
            d.pos[2] = float(rdU16(p + l.offP + 4));
        } else {
            for (int i = 0; i < 3; ++i)
                d.pos[i] = readScaled(p + l.offP + i * kElem[l.pos], l.pos, true, 1.0f / 128.0f, 1.0f / 32768.0f);
        }
    } else {
        d.pos[0] = d.pos[1] = d.pos[2] = 0.0f;
    }
}

namespace {

// The lighting, material and environment-map part of the stage, from the registers alone.
void lightingSetup(VertexStage& vs, const VLayout& l) {
    // lightingSetup may depend on nothing but the registers that LitCache keeps (LTE to the last
    // light enable, RNORM to the last light colour, TEXSHADE), on l.through and on whether the
    // vertex has a colour. Reading anything else here would let vertexStageSetup reuse a stale
    // result; add it to the cache's key first.
    const State& s = state();
    vs.reverseNormals = s.reg[RNORM] & 1;
    vs.lighting = enabled(LTE) && !l.through;
    const u32 ama = s.reg[AMA] & 0xFF;
    colour24(s.reg[AMC], vs.matAmb);
    vs.matAmb[3] = float(ama);
    colour24(s.reg[DMC], vs.matDiff);
    colour24(s.reg[SMC], vs.matSpec);
    colour24(s.reg[EMC], vs.emissive);
    colour24(s.reg[ALC], vs.ambLight);
    vs.ambLight[3] = float(s.reg[ALA] & 0xFF);
    vs.cmat = s.reg[CMAT] & 7;
    vs.specPower = argFloat(s.reg[SPOW]);
    for (int i = 0; i < 4; ++i) {
        VertexStage::Light& L = vs.lights[i];
        // With lighting off no light is on, so the loops below and the worldPos test need no
        // second check.
        L.on = vs.lighting && (s.reg[LTE0 + i] & 1);
        // transformVertex gives these fields their meaning: kind 1 adds a specular term and kind 2
        // raises the diffuse term to the specular power; type 0 is directional, other types have a
        // position, and type 2 adds the spot cone.
        L.kind = u8(s.reg[LT0 + i] & 3);
        L.type = u8((s.reg[LT0 + i] >> 8) & 3);
        for (int k = 0; k < 3; ++k) {
            // Each light has three registers in a row per vector, so light 2's y position is at
            // LXP0 + 3 * 2 + 1 = LXP0 + 7.
            L.vec[k] = argFloat(s.reg[LXP0 + 3 * i + k]);
            L.dir[k] = argFloat(s.reg[LXD0 + 3 * i + k]);
            L.att[k] = argFloat(s.reg[LCA0 + 3 * i + k]);
        }
        // For a directional light the vector is a direction and is normalised once here, not per
        // vertex. For the other types it is a position, and normalising it would move the light.
        if (L.type == 0) normalise(L.vec);
        normalise(L.dir);
        L.spotExp = argFloat(s.reg[SPOTEXP0 + i]);
        L.spotCut = argFloat(s.reg[SPOTCUT0 + i]);
        // The colours lie in threes per light, ambient then diffuse then specular: light 1's
        // diffuse colour is at LAC0 + 4.
        colour24(s.reg[LAC0 + 3 * i], L.amb);
        colour24(s.reg[LAC0 + 3 * i + 1], L.diff);
        colour24(s.reg[LAC0 + 3 * i + 2], L.spec);
    }
    const bool vertexCol = l.col != 0;
    // The material varies by vertex only if the vertices carry a colour and CMAT puts it in place
    // of at least one material colour. In all other cases the products of light and material can
    // be made once for the draw.
    vs.constMat = !(vertexCol && (vs.cmat & 7));
    vs.worldPos = false;
    // The world position of a vertex is needed only to measure the way to a light that has a
    // position, so directional lights spare transformVertex a matrix product.
    for (int i = 0; i < 4; ++i) vs.worldPos |= vs.lights[i].on && vs.lights[i].type != 0;
    // acc0, litAlpha and the terms are written in this branch alone, so they may be read only
    // while constMat is set. Their formulas must stay those of the per-vertex branch in
    // transformVertex.
    if (vs.constMat) {
        const float* ma = vs.matAmb;
        for (int k = 0; k < 3; ++k) vs.acc0[k] = vs.emissive[k] / 255.0f + (ma[k] / 255.0f) * (vs.ambLight[k] / 255.0f);
        // Alpha comes from the ambient colours alone and no light adds to it: a material alpha of
        // 255 under an ambient alpha of 128 gives 128.
        vs.litAlpha = roundHalfUp(std::clamp(ma[3] * vs.ambLight[3] / 255.0f, 0.0f, 255.0f));
        for (int i = 0; i < 4; ++i) {
            const VertexStage::Light& L = vs.lights[i];
            VertexStage::LightTerms& T = vs.terms[i];
            for (int k = 0; k < 3; ++k) {
                T.amb[k] = (L.amb[k] / 255.0f) * (ma[k] / 255.0f);
                T.diff[k] = (L.diff[k] / 255.0f) * (vs.matDiff[k] / 255.0f);
                T.spec[k] = (L.spec[k] / 255.0f) * (vs.matSpec[k] / 255.0f);
            }
        }
    }
    const u32 ts = s.reg[TEXSHADE];
    for (int k = 0; k < 3; ++k) {
        // Environment mapping borrows the vectors of two lights as its axes. They are read from
        // the registers again because L.vec is normalised for directional lights only, and here
        // the vector serves as a direction whatever the light's type and whether or not it is on.
        vs.envA[k] = argFloat(s.reg[LXP0 + 3 * (ts & 3) + k]);
        vs.envB[k] = argFloat(s.reg[LXP0 + 3 * ((ts >> 8) & 3) + k]);
    }
    normalise(vs.envA);
    normalise(vs.envB);
}

// The last draw's lighting part with the registers it came from: the draws of one model mostly share it.
struct LitCache {
    bool valid = false, through = false, vertexCol = false;
    // Five registers, LTE and the four enables, which have to follow LTE directly for the block
    // compare in vertexStageSetup to cover them.
    u32 enables[LTE0 + 4 - LTE];      // LTE and the four light enables
    u32 regs[LAC0 + 12 - RNORM];      // RNORM up to the last light colour
    u32 texShade = 0;
    VertexStage vs;
};
// Holds one entry, the last set-up. Only the members that lightingSetup writes mean anything in
// its vs; the matrix and texture members are not filled there.
LitCache g_lit;

// The last draw's matrix products with the matrices they came from.
struct MatCache {
    // Cleared until the first draw has filled the entry, since the arrays below start with nothing
    // worth comparing.
    bool valid = false;
    float world[12], view[12], proj[16];
    float wv[12], mvp[16];
};
MatCache g_mat;

}  // namespace

// Gathers what the transform needs for one draw and must run before transformVertex or any of the
// vector forms. The two costly parts, the matrix products and the lighting, are reused from the
// last draw when their inputs are bit for bit the same.
void vertexStageSetup(VertexStage& vs, const VLayout& l) {
    const State& s = state();
    MatCache& m = g_mat;
    // A comparison of bytes, not of numbers: 0.0 against -0.0 counts as a change, which costs a
    // rebuild but cannot give a wrong product.
    if (!m.valid || std::memcmp(m.world, s.world, sizeof m.world) != 0 || std::memcmp(m.view, s.view, sizeof m.view) != 0 ||
        std::memcmp(m.proj, s.proj, sizeof m.proj) != 0) {
        // Vectors are rows, so the product reads left to right: world, then view, then projection.
        // The world-view part is kept by itself because fog needs the depth in view space.
        mul43x43(s.world, s.view, m.wv);
        mul43x44(m.wv, s.proj, m.mvp);
        std::memcpy(m.world, s.world, sizeof m.world);
        std::memcpy(m.view, s.view, sizeof m.view);
        std::memcpy(m.proj, s.proj, sizeof m.proj);
        m.valid = true;
    }
    std::memcpy(vs.wv, m.wv, sizeof vs.wv);
    std::memcpy(vs.mvp, m.mvp, sizeof vs.mvp);
    // The first nine floats are the three direction rows; leaving off the translation row makes
    // this the matrix for normals.
    for (int i = 0; i < 9; ++i) vs.world3[i] = s.world[i];
    vs.su = argFloat(s.reg[USCALE]);
    vs.sv = argFloat(s.reg[VSCALE]);
    vs.ou = argFloat(s.reg[UOFFSET]);
    vs.ov = argFloat(s.reg[VOFFSET]);
    vs.mapMode = s.reg[TMAP] & 3;
    const u32 tsize = s.reg[TSIZE0];
    // The size is stored as a power of two and held to 512: a register of 0x0806 means 2^6 = 64
    // wide and 2^8 = 256 high. The limit is the same one that texSetup uses.
    vs.texW = float(1 << std::min(9u, tsize & 0xF));
    vs.texH = float(1 << std::min(9u, (tsize >> 8) & 0xF));
    vs.fog = enabled(FGE) && !l.through;
    vs.fog1 = argFloat(s.reg[FOG1]);
    vs.fog2 = argFloat(s.reg[FOG2]);

    LitCache& c = g_lit;
    const bool vertexCol = l.col != 0;
    if (!c.valid || c.through != l.through || c.vertexCol != vertexCol || c.texShade != s.reg[TEXSHADE] ||
        std::memcmp(c.enables, &s.reg[LTE], sizeof c.enables) != 0 || std::memcmp(c.regs, &s.reg[RNORM], sizeof c.regs) != 0) {
        // Built in the cache and not in vs, so that a later draw can copy it. The key is stored
        // right after it, and both must change together.
        lightingSetup(c.vs, l);
        c.valid = true;
        c.through = l.through;
        c.vertexCol = vertexCol;
        c.texShade = s.reg[TEXSHADE];
        std::memcpy(c.enables, &s.reg[LTE], sizeof c.enables);
        std::memcpy(c.regs, &s.reg[RNORM], sizeof c.regs);
    }
    // Copied member by member on purpose: copying the whole struct would overwrite the matrices,
    // texture scales and fog values set above with the cache's unset ones. A member newly written
    // by lightingSetup needs its own line here.
    const VertexStage& k = c.vs;
    vs.reverseNormals = k.reverseNormals;
    vs.lighting = k.lighting;
    std::memcpy(vs.matAmb, k.matAmb, sizeof vs.matAmb);
    std::memcpy(vs.matDiff, k.matDiff, sizeof vs.matDiff);
    std::memcpy(vs.matSpec, k.matSpec, sizeof vs.matSpec);
    std::memcpy(vs.emissive, k.emissive, sizeof vs.emissive);
    std::memcpy(vs.ambLight, k.ambLight, sizeof vs.ambLight);
    vs.cmat = k.cmat;
    vs.specPower = k.specPower;
    std::memcpy(vs.lights, k.lights, sizeof vs.lights);
    vs.constMat = k.constMat;
    vs.worldPos = k.worldPos;
    std::memcpy(vs.acc0, k.acc0, sizeof vs.acc0);
    vs.litAlpha = k.litAlpha;
    std::memcpy(vs.terms, k.terms, sizeof vs.terms);
    std::memcpy(vs.envA, k.envA, sizeof vs.envA);
    std::memcpy(vs.envB, k.envB, sizeof vs.envB);
}

// Takes one decoded vertex through skinning, clip-space transform, lighting, texture coordinates
// and fog. It reads the bones, the texture matrix and the world matrix from the state itself, the
// rest from vs. The vector forms below are checked against this order of operations, so even
// regrouping a sum here changes their agreement.
void transformVertex(const VertexStage& vs, const VLayout& l, const DVert& d, CVert& o) {
    const State& s = state();
    float p[3] = {d.pos[0], d.pos[1], d.pos[2]};
    float n[3] = {d.nrm[0], d.nrm[1], d.nrm[2]};
    // Skinning is a weighted sum of the vertex under each bone. The weights are used as they come
    // and are not scaled to add up to 1. The result replaces p and n, so everything after this
    // line, fog and light distances included, works on the skinned vertex.
    if (l.weights) {
        float sp[3] = {0, 0, 0}, sn[3] = {0, 0, 0};
        for (int k = 0; k < l.weights; ++k) {
            const float w = d.w[k];
            // A zero weight is left out altogether, so the matrix of a bone that does not count
            // cannot spoil the sum with infinities.
            if (w == 0.0f) continue;
            float tp[3], tn[3];
            mul43(s.bones + 12 * k, p, tp);
            mul33(s.bones + 12 * k, n, tn);
            for (int j = 0; j < 3; ++j) { sp[j] += w * tp[j]; sn[j] += w * tn[j]; }
        }
        std::memcpy(p, sp, sizeof p);
        std::memcpy(n, sn, sizeof n);
    }
    const float* m = vs.mvp;
    o.cx = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
    o.cy = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
    o.cz = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
    o.cw = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];

    const bool needNormal = vs.lighting || vs.mapMode == 2;
    float nw[3] = {0, 0, 1};
    float pw[3] = {0, 0, 0};
    if (needNormal) {
        mul33(vs.world3, n, nw);
        if (vs.reverseNormals) { nw[0] = -nw[0]; nw[1] = -nw[1]; nw[2] = -nw[2]; }
        // Done after the matrix, since a world matrix with a scale, or the weighted sum above,
        // changes the length, and the lighting takes the dot products as cosines.
        normalise(nw);
    }

    float col[4];
    if (vs.lighting) {
        if (vs.worldPos) mul43(s.world, p, pw);
        // Each bit of CMAT swaps in the vertex colour for one material colour: 1 ambient, 2
        // diffuse, 4 specular. Without a vertex colour the registers stand, whatever the bits say.
        const float* ma = (vs.cmat & 1) && d.hasCol ? d.col : vs.matAmb;
        const float* md = (vs.cmat & 2) && d.hasCol ? d.col : vs.matDiff;
        const float* ms = (vs.cmat & 4) && d.hasCol ? d.col : vs.matSpec;
        float acc[3];
        if (vs.constMat) std::memcpy(acc, vs.acc0, sizeof acc);
        else for (int k = 0; k < 3; ++k) acc[k] = vs.emissive[k] / 255.0f + (ma[k] / 255.0f) * (vs.ambLight[k] / 255.0f);
        for (int i = 0; i < 4; ++i) {
            const VertexStage::Light& L = vs.lights[i];
            if (!L.on) continue;
            float dir[3];
            float att = 1.0f;
            if (L.type == 0) {
                std::memcpy(dir, L.vec, sizeof dir);
            } else {
                for (int k = 0; k < 3; ++k) dir[k] = L.vec[k] - pw[k];
                // The distance is taken before normalise overwrites dir with a unit vector.
                const float dist = std::sqrt(dot3(dir, dir));
                normalise(dir);
                // Constant, linear and quadratic falloff. With factors 1, 0 and 0.25 at distance 2
                // the divisor is 2 and the light is halved. A divisor of zero or less counts as no
                // falloff, and the result is capped at 1 so that a near light is not amplified.
                const float den = L.att[0] + L.att[1] * dist + L.att[2] * dist * dist;
                att = den > 0.0f ? std::min(1.0f, 1.0f / den) : 1.0f;
                if (L.type == 2) {
                    // dir points from the vertex to the light, so it is negated to compare with
                    // the spot's own direction; sd is the cosine of the angle off its axis.
                    const float sd = -dot3(dir, L.dir);
                    // Outside the cone the light's diffuse and specular parts vanish. Inside, they
                    // fall off by a power: a cosine of 0.8 with exponent 2 leaves 0.64.
                    att *= sd > L.spotCut ? std::pow(std::max(sd, 0.0f), L.spotExp) : 0.0f;
                }
            }
            float ndl = std::max(0.0f, dot3(nw, dir));
            if (L.kind == 2) ndl = std::pow(ndl, vs.specPower);
            float spec = 0.0f;
            if (L.kind == 1) {
                // The half vector between the light and a viewer taken to lie along +z for all
                // vertices, so no eye position is needed.
                float h[3] = {dir[0], dir[1], dir[2] + 1.0f};
                normalise(h);
                const float ndh = std::max(0.0f, dot3(nw, h));
                // A surface turned away from the light gets no highlight, even where the half
                // vector still lies on its front side.
                spec = ndl > 0.0f ? std::pow(ndh, vs.specPower) : 0.0f;
            }
            if (vs.constMat) {
                const VertexStage::LightTerms& T = vs.terms[i];
                // Attenuation covers the diffuse and specular parts but not the light's ambient
                // part, here and in the loop below. The grouping is kept the same because the
                // vector forms copy it.
                for (int k = 0; k < 3; ++k) acc[k] += T.amb[k] + (T.diff[k] * ndl + T.spec[k] * spec) * att;
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                float v = (L.amb[k] / 255.0f) * (ma[k] / 255.0f);
                v += ((L.diff[k] / 255.0f) * (md[k] / 255.0f) * ndl + (L.spec[k] / 255.0f) * (ms[k] / 255.0f) * spec) * att;
                acc[k] += v;
            }
        }
        // The sum may exceed 1 under several lights, so it is clamped at the end and not after
        // each light: 0.8 + 0.7 gives 255, while 0.5 gives 127.5, rounded up to 128.
        for (int k = 0; k < 3; ++k) col[k] = litChannel(acc[k]);
        col[3] = vs.constMat ? vs.litAlpha : roundHalfUp(std::clamp(ma[3] * vs.ambLight[3] / 255.0f, 0.0f, 255.0f));
    } else if (d.hasCol) {
        std::memcpy(col, d.col, sizeof col);
    } else {
        // An unlit vertex without a colour takes the ambient material colour, alpha included; the
        // ambient light does not enter into it.
        std::memcpy(col, vs.matAmb, sizeof col);
    }
    o.r = col[0]; o.g = col[1]; o.b = col[2]; o.a = col[3];

    switch (vs.mapMode) {
    case 0:
        o.u = d.uv[0] * vs.su + vs.ou;
        o.v = d.uv[1] * vs.sv + vs.ov;
        break;
    case 1: {
        // The coordinates enter the texture matrix as a point with third component 0, so its
        // translation row applies and its third row does not. USCALE and UOFFSET play no part in
        // this mode.
        const float src[3] = {d.uv[0], d.uv[1], 0.0f};
        float t[3];
        mul43(s.tmat, src, t);
        o.u = t[0];
        o.v = t[1];
        break;
    }
    default:
        // Maps the cosine between the normal and each light axis from -1..1 to 0..1 before
        // scaling: a normal at right angles to the axis lands at half of su.
        o.u = vs.su * (1.0f + dot3(nw, vs.envA)) * 0.5f;
        o.v = vs.sv * (1.0f + dot3(nw, vs.envB)) * 0.5f;
        break;
    }

    o.fog = 1.0f;
    if (vs.fog) {
        float pv[3];
        // Fog goes by view-space z, not by distance. With fog1 = 100 and fog2 = 0.01, a z of -50
        // gives 0.5 and a z of -100 gives 0. A draw without fog gets 1.
        mul43(vs.wv, p, pv);
        o.fog = std::clamp((pv[2] + vs.fog1) * vs.fog2, 0.0f, 1.0f);
    }
}

#if defined(__SSE2__)
namespace {
// The common lit case four vertices at a time: no skinning, directional diffuse lights, a material fixed
// for the draw, plain texture coordinates, no fog. Each lane does what transformVertex does, in its order.
bool litFourAtATime(const VertexStage& vs, const VLayout& l) {
    // These conditions must cover everything that transformLit4 leaves out. constMat is needed
    // because its colour terms are the precomputed ones, and the lights are limited to type 0 and
    // kind 0 because the others call for distances or powers.
    if (!vs.lighting || !vs.constMat || l.weights || vs.mapMode != 0 || vs.fog) return false;
    for (const VertexStage::Light& L : vs.lights)
        if (L.on && (L.type != 0 || L.kind != 0)) return false;
    return true;
}

// roundHalfUp and litChannel per lane.
inline __m128 roundHalfUp4(__m128 x) {
    // The max with zero comes after the conversion: a lane that is not a number converts to the
    // lowest integer and so ends as 0, just as in the scalar form.
    return _mm_max_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_add_ps(x, _mm_set1_ps(0.5f)))), _mm_setzero_ps());
}
inline __m128 litChannel4(__m128 acc) {
    // acc is the second operand of both min and max, so a lane that is not a number passes on to
    // roundHalfUp4, which makes it 0.
    return roundHalfUp4(_mm_mul_ps(_mm_max_ps(_mm_setzero_ps(), _mm_min_ps(_mm_set1_ps(1.0f), acc)), _mm_set1_ps(255.0f)));
}

// Four normals (n0, n1, n2 their components) into world space by the 3x3 matrix w, reversed when asked,
// then normalised (a zero normal stays as it is).
inline void worldNormals4(__m128 n0, __m128 n1, __m128 n2, const float* w, bool reverse, __m128& x, __m128& y, __m128& z) {
    auto bc = [](float f) { return _mm_set1_ps(f); };
    auto nrow = [&](int j) {
        // The terms are added in mul33's order. Float addition is not associative, so another
        // grouping could change the last bit.
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(n0, bc(w[j])), _mm_mul_ps(n1, bc(w[3 + j]))), _mm_mul_ps(n2, bc(w[6 + j])));
    };
    x = nrow(0); y = nrow(1); z = nrow(2);
    if (reverse) {
        // Flipping the sign bit is exact negation, zeros included, where subtracting from 0 would
        // turn +0 into +0 and not into -0.
        const __m128 sign = _mm_set1_ps(-0.0f);
        x = _mm_xor_ps(x, sign); y = _mm_xor_ps(y, sign); z = _mm_xor_ps(z, sign);
    }
    const __m128 len = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
    // All four lanes are divided, and the mask then keeps the quotient where the length was above
    // zero and the old value elsewhere. This is normalise's branch without a branch.
    const __m128 pos = _mm_cmpgt_ps(len, _mm_setzero_ps());
    x = _mm_or_ps(_mm_and_ps(pos, _mm_div_ps(x, len)), _mm_andnot_ps(pos, x));
    y = _mm_or_ps(_mm_and_ps(pos, _mm_div_ps(y, len)), _mm_andnot_ps(pos, y));
    z = _mm_or_ps(_mm_and_ps(pos, _mm_div_ps(z, len)), _mm_andnot_ps(pos, z));
}

// Takes four vertices already decoded and writes four clip-space ones. Use it only when
// litFourAtATime has agreed; it does not look at weights, vertex colours, fog or the mapping mode.
void transformLit4(const VertexStage& vs, const DVert* d, CVert* out) {
    // Turns four structs into one register per field, each lane holding one vertex.
    auto lanes = [&](auto get) { return _mm_setr_ps(get(d[0]), get(d[1]), get(d[2]), get(d[3])); };
    const __m128 p0 = lanes([](const DVert& v) { return v.pos[0]; });
    const __m128 p1 = lanes([](const DVert& v) { return v.pos[1]; });
    const __m128 p2 = lanes([](const DVert& v) { return v.pos[2]; });
    __m128 n0 = lanes([](const DVert& v) { return v.nrm[0]; });
    __m128 n1 = lanes([](const DVert& v) { return v.nrm[1]; });
    __m128 n2 = lanes([](const DVert& v) { return v.nrm[2]; });
    const __m128 u = lanes([](const DVert& v) { return v.uv[0]; });
    const __m128 v = lanes([](const DVert& v) { return v.uv[1]; });
    auto bc = [](float f) { return _mm_set1_ps(f); };
    const float* m = vs.mvp;
    auto row = [&](int j) {
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(p0, bc(m[j])), _mm_mul_ps(p1, bc(m[4 + j]))), _mm_mul_ps(p2, bc(m[8 + j]))),
                          bc(m[12 + j]));
    };
    alignas(16) float cx[4], cy[4], cz[4], cw[4];
    _mm_store_ps(cx, row(0));
    _mm_store_ps(cy, row(1));
    _mm_store_ps(cz, row(2));
    _mm_store_ps(cw, row(3));
    // The normal in world space, normalised.
    __m128 x, y, z;
    worldNormals4(n0, n1, n2, vs.world3, vs.reverseNormals, x, y, z);
    __m128 acc[3] = {bc(vs.acc0[0]), bc(vs.acc0[1]), bc(vs.acc0[2])};
    const __m128 zero = _mm_setzero_ps(), one = bc(1.0f);
    for (int i = 0; i < 4; ++i) {
        const VertexStage::Light& L = vs.lights[i];
        if (!L.on) continue;
        const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, bc(L.vec[0])), _mm_mul_ps(y, bc(L.vec[1]))), _mm_mul_ps(z, bc(L.vec[2])));
        const __m128 ndl = _mm_max_ps(dot, zero);
        const VertexStage::LightTerms& T = vs.terms[i];
        // Here spec is 0 and the attenuation 1, yet both are still multiplied in, so that a lane
        // goes through the same operations as transformVertex's constMat branch.
        for (int k = 0; k < 3; ++k)
            acc[k] = _mm_add_ps(acc[k], _mm_add_ps(bc(T.amb[k]), _mm_mul_ps(_mm_add_ps(_mm_mul_ps(bc(T.diff[k]), ndl),
                                                                                      _mm_mul_ps(bc(T.spec[k]), zero)), one)));
    }
    alignas(16) float col[3][4], uu[4], vv[4];
    for (int k = 0; k < 3; ++k) _mm_store_ps(col[k], litChannel4(acc[k]));
    _mm_store_ps(uu, _mm_add_ps(_mm_mul_ps(u, bc(vs.su)), bc(vs.ou)));
    _mm_store_ps(vv, _mm_add_ps(_mm_mul_ps(v, bc(vs.sv)), bc(vs.ov)));
    for (int j = 0; j < 4; ++j) {
        CVert& o = out[j];
        o.cx = cx[j]; o.cy = cy[j]; o.cz = cz[j]; o.cw = cw[j];
        o.r = col[0][j]; o.g = col[1][j]; o.b = col[2][j]; o.a = vs.litAlpha;
        o.u = uu[j]; o.v = vv[j];
        o.fog = 1.0f;
    }
}

// Unlit vertices without skinning, with plain texture coordinates (none or 16-bit), 8888 colours or none and
// 16-bit or float positions, four at a time: decoded as decodeVertex and transformed as transformVertex, each
// lane in their order, so that the results are the same bits.
bool unlitFourAtATime(const VertexStage& vs, const VLayout& l) {
    // Normals may be present in any format, since neither an unlit colour nor plain coordinates
    // use them. Other coordinate, colour and position formats are left to decodeVertex, as
    // transformUnlit4 has no code for them. Fog is allowed, unlike in the lit form.
    return !vs.lighting && !l.weights && vs.mapMode == 0 && !l.through && (l.tc == 0 || l.tc == 2) && (l.col == 0 || l.col == 7) &&
           (l.pos == 2 || l.pos == 3);
}

// What transformUnlit4 multiplies and adds, spread over the lanes once a draw.
struct UnlitLanes {
    __m128 mvp[16], wv[4], su, ou, sv, ov, fog1, fog2, amb[4], k16, one;
    explicit UnlitLanes(const VertexStage& vs) {
        for (int i = 0; i < 16; ++i) mvp[i] = _mm_set1_ps(vs.mvp[i]);
        // Fog needs only the z column of the 4x3 world-view matrix, which stands at 2, 5, 8 and 11
        // when it is stored row by row.
        const int fogRow[4] = {2, 5, 8, 11};
        for (int i = 0; i < 4; ++i) wv[i] = _mm_set1_ps(vs.wv[fogRow[i]]), amb[i] = _mm_set1_ps(vs.matAmb[i]);
        su = _mm_set1_ps(vs.su), ou = _mm_set1_ps(vs.ou), sv = _mm_set1_ps(vs.sv), ov = _mm_set1_ps(vs.ov);
        fog1 = _mm_set1_ps(vs.fog1), fog2 = _mm_set1_ps(vs.fog2);
        k16 = _mm_set1_ps(1.0f / 32768.0f), one = _mm_set1_ps(1.0f);
    }
};

// Decodes and transforms four consecutive vertices straight from guest memory, size bytes apart.
// The layout must be one that unlitFourAtATime accepts, and all four vertices must lie in the
// checked range.
void transformUnlit4(const VertexStage& vs, const UnlitLanes& kl, const VLayout& l, const u8* src, u32 size, CVert* out) {
    alignas(16) float pos[3][4], col[4][4];
    // the 32 bits at byte `off` of each of the four vertices
    auto words = [&](int off) {
        return _mm_setr_epi32(s32(rdU32(src + off)), s32(rdU32(src + size + off)), s32(rdU32(src + 2 * size + off)),
                              s32(rdU32(src + 3 * size + off)));
    };
    const __m128i lo16 = _mm_set1_epi32(0xFFFF);
    // 16-bit values in their lanes as floats: the conversions are exact, and k16 a power of two
    auto low16 = [&](__m128i w) { return _mm_cvtepi32_ps(_mm_and_si128(w, lo16)); };
    auto high16 = [&](__m128i w) { return _mm_cvtepi32_ps(_mm_srli_epi32(w, 16)); };
    // Shifting up and back down copies the sign bit: a low half of 0xFFFE becomes -2. The upper
    // half of a word needs just the one arithmetic shift, as p1 shows below.
    auto signedLow16 = [&](__m128i w) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(w, 16), 16)); };
    __m128 p0, p1, p2;
    if (l.pos == 3) {
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 3; ++i) std::memcpy(&pos[i][j], src + u32(j) * size + l.offP + 4 * i, 4);
        p0 = _mm_load_ps(pos[0]), p1 = _mm_load_ps(pos[1]), p2 = _mm_load_ps(pos[2]);
    } else {
        // x and y share one 32-bit read, but z is read as 16 bits: it can be the last thing in the
        // vertex, and a wider read would run past the checked bytes on the last one.
        const __m128i xy = words(l.offP), z = _mm_setr_epi32(s32(rdU16(src + l.offP + 4)), s32(rdU16(src + size + l.offP + 4)),
                                                            s32(rdU16(src + 2 * size + l.offP + 4)), s32(rdU16(src + 3 * size + l.offP + 4)));
        p0 = _mm_mul_ps(signedLow16(xy), kl.k16);
        p1 = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(xy, 16)), kl.k16);
        p2 = _mm_mul_ps(signedLow16(z), kl.k16);
    }
    __m128 u = _mm_setzero_ps(), v = _mm_setzero_ps();
    if (l.tc == 2) {
        const __m128i uv = words(l.offT);
        u = _mm_mul_ps(low16(uv), kl.k16);
        v = _mm_mul_ps(high16(uv), kl.k16);
    }
    if (l.col == 7) {
        const __m128i c = words(l.offC), m255 = _mm_set1_epi32(0xFF);
        _mm_store_ps(col[0], _mm_cvtepi32_ps(_mm_and_si128(c, m255)));
        _mm_store_ps(col[1], _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(c, 8), m255)));
        _mm_store_ps(col[2], _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(c, 16), m255)));
        // The logical shift leaves alpha in 0..255 without a mask or a sign.
        _mm_store_ps(col[3], _mm_cvtepi32_ps(_mm_srli_epi32(c, 24)));
    } else {
        for (int k = 0; k < 4; ++k) _mm_store_ps(col[k], kl.amb[k]);
    }
    auto rowOf = [&](const __m128* m, int a, int b, int c, int d) {
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(p0, m[a]), _mm_mul_ps(p1, m[b])), _mm_mul_ps(p2, m[c])), m[d]);
    };
    const __m128* m = kl.mvp;
    __m128 c0 = rowOf(m, 0, 4, 8, 12), c1 = rowOf(m, 1, 5, 9, 13), c2 = rowOf(m, 2, 6, 10, 14), c3 = rowOf(m, 3, 7, 11, 15);
    __m128 t0 = _mm_add_ps(_mm_mul_ps(u, kl.su), kl.ou);
    __m128 t1 = _mm_add_ps(_mm_mul_ps(v, kl.sv), kl.ov);
    __m128 r = _mm_load_ps(col[0]), g = _mm_load_ps(col[1]);
    alignas(16) float b[4], a[4], fog[4];
    _mm_store_ps(b, _mm_load_ps(col[2]));
    _mm_store_ps(a, _mm_load_ps(col[3]));
    if (vs.fog) {
        // std::clamp's order: below 0 gives 0, then above 1 gives 1, anything else (what is not a number too) stays
        const __m128 f = _mm_mul_ps(_mm_add_ps(rowOf(kl.wv, 0, 1, 2, 3), kl.fog1), kl.fog2);
        _mm_store_ps(fog, _mm_min_ps(kl.one, _mm_max_ps(_mm_setzero_ps(), f)));
    } else {
        _mm_store_ps(fog, kl.one);
    }
    // The stores below write a vertex as 4 + 4 + 3 floats, which holds only for this field order;
    // the assertion stops the build if CVert is rearranged.
    static_assert(offsetof(CVert, u) == 16 && offsetof(CVert, b) == 32 && offsetof(CVert, fog) == 40);
    // Before the transpose a register holds one field of four vertices, after it one vertex's four
    // fields, so each vertex can be written with two wide stores and three single floats.
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _MM_TRANSPOSE4_PS(t0, t1, r, g);
    const __m128 clip[4] = {c0, c1, c2, c3}, rest[4] = {t0, t1, r, g};
    for (int j = 0; j < 4; ++j) {
        float* o = &out[j].cx;
        _mm_storeu_ps(o, clip[j]);
        _mm_storeu_ps(o + 4, rest[j]);
        o[8] = b[j];
        o[9] = a[j];
        o[10] = fog[j];
    }
}
}  // namespace
#endif

#if defined(__SSE2__)
namespace {
// The lit path with 16-bit texture coordinates, normals and positions and nothing else: a vertex is eight
// 16-bit words (u v nx ny nz x y z). Decoding, transform, lighting, screen mapping, snapping and outcodes run
// in one pass, four or eight lanes at a time. Each lane does what transformLit4 and toScreen do, in their
// order, so the results are the same bits; on request the clip-space values go to a field-major store for the clipper.
constexpr int kSoaFields = 9;   // cx cy cz cw u v r g b; a and fog are the same for every vertex

// What the lit16 path needs of a draw, with the lights that are on moved to the front; entries
// from index lights upward are not set.
struct Lit16 {
    float m[16], w[9];
    bool reverse;
    int lights;
    float lv[4][3], amb[4][3], diff[4][3];
    float acc0[3], su, sv, ou, ov, alpha;
    Viewport vp;
};

Lit16 lit16Setup(const VertexStage& vs, const Viewport& vp) {
    Lit16 k;
    std::memcpy(k.m, vs.mvp, sizeof k.m);
    std::memcpy(k.w, vs.world3, sizeof k.w);
    k.reverse = vs.reverseNormals;
    k.lights = 0;
    for (int i = 0; i < 4; ++i) {
        const VertexStage::Light& L = vs.lights[i];
        // Packing skips the lights that are off but keeps the order of the rest, so the colour
        // sums are added up in the same order as in transformLit4.
        if (!L.on) continue;
        for (int c = 0; c < 3; ++c) {
            k.lv[k.lights][c] = L.vec[c];
            k.amb[k.lights][c] = vs.terms[i].amb[c];
            k.diff[k.lights][c] = vs.terms[i].diff[c];
        }
        ++k.lights;
    }
    std::memcpy(k.acc0, vs.acc0, sizeof k.acc0);
    k.su = vs.su; k.sv = vs.sv; k.ou = vs.ou; k.ov = vs.ov;
    k.alpha = vs.litAlpha;
    k.vp = vp;
    return k;
}

// The per-draw values spread over all lanes once, so the groups read them as memory operands.
struct Lit16Splat {
    static constexpr int W = 8;
    // Aligned to 32 bytes because ld8 uses aligned loads, which fault on any other address.
    alignas(32) float m[16][W], w[9][W], lv[4][3][W], amb[4][3][W], diff[4][3][W], acc0[3][W], su[W], sv[W], ou[W], ov[W], alpha[W];
    alignas(32) float xpos[W], ypos[W], zpos[W], xscale[W], yscale[W], zscale[W], minz[W], maxz[W], offx[W], offy[W];

    explicit Lit16Splat(const Lit16& k) {
        auto set = [](float* o, float f) { for (int i = 0; i < W; ++i) o[i] = f; };
        for (int i = 0; i < 16; ++i) set(m[i], k.m[i]);
        for (int i = 0; i < 9; ++i) set(w[i], k.w[i]);
        // Only the lights in use are spread; the remaining rows stay unset, and lit16Group8 stops
        // at k.lights as well.
        for (int i = 0; i < k.lights; ++i)
            for (int c = 0; c < 3; ++c) {
                set(lv[i][c], k.lv[i][c]);
                set(amb[i][c], k.amb[i][c]);
                set(diff[i][c], k.diff[i][c]);
            }
        for (int c = 0; c < 3; ++c) set(acc0[c], k.acc0[c]);
        set(su, k.su); set(sv, k.sv); set(ou, k.ou); set(ov, k.ov); set(alpha, k.alpha);
        const Viewport& vp = k.vp;
        set(xpos, vp.xpos); set(ypos, vp.ypos); set(zpos, vp.zpos);
        set(xscale, vp.xscale); set(yscale, vp.yscale); set(zscale, vp.zscale);
        set(minz, vp.minz); set(maxz, vp.maxz); set(offx, vp.offx); set(offy, vp.offy);
    }
};

// Rebuilds one clip-space vertex for the clipper. Field f of vertex i is at f * stride + i: with a
// stride of 100, v (field 5) of vertex 7 is at 507. The nine stored fields are CVert's first nine
// in order; alpha and fog are filled in. soa must have been made, which holds whenever some vertex
// is outside the near or w plane.
CVert lit16Clip(const Lit16& k, const float* soa, size_t stride, u32 i) {
    CVert c;
    float* o = &c.cx;
    for (int f = 0; f < kSoaFields; ++f) o[f] = soa[f * stride + i];
    c.a = k.alpha;
    c.fog = 1.0f;
    return c;
}

// A partial group at the end runs on a zero-padded copy.
struct Lit16Tail {
    alignas(32) u8 src[8 * 16];
    // One more than the eight lanes, because the last store of lit16Group8 runs 12 bytes past its
    // eighth vertex.
    RVert rv[9];
    u8 code[8];
    float soa[kSoaFields * 8];

    Lit16Tail(const u8* p, u32 n) {
        // Without the copy a group would read past the checked vertex data. The padding lanes are
        // computed like the others, but copyOut leaves them behind.
        std::memset(src, 0, sizeof src);
        std::memcpy(src, p, n * 16);
    }
    // The strides differ: the tail's own store is packed by its lane count (4 or 8), while the
    // draw's store is spaced by the draw's vertex count.
    void copyOut(u32 n, u32 lanes, RVert* rvOut, u8* codeOut, float* soaOut, size_t stride) const {
        for (u32 j = 0; j < n; ++j) {
            rvOut[j] = rv[j];
            codeOut[j] = code[j];
            if (soaOut)
                for (int f = 0; f < kSoaFields; ++f) soaOut[f * stride + j] = soa[f * lanes + j];
        }
    }
};

inline __m128 snap4(__m128 v) {
    const __m128 lim = _mm_set1_ps(1048576.0f);
    // With the limit of 2^20, the product with 16 stays within 2^24, where a float still holds
    // whole numbers exactly and the conversion cannot overflow.
    v = _mm_max_ps(_mm_xor_ps(lim, _mm_set1_ps(-0.0f)), _mm_min_ps(lim, v));
    const __m128 f = _mm_mul_ps(v, _mm_set1_ps(16.0f));
    const __m128 ge = _mm_cmpge_ps(f, _mm_setzero_ps());
    // Rounds to the nearest sixteenth of a pixel, halves away from zero: 10.3 becomes 164.8, then
    // 165, and -0.1 becomes -1.6, then -2.
    const __m128 r = _mm_or_ps(_mm_and_ps(ge, _mm_add_ps(f, _mm_set1_ps(0.5f))), _mm_andnot_ps(ge, _mm_sub_ps(f, _mm_set1_ps(0.5f))));
    // The lanes hold integers from here on, carried in a float register just so that they can be
    // shuffled with the other fields. They may be moved but not calculated with.
    return _mm_castsi128_ps(_mm_cvttps_epi32(r));
}

// The viewport's steps per lane, as viewportAxis has them.
inline __m128i max4(__m128i a, __m128i b) {
    // SSE2 has no 32-bit integer maximum, so it is put together from a compare and a select.
    const __m128i gt = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(gt, a), _mm_andnot_si128(gt, b));
}
inline __m128 cut24x4(__m128 v) { return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(s32(0xFFFFFF00u)))); }
inline __m128 viewportAxis4(__m128 clip, __m128 iw, float scale, float centre) {
    const __m128 b = cut24x4(_mm_mul_ps(cut24x4(_mm_mul_ps(cut24x4(clip), iw)), _mm_set1_ps(scale)));
    const __m128 a = _mm_set1_ps(centre);
    const __m128i bits = _mm_set1_epi32(0xFF);
    const __m128i ea = _mm_and_si128(_mm_srli_epi32(_mm_castps_si128(a), 23), bits);
    const __m128i eb = _mm_and_si128(_mm_srli_epi32(_mm_castps_si128(b), 23), bits);
    // gridExp per lane: first raised to at least 16, then held to 254 by the next two lines, so
    // that both powers of two built from it are normal numbers.
    __m128i e = max4(max4(ea, eb), _mm_set1_epi32(16));
    const __m128i top = _mm_set1_epi32(254), over = _mm_cmpgt_epi32(e, top);
    e = _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, e));
    const __m128 inv = _mm_castsi128_ps(_mm_slli_epi32(_mm_sub_epi32(_mm_set1_epi32(269), e), 23));
    const __m128 grid = _mm_castsi128_ps(_mm_slli_epi32(_mm_sub_epi32(e, _mm_set1_epi32(15)), 23));
    auto onGrid = [&](__m128 v) { return _mm_mul_ps(_mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(v, inv))), grid); };
    return cut24x4(_mm_add_ps(onGrid(a), onGrid(b)));
}

// Screen position, snapped position and outcode of four clip-space vertices (toScreen and the outcode loop).
struct Screen4 { __m128 x, y, z, rw, sx, sy; };
inline Screen4 screen4(const Viewport& vp, __m128 cx, __m128 cy, __m128 cz, __m128 cw, u8* code) {
    auto bc = [](float f) { return _mm_set1_ps(f); };
    Screen4 s;
    // Lanes outside the w plane are divided too and may give infinities. That does no harm,
    // because their code has bit 0 clear and assemble does not use their screen position.
    s.rw = _mm_div_ps(bc(1.0f), cw);
    const __m128 X = viewportAxis4(cx, s.rw, vp.xscale, vp.xpos);
    const __m128 Y = viewportAxis4(cy, s.rw, vp.yscale, vp.ypos);
    const __m128 Z = viewportAxis4(cz, s.rw, vp.zscale, vp.zpos);
    s.x = _mm_sub_ps(X, bc(vp.offx));
    s.y = _mm_sub_ps(Y, bc(vp.offy));
    // floorDepth per lane: a NaN truncates to the most negative integer, which the last max takes to 0
    const __m128 zc = _mm_min_ps(bc(65535.0f), _mm_max_ps(_mm_setzero_ps(), _mm_min_ps(bc(vp.maxz), _mm_max_ps(bc(vp.minz), Z))));
    s.z = _mm_cvtepi32_ps(max4(_mm_cvttps_epi32(zc), _mm_setzero_si128()));
    s.sx = snap4(s.x);
    s.sy = snap4(s.y);
    const __m128 zero = _mm_setzero_ps(), sign = bc(-0.0f);
    // The same two sums as nearDist and wDist, compared in the same way, so that the code agrees
    // with insideClip for each vertex.
    const __m128 in = _mm_and_ps(_mm_cmpge_ps(_mm_add_ps(cz, cw), zero), _mm_cmpge_ps(_mm_sub_ps(cw, bc(1e-5f)), zero));
    auto bit = [](__m128 m, int b) { return _mm_and_si128(_mm_castps_si128(m), _mm_set1_epi32(b)); };
    // The comparisons are strict, so a vertex exactly on x = w is not counted as beyond that side.
    const __m128i c = _mm_or_si128(_mm_or_si128(_mm_or_si128(bit(in, 1), bit(_mm_cmpgt_ps(_mm_xor_ps(cx, sign), cw), 2)),
                                                _mm_or_si128(bit(_mm_cmpgt_ps(cx, cw), 4), bit(_mm_cmpgt_ps(_mm_xor_ps(cy, sign), cw), 8))),
                                   bit(_mm_cmpgt_ps(cy, cw), 16));
    // Packs the four 32-bit codes down to four bytes. They are at most 31, so the saturation in
    // the packing does not alter them.
    const __m128i p = _mm_packus_epi16(_mm_packs_epi32(c, c), c);
    const int w = _mm_cvtsi128_si32(p);
    std::memcpy(code, &w, 4);
    return s;
}

// One group of four vertices from raw bytes to finished screen vertices and outcodes. Reads 64
// bytes at src and writes four entries each of rv and code; with soa given, also four values in
// each of nine rows that lie stride floats apart.
void lit16Group4(const Lit16& k, const u8* src, RVert* rv, u8* code, float* soa, size_t stride) {
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
    const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32));
    const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 48));
    // A transpose of 16-bit words in two steps. Afterwards uv holds four u then four v, nxy the
    // normals' x then y, nzx the normals' z then the positions' x, and yz the positions' y then z.
    const __m128i t0 = _mm_unpacklo_epi16(r0, r1), t1 = _mm_unpackhi_epi16(r0, r1);
    const __m128i t2 = _mm_unpacklo_epi16(r2, r3), t3 = _mm_unpackhi_epi16(r2, r3);
    const __m128i uv = _mm_unpacklo_epi32(t0, t2), nxy = _mm_unpackhi_epi32(t0, t2);
    const __m128i nzx = _mm_unpacklo_epi32(t1, t3), yz = _mm_unpackhi_epi32(t1, t3);
    const __m128i zi = _mm_setzero_si128();
    const __m128 q = _mm_set1_ps(1.0f / 32768.0f);
    auto ulo = [&](__m128i a) { return _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(a, zi)), q); };
    auto uhi = [&](__m128i a) { return _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(a, zi)), q); };
    // Interleaving below with zeros puts the word in the upper half of a lane, and the arithmetic
    // shift brings it down with its sign. The unsigned forms above interleave the other way round
    // and need no shift.
    auto slo = [&](__m128i a) { return _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(zi, a), 16)), q); };
    auto shi = [&](__m128i a) { return _mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(zi, a), 16)), q); };
    const __m128 u = ulo(uv), v = uhi(uv), n0 = slo(nxy), n1 = shi(nxy), n2 = slo(nzx);
    const __m128 p0 = shi(nzx), p1 = slo(yz), p2 = shi(yz);

    auto bc = [](float f) { return _mm_set1_ps(f); };
    const float* m = k.m;
    auto row = [&](int j) {
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(p0, bc(m[j])), _mm_mul_ps(p1, bc(m[4 + j]))), _mm_mul_ps(p2, bc(m[8 + j]))),
                          bc(m[12 + j]));
    };
    const __m128 cx = row(0), cy = row(1), cz = row(2), cw = row(3);
    __m128 x, y, z;
    worldNormals4(n0, n1, n2, k.w, k.reverse, x, y, z);
    // transformLit4's (diff * ndl + spec * 0) * 1 with spec finite and diff * ndl >= +0 is diff * ndl exactly.
    __m128 acc[3] = {bc(k.acc0[0]), bc(k.acc0[1]), bc(k.acc0[2])};
    const __m128 zero = _mm_setzero_ps(), one = bc(1.0f);
    for (int i = 0; i < k.lights; ++i) {
        const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, bc(k.lv[i][0])), _mm_mul_ps(y, bc(k.lv[i][1]))), _mm_mul_ps(z, bc(k.lv[i][2])));
        const __m128 ndl = _mm_max_ps(dot, zero);
        for (int c = 0; c < 3; ++c) acc[c] = _mm_add_ps(acc[c], _mm_add_ps(bc(k.amb[i][c]), _mm_mul_ps(bc(k.diff[i][c]), ndl)));
    }
    __m128 col[3];
    for (int c = 0; c < 3; ++c) col[c] = litChannel4(acc[c]);
    const __m128 tu = _mm_add_ps(_mm_mul_ps(u, bc(k.su)), bc(k.ou));
    const __m128 tv = _mm_add_ps(_mm_mul_ps(v, bc(k.sv)), bc(k.ov));

    const __m128 f[kSoaFields] = {cx, cy, cz, cw, tu, tv, col[0], col[1], col[2]};
    if (soa)
        for (int i = 0; i < kSoaFields; ++i) _mm_storeu_ps(soa + i * stride, f[i]);

    Screen4 s = screen4(k.vp, cx, cy, cz, cw, code);
    __m128 a0 = s.x, a1 = s.y, a2 = s.z, a3 = s.rw;
    __m128 b0 = tu, b1 = tv, b2 = col[0], b3 = col[1];
    // The thirteen floats of an RVert go out as three transposed blocks of four plus sy. The rows
    // must follow the struct's order: x y z rw, u v r g, b a fog sx.
    __m128 c0 = col[2], c1 = bc(k.alpha), c2 = one, c3 = s.sx;
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    const __m128 A[4] = {a0, a1, a2, a3}, B[4] = {b0, b1, b2, b3}, C[4] = {c0, c1, c2, c3};
    const __m128 D[4] = {s.sy, _mm_shuffle_ps(s.sy, s.sy, 1), _mm_shuffle_ps(s.sy, s.sy, 2), _mm_shuffle_ps(s.sy, s.sy, 3)};
    for (int j = 0; j < 4; ++j) {
        float* o = reinterpret_cast<float*>(rv + j);
        _mm_storeu_ps(o, A[j]);
        _mm_storeu_ps(o + 4, B[j]);
        _mm_storeu_ps(o + 8, C[j]);
        // A single float is stored here, so this form ends exactly at the vertex and needs no
        // spare one after the array.
        _mm_store_ss(o + 12, D[j]);
    }
}

// Both return whether every vertex is inside the near and w planes.
bool lit16Sse2(const Lit16& k, const u8* src, u32 n, RVert* rv, u8* code, float* soa, size_t stride) {
    // Starts with all bits set, and each group's codes are ANDed in, so a bit 0 survives only if
    // all vertices seen in that byte were inside.
    u32 i = 0, in = ~0u;
    for (; i + 4 <= n; i += 4) {
        lit16Group4(k, src + 16 * i, rv + i, code + i, soa ? soa + i : nullptr, stride);
        u32 c;
        std::memcpy(&c, code + i, 4);
        in &= c;
    }
    if (i < n) {
        Lit16Tail t(src + 16 * i, n - i);
        lit16Group4(k, t.src, t.rv, t.code, t.soa, 4);
        t.copyOut(n - i, 4, rv + i, code + i, soa ? soa + i : nullptr, stride);
        // The upper bytes are filled with ones, so a leftover code affects just the lowest byte of
        // the running AND.
        for (u32 j = i; j < n; ++j) in &= 0xFFFFFF00u | code[j];
    }
    return (in & 0x01010101u) == 0x01010101u;
}

// toScreen and the outcodes of clip-space vertices four at a time; returns how many were done.
u32 screenMap4(const Viewport& vp, const CVert* cv, u32 n, RVert* rv, u8* code) {
    // Leaves the last one to three vertices undone; the caller continues from the returned count
    // with the scalar code.
    u32 i = 0;
    for (; i + 4 <= n; i += 4) {
        const CVert* c = cv + i;
        __m128 cx = _mm_loadu_ps(&c[0].cx), cy = _mm_loadu_ps(&c[1].cx), cz = _mm_loadu_ps(&c[2].cx), cw = _mm_loadu_ps(&c[3].cx);
        _MM_TRANSPOSE4_PS(cx, cy, cz, cw);
        const Screen4 s = screen4(vp, cx, cy, cz, cw, code + i);
        alignas(16) s32 sx[4], sy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(sx), _mm_castps_si128(s.sx));
        _mm_store_si128(reinterpret_cast<__m128i*>(sy), _mm_castps_si128(s.sy));
        __m128 x = s.x, y = s.y, z = s.z, w = s.rw;
        _MM_TRANSPOSE4_PS(x, y, z, w);
        const __m128 xyzw[4] = {x, y, z, w};
        static_assert(offsetof(RVert, rw) == 12 && offsetof(RVert, g) == 28 && offsetof(RVert, fog) == 40 && offsetof(CVert, g) == 28);
        for (int j = 0; j < 4; ++j) {
            RVert& r = rv[i + j];
            const CVert& v = c[j];
            _mm_storeu_ps(&r.x, xyzw[j]);
            _mm_storeu_ps(&r.u, _mm_loadu_ps(&v.u));   // u, v, r, g
            // Exactly three floats: a fourth would spill into sx, which lies right after fog.
            std::memcpy(&r.b, &v.b, 3 * sizeof(float));   // b, a, fog
            r.sx = sx[j]; r.sy = sy[j];
        }
    }
    return i;
}

// Lets these functions use AVX2 while the rest of the file is built for the base instruction set.
// They may be reached only after cpuHasAvx2 has said yes, or the processor would stop on an
// unknown instruction.
#define AVX2 __attribute__((target("avx2")))
#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

AVX2_INLINE __m256 bc8(float f) { return _mm256_set1_ps(f); }
AVX2_INLINE __m256 ld8(const float* p) { return _mm256_load_ps(p); }

AVX2_INLINE __m256 snap8(__m256 v) {
    const __m256 lim = bc8(1048576.0f);
    // Same limits and operand order as snap4, so both widths give the same integer for the same
    // input.
    v = _mm256_max_ps(bc8(-1048576.0f), _mm256_min_ps(lim, v));
    const __m256 f = _mm256_mul_ps(v, bc8(16.0f));
    const __m256 ge = _mm256_cmp_ps(f, _mm256_setzero_ps(), _CMP_GE_OQ);
    const __m256 r = _mm256_blendv_ps(_mm256_sub_ps(f, bc8(0.5f)), _mm256_add_ps(f, bc8(0.5f)), ge);
    return _mm256_castsi256_ps(_mm256_cvttps_epi32(r));
}

AVX2_INLINE __m256 roundHalfUp8(__m256 x) {
    return _mm256_max_ps(_mm256_cvtepi32_ps(_mm256_cvttps_epi32(_mm256_add_ps(x, bc8(0.5f)))), _mm256_setzero_ps());
}
AVX2_INLINE __m256 litChannel8(__m256 acc) {
    return roundHalfUp8(_mm256_mul_ps(_mm256_max_ps(_mm256_setzero_ps(), _mm256_min_ps(bc8(1.0f), acc)), bc8(255.0f)));
}

// viewportAxis4 eight lanes at a time.
AVX2_INLINE __m256 cut24x8(__m256 v) { return _mm256_and_ps(v, _mm256_castsi256_ps(_mm256_set1_epi32(s32(0xFFFFFF00u)))); }
// Differs from the four-lane form in taking scale and centre already spread over the lanes, from
// Lit16Splat, and in using AVX2's own integer min and max for the exponent clamp.
AVX2_INLINE __m256 viewportAxis8(__m256 clip, __m256 iw, __m256 scale, __m256 a) {
    const __m256 b = cut24x8(_mm256_mul_ps(cut24x8(_mm256_mul_ps(cut24x8(clip), iw)), scale));
    const __m256i bits = _mm256_set1_epi32(0xFF);
    const __m256i ea = _mm256_and_si256(_mm256_srli_epi32(_mm256_castps_si256(a), 23), bits);
    const __m256i eb = _mm256_and_si256(_mm256_srli_epi32(_mm256_castps_si256(b), 23), bits);
    const __m256i e = _mm256_min_epi32(_mm256_max_epi32(_mm256_max_epi32(ea, eb), _mm256_set1_epi32(16)), _mm256_set1_epi32(254));
    const __m256 inv = _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_sub_epi32(_mm256_set1_epi32(269), e), 23));
    const __m256 grid = _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_sub_epi32(e, _mm256_set1_epi32(15)), 23));
    // A lambda is a function of its own, so it has to name the AVX2 target again.
    auto onGrid = [&](__m256 v) AVX2 { return _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvttps_epi32(_mm256_mul_ps(v, inv))), grid); };
    return cut24x8(_mm256_add_ps(onGrid(a), onGrid(b)));
}

AVX2_INLINE __m256i bit8(__m256 m, int b) { return _mm256_and_si256(_mm256_castps_si256(m), _mm256_set1_epi32(b)); }

// Rows r[0..7] of eight lanes become eight vertices of eight values.
AVX2_INLINE void transpose8(__m256* r) {
    // Three rounds: pairs of rows are interleaved, the pairs are joined to fours within each
    // 128-bit half, and the halves are then matched up, low halves giving vertices 0 to 3 and high
    // halves 4 to 7.
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r[0] = _mm256_permute2f128_ps(s0, s4, 0x20); r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    r[1] = _mm256_permute2f128_ps(s1, s5, 0x20); r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    r[2] = _mm256_permute2f128_ps(s2, s6, 0x20); r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    r[3] = _mm256_permute2f128_ps(s3, s7, 0x20); r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

// lit16Group4 for eight vertices, with the same order of operations. It reads 128 bytes at src,
// and writes a little past the eighth RVert, so rv must have room for a ninth.
AVX2_INLINE void lit16Group8(const Lit16& k, const Lit16Splat& K, const u8* src, RVert* rv, u8* code, float* soa, size_t stride) {
    __m128i r[8];
    for (int j = 0; j < 8; ++j) r[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16 * j));
    // The transpose is done for vertices 0-3 and 4-7 apart; the 64-bit unpacks below then join the
    // two halves of each field while widening. u and v widen without sign, the normals and
    // positions with it.
    const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]), t1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]), t3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]), t5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]), t7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i s0 = _mm_unpacklo_epi32(t0, t2), s1 = _mm_unpackhi_epi32(t0, t2);
    const __m128i s2 = _mm_unpacklo_epi32(t1, t3), s3 = _mm_unpackhi_epi32(t1, t3);
    const __m128i s4 = _mm_unpacklo_epi32(t4, t6), s5 = _mm_unpackhi_epi32(t4, t6);
    const __m128i s6 = _mm_unpacklo_epi32(t5, t7), s7 = _mm_unpackhi_epi32(t5, t7);
    const __m256 q = bc8(1.0f / 32768.0f);
    const __m256 u = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_unpacklo_epi64(s0, s4))), q);
    const __m256 v = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm_unpackhi_epi64(s0, s4))), q);
    const __m256 n0 = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_unpacklo_epi64(s1, s5))), q);
    const __m256 n1 = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_unpackhi_epi64(s1, s5))), q);
    const __m256 n2 = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_unpacklo_epi64(s2, s6))), q);
    const __m256 p0 = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_unpackhi_epi64(s2, s6))), q);
    const __m256 p1 = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_unpacklo_epi64(s3, s7))), q);
    const __m256 p2 = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm_unpackhi_epi64(s3, s7))), q);

    __m256 c4[4];
    for (int j = 0; j < 4; ++j)
        c4[j] = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(p0, ld8(K.m[j])), _mm256_mul_ps(p1, ld8(K.m[4 + j]))),
                                            _mm256_mul_ps(p2, ld8(K.m[8 + j]))),
                              ld8(K.m[12 + j]));
    const __m256 cx = c4[0], cy = c4[1], cz = c4[2], cw = c4[3];
    __m256 nn[3];
    for (int j = 0; j < 3; ++j)
        nn[j] = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(n0, ld8(K.w[j])), _mm256_mul_ps(n1, ld8(K.w[3 + j]))), _mm256_mul_ps(n2, ld8(K.w[6 + j])));
    if (k.reverse)
        for (int j = 0; j < 3; ++j) nn[j] = _mm256_xor_ps(nn[j], bc8(-0.0f));
    const __m256 len = _mm256_sqrt_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nn[0], nn[0]), _mm256_mul_ps(nn[1], nn[1])),
                                                    _mm256_mul_ps(nn[2], nn[2])));
    const __m256 zero = _mm256_setzero_ps(), one = bc8(1.0f);
    const __m256 pos = _mm256_cmp_ps(len, zero, _CMP_GT_OQ);
    // normalise per lane: where the length is not above zero the blend keeps the undivided
    // component.
    for (int j = 0; j < 3; ++j) nn[j] = _mm256_blendv_ps(nn[j], _mm256_div_ps(nn[j], len), pos);
    __m256 acc[3] = {ld8(K.acc0[0]), ld8(K.acc0[1]), ld8(K.acc0[2])};
    for (int i = 0; i < k.lights; ++i) {
        const __m256 dot = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(nn[0], ld8(K.lv[i][0])), _mm256_mul_ps(nn[1], ld8(K.lv[i][1]))),
                                         _mm256_mul_ps(nn[2], ld8(K.lv[i][2])));
        const __m256 ndl = _mm256_max_ps(dot, zero);
        for (int c = 0; c < 3; ++c)
            acc[c] = _mm256_add_ps(acc[c], _mm256_add_ps(ld8(K.amb[i][c]), _mm256_mul_ps(ld8(K.diff[i][c]), ndl)));
    }
    __m256 col[3];
    for (int c = 0; c < 3; ++c) col[c] = litChannel8(acc[c]);
    const __m256 tu = _mm256_add_ps(_mm256_mul_ps(u, ld8(K.su)), ld8(K.ou));
    const __m256 tv = _mm256_add_ps(_mm256_mul_ps(v, ld8(K.sv)), ld8(K.ov));

    const __m256 f[kSoaFields] = {cx, cy, cz, cw, tu, tv, col[0], col[1], col[2]};
    if (soa)
        for (int i = 0; i < kSoaFields; ++i) _mm256_storeu_ps(soa + i * stride, f[i]);

    const __m256 rw = _mm256_div_ps(one, cw);
    const __m256 X = viewportAxis8(cx, rw, ld8(K.xscale), ld8(K.xpos));
    const __m256 Y = viewportAxis8(cy, rw, ld8(K.yscale), ld8(K.ypos));
    const __m256 Z = viewportAxis8(cz, rw, ld8(K.zscale), ld8(K.zpos));
    const __m256 sxv = _mm256_sub_ps(X, ld8(K.offx)), syv = _mm256_sub_ps(Y, ld8(K.offy));
    // floorDepth as screen4
    const __m256 zc = _mm256_min_ps(bc8(65535.0f), _mm256_max_ps(zero, _mm256_min_ps(ld8(K.maxz), _mm256_max_ps(ld8(K.minz), Z))));
    const __m256 sz = _mm256_cvtepi32_ps(_mm256_max_epi32(_mm256_cvttps_epi32(zc), _mm256_setzero_si256()));
    const __m256 sxi = snap8(sxv), syi = snap8(syv);

    const __m256 sign = bc8(-0.0f);
    const __m256 in = _mm256_and_ps(_mm256_cmp_ps(_mm256_add_ps(cz, cw), zero, _CMP_GE_OQ),
                                    _mm256_cmp_ps(_mm256_sub_ps(cw, bc8(1e-5f)), zero, _CMP_GE_OQ));
    const __m256i cc = _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(bit8(in, 1), bit8(_mm256_cmp_ps(_mm256_xor_ps(cx, sign), cw, _CMP_GT_OQ), 2)),
                        _mm256_or_si256(bit8(_mm256_cmp_ps(cx, cw, _CMP_GT_OQ), 4), bit8(_mm256_cmp_ps(_mm256_xor_ps(cy, sign), cw, _CMP_GT_OQ), 8))),
        bit8(_mm256_cmp_ps(cy, cw, _CMP_GT_OQ), 16));
    // The packing works within each 128-bit half, so the codes of vertices 0-3 end up in the low
    // four bytes of the lower half and those of 4-7 in the low four bytes of the upper one. Hence
    // the two separate reads.
    const __m256i pk = _mm256_packus_epi16(_mm256_packs_epi32(cc, cc), cc);
    const int lo = _mm_cvtsi128_si32(_mm256_castsi256_si128(pk)), hi = _mm_cvtsi128_si32(_mm256_extracti128_si256(pk, 1));
    std::memcpy(code, &lo, 4);
    std::memcpy(code + 4, &hi, 4);

    // Each vertex is two eight-value stores; the second runs 12 bytes into the next vertex, whose first store
    // comes after it (the array keeps one spare vertex at the end for the last one).
    __m256 A[8] = {sxv, syv, sz, rw, tu, tv, col[0], col[1]};
    // Five of these rows are real; the last three repeat syi merely to fill the transpose, and
    // they are the 12 bytes that spill over. The loop below must therefore run upward.
    __m256 B[8] = {col[2], ld8(K.alpha), one, sxi, syi, syi, syi, syi};
    transpose8(A);
    transpose8(B);
    for (int j = 0; j < 8; ++j) {
        float* o = reinterpret_cast<float*>(rv + j);
        _mm256_storeu_ps(o, A[j]);
        _mm256_storeu_ps(o + 8, B[j]);
    }
}

// The same walk as lit16Sse2 in groups of eight. The last full group spills into the slot after
// it, which the copied tail then overwrites, or which is the spare vertex when nothing is left.
AVX2 bool lit16Avx2(const Lit16& k, const u8* src, u32 n, RVert* rv, u8* code, float* soa, size_t stride) {
    // Done once per call: spreading the constants costs far more than a group saves if it were
    // repeated for each.
    const Lit16Splat K(k);
    u32 i = 0;
    u64 in = ~0ull;
    for (; i + 8 <= n; i += 8) {
        lit16Group8(k, K, src + 16 * i, rv + i, code + i, soa ? soa + i : nullptr, stride);
        u64 c;
        std::memcpy(&c, code + i, 8);
        in &= c;
    }
    if (i < n) {
        Lit16Tail t(src + 16 * i, n - i);
        lit16Group8(k, K, t.src, t.rv, t.code, t.soa, 8);
        t.copyOut(n - i, 8, rv + i, code + i, soa ? soa + i : nullptr, stride);
        for (u32 j = i; j < n; ++j) in &= ~0xFFull | code[j];
    }
    return (in & 0x0101010101010101ull) == 0x0101010101010101ull;
}
#undef AVX2
#undef AVX2_INLINE
}  // namespace
#endif

namespace {
inline bool insideClip(const CVert& v) { return nearDist(v) >= 0 && wDist(v) >= 0; }
// True when all three vertices lie beyond the same side plane. Vertices beyond different planes do
// not count, because such a triangle may still cross the screen.
inline bool outsideSide(const CVert& a, const CVert& b, const CVert& c) {
    auto out = [](const CVert& v, int axis, float sign) { return sign * (&v.cx)[axis] > v.cw; };
    for (int axis = 0; axis < 2; ++axis)
        for (float sign : {-1.0f, 1.0f})
            if (out(a, axis, sign) && out(b, axis, sign) && out(c, axis, sign)) return true;
    return false;
}
}  // namespace

// The general road for a triangle in clip space: dropped if beyond one side, drawn directly if
// wholly inside, else clipped to the near and w planes. It does not clip at the sides x = ±w and y
// = ±w.
void emitTriangle(const RasterCtx& rc, const CVert& a, const CVert& b, const CVert& c) {
    const Viewport vp = viewport();
    // Entirely outside one side plane: nothing to draw.
    if (outsideSide(a, b, c)) return;
    if (insideClip(a) && insideClip(b) && insideClip(c)) {
        rasterTriangle(rc, toScreen(a, vp), toScreen(b, vp), toScreen(c, vp));
        return;
    }
    // Two buffers that swap roles between the planes, as clipPoly cannot work in place. At most
    // five corners can result, so eight places are enough.
    CVert p0[8] = {a, b, c}, p1[8];
    int n = clipPoly(p0, 3, p1, nearDist);
    if (n < 3) return;
    n = clipPoly(p1, n, p0, wDist);
    if (n < 3) return;
    // With flat shading the triangle has the colour of its last vertex. Clipping blends colours
    // and changes which corner comes last in each piece, so c's colour is put on all of them.
    if (!rc.smooth)
        for (int i = 0; i < n; ++i) { p0[i].r = c.r; p0[i].g = c.g; p0[i].b = c.b; p0[i].a = c.a; }
    RVert sv[8];
    for (int i = 0; i < n; ++i) sv[i] = toScreen(p0[i], vp);
    // A clipped triangle is still convex, so a fan from its first corner covers it without gaps:
    // five corners give three triangles.
    for (int i = 1; i + 1 < n; ++i) rasterTriangle(rc, sv[0], sv[i], sv[i + 1]);
}

namespace {

// Scratch storage kept from draw to draw to save allocations. Entries past the current draw's
// count are left over from earlier ones, so a reader must stay within the range filled this time.
std::vector<CVert> g_cv;
std::vector<RVert> g_rv;
std::vector<u32> g_idx;
// The outcodes, one byte per vertex; bit 0 says whether the g_rv entry with the same index may be
// used.
std::vector<u8> g_in;
std::vector<float> g_soa;

// Work arrays only grow: shrinking and growing again would clear them every draw.
template <typename T>
inline void grow(std::vector<T>& v, size_t n) {
    if (v.size() < n) v.resize(n);
}

// Copies the indices out of guest memory (the draw may write over them) and finds their range in the same pass.
template <typename T>
void fetchIndices(const u8* p, u32 n, u32* out, u32& lo, u32& hi) {
    // These starting values give way to the first index. With n of 0 they would come back as an
    // empty range with lo above hi; drawPrimitive returns early on a count of 0.
    u32 mn = ~0u, mx = 0;
    for (u32 i = 0; i < n; ++i) {
        T v;
        // Copied bytewise because the list's address need not be aligned for T.
        std::memcpy(&v, p + i * sizeof(T), sizeof(T));
        out[i] = v;
        mn = std::min<u32>(mn, v);
        mx = std::max<u32>(mx, v);
    }
    lo = mn;
    hi = mx;
}

#if defined(__SSE2__)
// 16-bit indices eight at a time; the range is kept with the sign bit flipped for the signed 16-bit min and max.
u32 fetchIndices16Sse2(const u8* p, u32 n, u32* out, u32& lo, u32& hi) {
    const __m128i zero = _mm_setzero_si128(), flip = _mm_set1_epi16(-0x8000);
    // The highest and lowest signed values as start. If no full group runs they turn back into
    // 65535 and 0, which the leftover indices then narrow without harm, as no 16-bit index lies
    // beyond them.
    __m128i mn = _mm_set1_epi16(0x7FFF), mx = _mm_set1_epi16(-0x8000);
    u32 i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi16(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_unpackhi_epi16(v, zero));
        // Flipping the top bit keeps the order under a signed compare: 0x0001 becomes -32767 and
        // 0xFFFF becomes 32767. The same flip is undone when the lanes are gathered below.
        const __m128i b = _mm_xor_si128(v, flip);
        mn = _mm_min_epi16(mn, b);
        mx = _mm_max_epi16(mx, b);
    }
    alignas(16) s16 a[8], b[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(a), mn);
    _mm_store_si128(reinterpret_cast<__m128i*>(b), mx);
    for (int k = 0; k < 8; ++k) {
        lo = std::min(lo, u32(u16(a[k]) ^ 0x8000u));
        hi = std::max(hi, u32(u16(b[k]) ^ 0x8000u));
    }
    return i;
}

__attribute__((target("avx2"))) u32 fetchIndices16Avx2(const u8* p, u32 n, u32* out, u32& lo, u32& hi) {
    // AVX2 compares unsigned 16-bit values directly, so no bits need flipping here; the range
    // starts at 65535 and 0.
    __m256i mn = _mm256_set1_epi16(-1), mx = _mm256_setzero_si256();
    u32 i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_cvtepu16_epi32(_mm256_castsi256_si128(v)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_cvtepu16_epi32(_mm256_extracti128_si256(v, 1)));
        mn = _mm256_min_epu16(mn, v);
        mx = _mm256_max_epu16(mx, v);
    }
    alignas(32) u16 a[16], b[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(a), mn);
    _mm256_store_si256(reinterpret_cast<__m256i*>(b), mx);
    for (int k = 0; k < 16; ++k) {
        lo = std::min<u32>(lo, a[k]);
        hi = std::max<u32>(hi, b[k]);
    }
    return i;
}

#endif

void fetchIndices16(const u8* p, u32 n, u32* out, u32& lo, u32& hi) {
    lo = ~0u;
    hi = 0;
    u32 done = 0;
#if defined(__SSE2__)
    done = cpuHasAvx2() ? fetchIndices16Avx2(p, n, out, lo, hi) : fetchIndices16Sse2(p, n, out, lo, hi);
#endif
    // Up to 7 or 15 indices are left over, depending on the form used. Their own range is merged
    // in and not assigned, or the range of the groups before them would be lost.
    if (done < n) {
        u32 a, b;
        fetchIndices<u16>(p + 2 * done, n - done, out + done, a, b);
        lo = std::min(lo, a);
        hi = std::max(hi, b);
    }
}

// Triangle lists, the common case, in a loop of their own: the vertex and code bases are folded into their
// addresses so that what the loop keeps across the rasteriser's calls fits in the saved registers.
template <typename ClipAt>
__attribute__((noinline)) void clipTriangle(const RasterCtx& rc, ClipAt& clipAt, u32 a, u32 b, u32 c) {
    // Kept out of line so that the three large clip vertices do not take up stack and registers in
    // triangleList's loop.
    emitTriangle(rc, clipAt(a), clipAt(b), clipAt(c));
}

template <typename ClipAt>
__attribute__((noinline)) void triangleList(const RasterCtx& rc, u32 count, const u32* idx, u32 base, const u8* code, const RVert* rv, ClipAt& clipAt) {
    // With a base of 100, index 103 has to reach entry 3. Taking the base off the address once
    // saves a subtraction per corner. It is done on integers because such a pointer would lie
    // outside its array.
    const uintptr_t codeAt = uintptr_t(code) - base, rvAt = uintptr_t(rv) - uintptr_t(base) * sizeof(RVert);
    auto C = [&](u32 i) { return *reinterpret_cast<const u8*>(codeAt + i); };
    auto R = [&](u32 i) -> const RVert& { return *reinterpret_cast<const RVert*>(rvAt + uintptr_t(i) * sizeof(RVert)); };
    // One or two vertices left over at the end make no triangle: a count of 7 stops after 6.
    const u32* const end = idx + (count - count % 3);
    for (const u32* p = idx; p != end; p += 3) {
        const u32 a = p[0], b = p[1], c = p[2];
        // The AND keeps what all three corners share. Exactly 1 means all are inside the near and
        // w planes and no side plane has all three beyond it. A shared side bit with bit 0 set
        // means that nothing can be seen, and the triangle is dropped without a call.
        const u32 m = C(a) & C(b) & C(c);
        if ((m & 0x1F) == 1) rasterTriangle(rc, R(a), R(b), R(c));
        else if (!(m & 1)) clipTriangle(rc, clipAt, a - base, b - base, c - base);
    }
}

// Lines, triangles and sprites from the screen vertices. Per vertex, code bit 0 is set inside the near and w
// planes, bits 1-4 beyond x = -w, x = w, y = -w, y = w; a triangle with a vertex outside the near or w plane
// goes through the clipper with the clip-space vertices clipAt(i) gives.
template <typename ClipAt>
void assemble(const RasterCtx& rc, u32 type, u32 count, const u32* idx, u32 base, const u8* code, const RVert* rv, ClipAt clipAt) {
    auto tri = [&](u32 i, u32 j, u32 k) {
        // The arrays start at the draw's lowest index, so base is taken off each guest index
        // first.
        const u32 a = idx[i] - base, b = idx[j] - base, c = idx[k] - base;
        const u32 ia = code[a], ib = code[b], ic = code[c];
        if (ia & ib & ic & 1) {
            // a vertex named twice (the joins of a strip) has no area: known without its positions
            if (!(ia & ib & ic & 0x1E) && a != b && b != c && a != c) rasterTriangle(rc, rv[a], rv[b], rv[c]);
        } else {
            emitTriangle(rc, clipAt(a), clipAt(b), clipAt(c));
        }
    };
    // A line or sprite with either end outside the near or w plane is left out whole; only
    // triangles are clipped.
    auto both = [&](u32 i, u32 j) { return code[idx[i] - base] & code[idx[j] - base] & 1; };
    auto S = [&](u32 i) -> const RVert& { return rv[idx[i] - base]; };
    switch (type) {
    case 1: case 2: {
        // A list takes its vertices in separate pairs, while a strip shares each end with the next
        // line.
        const u32 step = type == 1 ? 2 : 1;
        for (u32 i = 0; i + 1 < count; i += step)
            if (both(i, i + 1)) rasterLine(rc, S(i), S(i + 1));
        break;
    }
    case 3: triangleList(rc, count, idx, base, code, rv, clipAt); break;
    case 4:
        for (u32 i = 0; i + 2 < count; ++i) {
            // Each second triangle of a strip runs the other way round, so its first two corners
            // are swapped to keep the winding. The newest vertex stays last, which flat shading
            // depends on.
            if (i & 1) tri(i + 1, i, i + 2);
            else tri(i, i + 1, i + 2);
        }
        break;
    case 5: for (u32 i = 1; i + 1 < count; ++i) tri(0, i, i + 1); break;
    case 6:
        for (u32 i = 0; i + 1 < count; i += 2)
            if (both(i, i + 1)) rasterSprite(rc, S(i), S(i + 1));
        break;
    }
}

}  // namespace

// Runs one draw command from registers to rasteriser. The steps before rasterSetup (indices, range
// check, moving the addresses on) happen even when nothing is drawn afterwards, since the next
// draw in the list may continue from the addresses left here.
void drawPrimitive(u32 type, u32 count) {
    State& s = state();
    mutableStats().primitives++;
    const VLayout l = layoutOf(s.reg[VTYPE]);
    if (count == 0) return;
    // Also keeps the later arithmetic meaningful, as with a size of 0 all vertices would share one
    // address and the range check would ask for no bytes.
    if (l.size == 0) return;   // a layout without components draws nothing
    if (l.idx == 3) { fail("vertex type 0x%06x has no valid index size", l.vtype); return; }

    // Fetch the indices and check every byte the draw reads.
    grow(g_idx, count);
    u32 maxIdx = 0, minIdx = ~0u;
    if (l.idx) {
        const u32 isz = u32(kElem[l.idx]);
        const u8* ip = hostAddress(s.iaddr, count * isz);
        if (!ip) { fail("index list at 0x%08x (%u indices) runs outside memory", s.iaddr, count); return; }
        switch (l.idx) {
        case 1: fetchIndices<u8>(ip, count, g_idx.data(), minIdx, maxIdx); break;
        case 2: fetchIndices16(ip, count, g_idx.data(), minIdx, maxIdx); break;
        default: fetchIndices<u32>(ip, count, g_idx.data(), minIdx, maxIdx); break;
        }
        // The next indexed draw goes on where this one stopped, without a new address command. The
        // mask wraps the address at 28 bits.
        s.iaddr = (s.iaddr + count * isz) & 0x0FFFFFFFu;
    } else {
        // A draw without indices gets the list 0, 1, 2 and so on, so that the assembly loops need
        // only one form.
        for (u32 i = 0; i < count; ++i) g_idx[i] = i;
        minIdx = 0;
        maxIdx = count - 1;
    }
    // In 64 bits, because a 32-bit index of 0xFFFFFFFF would make the count wrap to 0 and pass the
    // check. The span starts at vertex 0 and not at the lowest index, as the address is later
    // formed from vp.
    const u64 span = u64(maxIdx) + 1;
    // The end is tested against 2^28 first, so the byte count surely fits when it is narrowed to
    // 32 bits for hostAddress.
    const u8* vp = u64(s.vaddr) + span * u64(l.size) <= 0x10000000ull ? hostAddress(s.vaddr, u32(span * u64(l.size))) : nullptr;
    if (!vp) { fail("vertex data at 0x%08x (%llu vertices of %d bytes) runs outside memory", s.vaddr, (unsigned long long)span, l.size); return; }
    // Only a draw without indices uses up its vertices in order; an indexed one leaves the vertex
    // address where it was for the next index list.
    if (!l.idx) s.vaddr = (s.vaddr + count * u32(l.size)) & 0x0FFFFFFFu;

    RasterCtx rc;
    const RasterFlushAtEnd flushAtEnd;
    if (!rasterSetup(rc, l.through)) return;
    if (!drawing()) return;   // the reads are checked; nothing more to do
    if (type == 0 || type == 7) return;   // points are not drawn
    if (l.through && l.pos == 1) return;   // 8-bit positions draw nothing in through mode

    // Vertices from the lowest to the highest index are decoded once each, however often they are
    // named. Indices 500 to 503 thus cost four vertices and not 504.
    const u32 nv = maxIdx - minIdx + 1;
    DVert d;
    if (l.through) {
        grow(g_rv, nv);
        // Through-mode coordinates count texels, so the reciprocals of level 0's size go along to
        // throughVertex; without a texture they are 1.
        const float iw = rc.tex ? 1.0f / float(rc.t.lv[0].w) : 1.0f, ih = rc.tex ? 1.0f / float(rc.t.lv[0].h) : 1.0f;
        float matCol[4];
        colour24(s.reg[AMC], matCol);
        matCol[3] = float(s.reg[AMA] & 0xFF);
        for (u32 i = 0; i < nv; ++i) {
            decodeVertex(l, vp + (minIdx + i) * u32(l.size), d);
            throughVertex(d, matCol, iw, ih, g_rv[i]);
        }
        // No outcodes or clipping are needed below: through-mode positions are screen positions
        // already and have no w to divide by.
        auto V = [&](u32 i) -> const RVert& { return g_rv[g_idx[i] - minIdx]; };
        switch (type) {
        case 1: for (u32 i = 0; i + 1 < count; i += 2) rasterLine(rc, V(i), V(i + 1)); break;
        case 2: for (u32 i = 0; i + 1 < count; ++i) rasterLine(rc, V(i), V(i + 1)); break;
        case 3: for (u32 i = 0; i + 2 < count; i += 3) rasterTriangle(rc, V(i), V(i + 1), V(i + 2)); break;
        case 4:
            for (u32 i = 0; i + 2 < count; ++i) {
                if (i & 1) rasterTriangle(rc, V(i + 1), V(i), V(i + 2));
                else rasterTriangle(rc, V(i), V(i + 1), V(i + 2));
            }
            break;
        case 5: for (u32 i = 1; i + 1 < count; ++i) rasterTriangle(rc, V(0), V(i), V(i + 1)); break;
        case 6: for (u32 i = 0; i + 1 < count; i += 2) rasterSprite(rc, V(i), V(i + 1)); break;
        }
        return;
    }

    VertexStage vs;
    vertexStageSetup(vs, l);
    const Viewport port = viewport();
#if defined(__SSE2__)
    const bool lit4 = !plainOnly() && litFourAtATime(vs, l);
    // lit16Group4 and lit16Group8 read a vertex as eight fixed 16-bit words, so the layout must
    // match to the byte: u v at 0, the normal at 4, the position at 10, and 16 bytes in all.
    if (lit4 && l.tc == 2 && l.nrm == 2 && l.pos == 2 && !l.col && !l.weights && l.size == 16 && l.offN == 4 && l.offP == 10) {
        const Lit16 k = lit16Setup(vs, port);
        // One vertex more than the draw has, to take the overhang of lit16Group8's last store.
        grow(g_rv, nv + 1);
        grow(g_in, nv);
        const u8* src = vp + minIdx * 16u;
        const auto run = cpuHasAvx2() ? lit16Avx2 : lit16Sse2;
        // The clipper wants clip-space vertices; when some vertex is outside the near or w plane they are made
        // again, this time kept (nothing has been drawn yet, so the data read is the same).
        float* soa = nullptr;
        // The usual draw lies wholly inside the near and w planes and never pays for the
        // clip-space store. If this first pass finds a vertex outside, the whole pass is repeated
        // with the store.
        if (!run(k, src, nv, g_rv.data(), g_in.data(), nullptr, nv)) {
            grow(g_soa, size_t(kSoaFields) * nv);
            soa = g_soa.data();
            run(k, src, nv, g_rv.data(), g_in.data(), soa, nv);
        }
        // soa may still be null here, but clipAt is called only for a triangle with a vertex whose
        // bit 0 is clear, and then the second pass has filled it.
        assemble(rc, type, count, g_idx.data(), minIdx, g_in.data(), g_rv.data(), [&](u32 i) { return lit16Clip(k, soa, nv, i); });
        return;
    }
#endif
    grow(g_cv, nv);
    u32 done = 0;
#if defined(__SSE2__)
    if (lit4) {
        // 16-bit texture coordinates, normals and positions alone: decoded here without the general walk.
        const bool plain16 = l.tc == 2 && l.nrm == 2 && l.pos == 2 && !l.col && !l.weights;
        for (; done + 4 <= nv; done += 4) {
            DVert q[4];
            for (u32 j = 0; j < 4; ++j) {
                const u8* p = vp + (minIdx + done + j) * u32(l.size);
                if (!plain16) { decodeVertex(l, p, q[j]); continue; }
                constexpr float k = 1.0f / 32768.0f;
                q[j].uv[0] = float(rdU16(p + l.offT)) * k;
                q[j].uv[1] = float(rdU16(p + l.offT + 2)) * k;
                for (int i = 0; i < 3; ++i) {
                    q[j].nrm[i] = float(s16(rdU16(p + l.offN + 2 * i))) * k;
                    q[j].pos[i] = float(s16(rdU16(p + l.offP + 2 * i))) * k;
                }
                q[j].hasCol = false;
            }
            transformLit4(vs, q, &g_cv[done]);
        }
    } else if (!plainOnly() && unlitFourAtATime(vs, l)) {
        // Spread once ahead of the loop, since these values are the same for each group of the
        // draw.
        const UnlitLanes kl(vs);
        for (; done + 4 <= nv; done += 4) transformUnlit4(vs, kl, l, vp + (minIdx + done) * u32(l.size), u32(l.size), &g_cv[done]);
    }
#endif
    // Does the up to three vertices that the groups of four left over, or the whole draw when no
    // vector form fits.
    for (u32 i = done; i < nv; ++i) {
        decodeVertex(l, vp + (minIdx + i) * u32(l.size), d);
        transformVertex(vs, l, d, g_cv[i]);
    }
    // Screen positions once per vertex; triangles with a vertex outside the clip planes go through the clipper.
    grow(g_rv, nv);
    grow(g_in, nv);
    // Per vertex: bit 0 inside the near and w planes, bits 1-4 beyond x = -w, x = w, y = -w, y = w.
    u32 mapped = 0;
#if defined(__SSE2__)
    // Groups of four lanes do the mapping for any clip-space vertices, so this runs even where the
    // transform above had to go one vertex at a time.
    if (!plainOnly()) mapped = screenMap4(port, g_cv.data(), nv, g_rv.data(), g_in.data());
#endif
    for (u32 i = mapped; i < nv; ++i) {
        const CVert& v = g_cv[i];
        const bool in = insideClip(v);
        // The bits and the strict comparisons have to be those of screen4, since one draw can mix
        // codes from both.
        g_in[i] = u8(in | (-v.cx > v.cw) << 1 | (v.cx > v.cw) << 2 | (-v.cy > v.cw) << 3 | (v.cy > v.cw) << 4);
        // A vertex outside gets no screen position and its g_rv entry keeps old contents; bit 0
        // being clear keeps assemble from reading it.
        if (in) g_rv[i] = toScreen(v, port);
    }
    assemble(rc, type, count, g_idx.data(), minIdx, g_in.data(), g_rv.data(), [&](u32 i) -> const CVert& { return g_cv[i]; });
}

}  // namespace ge
