// What the rasteriser's files share: the per-fragment rules, the span helpers and the fragment batch.
// Included only by ge_raster*.cpp.
#pragma once

#include "console/ge/ge_raster.h"
#include "console/ge/ge_state.h"
#include "console/memory.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#if defined(__x86_64__) && defined(__GNUC__)
// AVX2 code is compiled by target attributes, chosen at run time by cpuHasAvx2().
#define QAL_GE_AVX2 1
#define QAL_AVX2 __attribute__((target("avx2")))
#endif
#endif

namespace ge::rast {

inline bool test(u8 f, int a, int b) {
    switch (f) {
    case 0: return false;
    case 1: return true;
    case 2: return a == b;
    case 3: return a != b;
    case 4: return a < b;
    case 5: return a <= b;
    case 6: return a > b;
    default: return a >= b;
    }
}

// A test function as the set of outcomes it passes (bit 0 less, 1 equal, 2 greater), for tests without branches.
inline u32 passMask(u8 f) {
    constexpr u8 kMask[8] = {0, 7, 2, 5, 1, 3, 4, 6};
    return kMask[f & 7];
}
inline bool passes(u32 mask, int a, int b) { return (mask >> ((a > b) - (a < b) + 1)) & 1; }

inline int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// Texture modulate: ((a + 1) x (b + 1) - 1) >> 8.
inline int modulate(int a, int b) { return (a * b + a + b) >> 8; }
// One blend term, floor((c + 1/2)(f + 1/2) / 256): a factor of 255 passes c whole and 0 drops it.
// f runs to 510 for the doubled factors.
inline int blendTerm(int c, int f) { return ((2 * c + 1) * (2 * f + 1)) >> 10; }
// x mixed towards y by w (0..255) in one sum and one shift: decal, the blend function and fog.
inline int mixTerms(int x, int y, int w) { return ((x + 1) * (255 - w) + (y + 1) * w) >> 8; }

inline u32 bytesPerPixel(u8 fpf) { return fpf == 3 ? 4 : 2; }

// Destination pixel as 8888 (r in the low byte).
inline u32 readDst(u8 fpf, const u8* p) {
    switch (fpf) {
    case 0: return expand5650(rdU16(p)) & 0x00FFFFFFu;   // no alpha bits: reads 0
    case 1: return expand5551(rdU16(p));
    case 2: return expand4444(rdU16(p));
    default: return rdU32(p);
    }
}

inline void writeDst(u8 fpf, u8* p, u32 r, u32 g, u32 b, u32 a) {
    switch (fpf) {
    case 0: wrU16(p, u16((r >> 3) | (g >> 2) << 5 | (b >> 3) << 11)); break;
    case 1: wrU16(p, u16((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10 | (a >= 0x80 ? 0x8000 : 0))); break;
    case 2: wrU16(p, u16((r >> 4) | (g >> 4) << 4 | (b >> 4) << 8 | (a >> 4) << 12)); break;
    default: wrU32(p, r | g << 8 | b << 16 | a << 24); break;
    }
}

inline int stencilOp(u8 op, int cur, int ref, u8 fpf) {
    switch (op) {
    case 0: return cur;
    case 1: return 0;
    case 2: return ref;
    case 3: return 255 - cur;
    case 4: return fpf == 1 ? 255 : std::min(cur + 1, 255);
    default: return fpf == 1 ? 0 : std::max(cur - 1, 0);
    }
}

inline int blendFactor(u8 f, bool isSrc, int ch, int sa, int da, int sc, int dc, u32 fix) {
    switch (f) {
    case 0: return isSrc ? dc : sc;
    case 1: return 255 - (isSrc ? dc : sc);
    case 2: return sa;
    case 3: return 255 - sa;
    case 4: return da;
    case 5: return 255 - da;
    case 6: return 2 * sa;   // doubled factors are not clamped: up to 510
    case 7: return std::max(255 - 2 * sa, 0);
    case 8: return 2 * da;
    case 9: return std::max(255 - 2 * da, 0);
    default: return int((fix >> (8 * ch)) & 0xFF);
    }
}

// The blend unit: each term rounded down on its own (blendTerm), then summed and clamped.
inline void blendColour(const RasterCtx& c, int a, u32 d, int& r, int& g, int& b) {
    const int da = int(d >> 24);
    int sc[3] = {r, g, b};
    const int dc[3] = {int(d & 0xFF), int((d >> 8) & 0xFF), int((d >> 16) & 0xFF)};
    for (int ch = 0; ch < 3; ++ch) {
        const int s = blendTerm(sc[ch], blendFactor(c.bSrc, true, ch, a, da, sc[ch], dc[ch], c.fixA));
        const int t = blendTerm(dc[ch], blendFactor(c.bDst, false, ch, a, da, sc[ch], dc[ch], c.fixB));
        int v;
        switch (c.bOp) {
        case 0: v = s + t; break;
        case 1: v = s - t; break;
        case 2: v = t - s; break;
        case 3: v = std::min(sc[ch], dc[ch]); break;
        case 4: v = std::max(sc[ch], dc[ch]); break;
        default: v = std::abs(sc[ch] - dc[ch]); break;
        }
        sc[ch] = clamp255(v);
    }
    r = sc[0]; g = sc[1]; b = sc[2];
}

// Everything after the colour is known: tests, blending, dither, the write.
// Returns 1 when a pixel was written.
inline int fragment(const RasterCtx& c, int x, int y, int r, int g, int b, int a, int z) {
    const u32 bpp = bytesPerPixel(c.fpf);
    u8* p = c.fb + (u32(y) * u32(c.fbw) + u32(x)) * bpp;
    if (c.clear) {
        const u32 d = readDst(c.fpf, p);
        u32 nr = d & 0xFF, ng = (d >> 8) & 0xFF, nb = (d >> 16) & 0xFF, na = d >> 24;
        if (c.clearFlags & 1) {
            if (c.dither && c.fpf != 3) {
                const int dv = c.dith[(y & 3) * 4 + (x & 3)];
                r = clamp255(r + dv); g = clamp255(g + dv); b = clamp255(b + dv);
            }
            nr = u32(r); ng = u32(g); nb = u32(b);
        }
        if (c.clearFlags & 2) na = u32(a);
        writeDst(c.fpf, p, nr, ng, nb, na);
        if ((c.clearFlags & 4) && c.zb) c.zb[u32(y) * u32(c.zbw) + u32(x)] = u16(z);
        return 1;
    }
    if (c.alphaTest && !test(c.atFunc, a & c.atMask, c.atRef & c.atMask)) return 0;
    u32 d = 0;
    bool haveDst = false;
    int st = 0;
    if (c.stencil) {
        d = readDst(c.fpf, p);
        haveDst = true;
        st = c.fpf == 0 ? 0 : int(d >> 24);
        if (!test(c.stFunc, c.stRef & c.stMask, st & c.stMask)) {
            const int ns = stencilOp(c.sopFail, st, c.stRef, c.fpf);
            writeDst(c.fpf, p, d & 0xFF, (d >> 8) & 0xFF, (d >> 16) & 0xFF, u32(ns));
            return 0;
        }
    }
    if (c.depthTest) {
        u16* zp = c.zb + u32(y) * u32(c.zbw) + u32(x);
        if (!test(c.zFunc, z, *zp)) {
            if (c.stencil) {
                const int ns = stencilOp(c.sopZFail, st, c.stRef, c.fpf);
                writeDst(c.fpf, p, d & 0xFF, (d >> 8) & 0xFF, (d >> 16) & 0xFF, u32(ns));
            }
            return 0;
        }
        if (c.zWrite) *zp = u16(z);
    }
    if (!haveDst && (c.blend || c.maskRgb || c.maskA || c.fpf != 0)) d = readDst(c.fpf, p);
    int outA = int(d >> 24);
    if (c.stencil) outA = stencilOp(c.sopZPass, st, c.stRef, c.fpf);
    if (c.blend) blendColour(c, a, d, r, g, b);
    if (c.dither && c.fpf != 3) {
        const int dv = c.dith[(y & 3) * 4 + (x & 3)];
        r = clamp255(r + dv); g = clamp255(g + dv); b = clamp255(b + dv);
    }
    u32 nr = u32(r), ng = u32(g), nb = u32(b), na = u32(outA);
    if (c.maskRgb) {
        const u32 old = d & 0xFFFFFF, nw = nr | ng << 8 | nb << 16;
        const u32 m = (nw & ~c.maskRgb) | (old & c.maskRgb);
        nr = m & 0xFF; ng = (m >> 8) & 0xFF; nb = (m >> 16) & 0xFF;
    }
    if (c.maskA) na = (na & ~c.maskA) | ((d >> 24) & c.maskA);
    writeDst(c.fpf, p, nr, ng, nb, na);
    return 1;
}

inline void applyTexture(const TexCtx& t, u32 tx, int& r, int& g, int& b, int& a) {
    const int tr = int(tx & 0xFF), tg = int((tx >> 8) & 0xFF), tb = int((tx >> 16) & 0xFF), ta = int(tx >> 24);
    switch (t.func) {
    case 0:
        r = modulate(r, tr); g = modulate(g, tg); b = modulate(b, tb);
        if (t.useAlpha) a = modulate(a, ta);
        break;
    case 1:
        if (t.useAlpha) {
            r = mixTerms(r, tr, ta); g = mixTerms(g, tg, ta); b = mixTerms(b, tb, ta);
        } else {
            r = tr; g = tg; b = tb;
        }
        break;
    case 2: {
        const int er = int(t.env & 0xFF), eg = int((t.env >> 8) & 0xFF), eb = int((t.env >> 16) & 0xFF);
        r = mixTerms(r, er, tr); g = mixTerms(g, eg, tg); b = mixTerms(b, eb, tb);
        if (t.useAlpha) a = modulate(a, ta);
        break;
    }
    case 3:
        r = tr; g = tg; b = tb;
        if (t.useAlpha) a = ta;
        break;
    default:
        r = std::min(r + tr, 255); g = std::min(g + tg, 255); b = std::min(b + tb, 255);
        if (t.useAlpha) a = modulate(a, ta);
        break;
    }
    if (t.doubleColour) { r = std::min(r * 2, 255); g = std::min(g * 2, 255); b = std::min(b * 2, 255); }
}

inline void applyFog(const RasterCtx& c, float f, int& r, int& g, int& b) {
    const int fi = f >= 1.0f ? 255 : (f <= 0.0f ? 0 : int(f * 255.0f));
    if (fi == 255) return;
    const int fr = int(c.fogColour & 0xFF), fg = int((c.fogColour >> 8) & 0xFF), fb = int((c.fogColour >> 16) & 0xFF);
    r = mixTerms(fr, r, fi);
    g = mixTerms(fg, g, fi);
    b = mixTerms(fb, b, fi);
}

struct Sampler {
    int level = 0;
    bool linear = false;
};

// ---- the span pipeline: colour, texture, fog, depth, then the writes, each stage a tight loop ----

constexpr int kMaxSpan = 1024;

// A texel coordinate for the span sampler: 24.8, or for nearest sampling the texel it takes.
inline s32 texCoord(float t, bool linear) { return linear ? texFixed(t) : nearestTexel(t) * 256; }

// texCoord of each value of a span.
inline void texCoordSpan(const float* __restrict t, s32* __restrict out, int n, bool linear) {
    int i = 0;
#if defined(__SSE2__)
    if (!plainOnly()) {
        // floorLimited per lane: truncated, then one less where that went up
        auto floor4 = [](__m128 v) {
            const __m128i k = _mm_cvttps_epi32(v);
            return _mm_add_epi32(k, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(k), v)));
        };
        // the operand order of max and min takes a NaN to the bottom, as the scalar forms do
        if (linear) {
            for (; i + 4 <= n; i += 4) {
                const __m128 b = _mm_mul_ps(_mm_loadu_ps(t + i), _mm_set1_ps(256.0f));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                                 floor4(_mm_min_ps(_mm_max_ps(b, _mm_set1_ps(-2.0e9f)), _mm_set1_ps(2.0e9f))));
            }
        } else {
            for (; i + 4 <= n; i += 4) {
                const __m128 b = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(t + i), _mm_set1_ps(-4.0e6f)), _mm_set1_ps(4.0e6f));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_slli_epi32(floor4(b), 8));
            }
        }
    }
#endif
    for (; i < n; ++i) out[i] = texCoord(t[i], linear);
}

inline u32 packRgba(int r, int g, int b, int a) { return u32(r) | u32(g) << 8 | u32(b) << 16 | u32(a) << 24; }

// What a sampling loop reads, copied into locals so that stores to the span do not force reloads.
struct LevelView {
    const u8* data;
    u32 rowBytes;
    const u32* pal;
};

inline u16 depthOf(float z) { return u16(z <= 0.0f ? 0 : (z >= 65535.0f ? 65535 : int(z))); }

// The span forms (ge_raster_span.cpp).
using SampleFn = void (*)(const TexCtx&, const TexLevel&, bool, const s32*, const s32*, u32*, int);
SampleFn pickSampler(u8 fmt, bool swz);
void texFuncSpan(const TexCtx& t, u32* __restrict col, const u32* __restrict tex, int n);
void fogSpan(const RasterCtx& c, u32* col, float f0, float df, int n);
using OutFn = int (*)(const RasterCtx&, int, int, int, const u32*, float, float);
OutFn pickOut(const RasterCtx& c);
u64 clearFast(const RasterCtx& c, int px0, int px1, int py0, int py1, u32 colour, u16 z);
using SpriteFn = u64 (*)(const RasterCtx&, const TexLevel&, int, int, int, int, float, float, float, float, u32);
SpriteFn pickSprite(const RasterCtx& c, const Sampler& smp);

#if defined(__SSE2__)
// The source terms of a blended row as the blend unit has them, blendTerm(colour, alpha) per channel,
// and the destination's factor as the term takes it, 2 (255 - alpha) + 1.
struct BlendSrc {
    alignas(32) u16 r[kMaxSpan + 16];
    alignas(32) u16 g[kMaxSpan + 16];
    alignas(32) u16 b[kMaxSpan + 16];
    alignas(32) u16 ia[kMaxSpan + 16];
};

// The tail of a blended row, one pixel at a time.
inline void blendTail(u16* row, const BlendSrc& s, int i, int n, const s16* dd) {
    for (; i < n; ++i) {
        const u32 d = row[i], ia = s.ia[i];
        auto t = [ia](u32 v5) { return int((((v5 << 4) | (v5 >> 1) | 1) * ia) >> 10); };   // (2 e + 1) ia >> 10
        int r = t(d & 31) + s.r[i], g = t((d >> 5) & 31) + s.g[i], b = t((d >> 10) & 31) + s.b[i];
        if (dd) {
            const int k = dd[i & 7];
            r = clamp255(r + k); g = clamp255(g + k); b = clamp255(b + k);
        }
        row[i] = u16((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10 | (d & 0x8000));
    }
}

// The span sampler four texels at a time, for 5551, 8888 and the 4- and 8-bit palettes (ge_raster_sse2.cpp):
// the first texels of the span, a multiple of four; the rest are the caller's.
template <u8 Fmt, bool Swz>
int sampleSpan4(const TexCtx& t, const TexLevel& l, bool linear, const s32* tu, const s32* tv, u32* out, int n);

// The blend rows (ge_raster_sse2.cpp, ge_raster_avx2.cpp).
void blendRowSse2(u16* row, const BlendSrc& s, int n, const s16* dd);
#if defined(QAL_GE_AVX2)
QAL_AVX2 void blendRowAvx2(u16* row, const BlendSrc& s, int n, const s16* dd);
#endif
using BlendRowFn = void (*)(u16*, const BlendSrc&, int, const s16*);
BlendRowFn pickBlendRow();
// The span road's writes under the general blend (ge_raster_blend.cpp), in groups from pixel at while a group
// remains; returns the pixels written and leaves at where it stopped. dithRow: the row's four offsets, zeros
// when the draw does not dither.
int blendSpanWrites(const RasterCtx& c, u16* fb, u16* zb, int x0, int n, const u32* col, float z0, float dz, const s8* dithRow, int& at);

// The 3D road in batches: a triangle's fragments are laid down in groups of four or eight with their
// interpolated values, then shaded four or eight at a time (perspective texture coordinates,
// sampling, modulate) and finally tested and written in order.
constexpr int kBatch = 256;

// One array per value, so that shading loads a value of four or eight fragments at once. Groups are
// stored whole, so every array has room for a group past the count.
struct FragBatch {
    alignas(32) float u[kBatch + 8];    // u/w
    alignas(32) float v[kBatch + 8];    // v/w
    alignas(32) float w[kBatch + 8];    // 1/w
    alignas(32) float z[kBatch + 8];    // depth
    alignas(32) u32 col[kBatch + 8];    // 8888 colour, clamped
    alignas(32) u32 fbAt[kBatch + 8];   // pixel index in the frame buffer
    alignas(32) u32 zbAt[kBatch + 8];   // and in the depth buffer
    alignas(32) float f[kBatch + 8];    // fog factor, when the draw fogs
    alignas(32) s32 dv[kBatch + 8];     // dither offset, when the draw dithers
    int n = 0;
};
extern FragBatch g_frags;

// Level and wrap of the batch, what the shading reads.
struct BatchTex {
    LevelView view;
    int wm, hm;
    bool cu, cv;
    float lw, lh;
    const u32* img;   // the level decoded to 8888 with a border of one texel as wrap or clamp has it, or null
    u32 stride;       // its width, w + 2
    bool flat;        // every texel of img is the same: any footprint samples img[0]
    bool opaque;      // every texel of img has alpha 255
    bool gather;      // the level's texels may be read four bytes wide: three bytes past its last lie in memory
    const u32* quads = nullptr;   // quadsOf(img), or null
};

// A small decoded level keeps, after img, the 2 x 2 texels from each place (x, y) of img, x < stride and y up to
// h: 16 bytes a place, the top two texels' bytes interleaved (r r g g b b a a) and then the bottom two, as
// the bilinear reader takes them (0 past the last column). One read then brings a fragment's whole footprint.
inline bool quadsFit(int w, int h) { return w <= 32 && h <= 32; }
inline size_t quadWords(int w, int h) { return quadsFit(w, h) ? size_t(w + 2) * size_t(h + 1) * 4 : 0; }
inline const u32* quadsOf(const u32* img, int w, int h) {
    return img && quadsFit(w, h) ? img + size_t(w + 2) * size_t(h + 2) : nullptr;
}

// A test as the lanes that pass each outcome (all ones where it passes).
struct PassLanes4 {
    __m128i less, equal, greater;
    explicit PassLanes4(u32 mask)
        : less(_mm_set1_epi32(-s32(mask & 1))), equal(_mm_set1_epi32(-s32((mask >> 1) & 1))),
          greater(_mm_set1_epi32(-s32((mask >> 2) & 1))) {}
    u32 passing(__m128i a, __m128i b) const {
        const __m128i p = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(a, b), less), _mm_and_si128(_mm_cmpeq_epi32(a, b), equal)),
                                       _mm_and_si128(_mm_cmpgt_epi32(a, b), greater));
        return u32(_mm_movemask_ps(_mm_castsi128_ps(p)));
    }
};

// The in-order end of the batch: depth and alpha tests, the depth write, blending and the 5551 write.
// What the writes read of the context, taken once per batch (the pixel stores could alias its bytes).
struct WriteState {
    u16* frame;
    u16* depth;
    u32 zPass, aPass;
    bool ztest, zwrite, atest, dither, fog;
    u8 atMask, atRef;
    u32 fogColour;
    PassLanes4 zLanes, aLanes;
    explicit WriteState(const RasterCtx& c)
        : frame(reinterpret_cast<u16*>(c.fb)), depth(c.zb), zPass(passMask(c.zFunc)), aPass(passMask(c.atFunc)),
          ztest(c.depthTest), zwrite(c.zWrite), atest(c.alphaTest), dither(c.dither), fog(c.fog), atMask(c.atMask),
          atRef(u8(c.atRef & c.atMask)), fogColour(c.fogColour), zLanes(zPass), aLanes(aPass) {}
};

// The colour write of one fragment that passed its tests: its 5551 bits, or src x a + dst x (255 - a) as blendTerm rounds,
// with the dither offset added after the blend when the draw dithers.
template <int Blend>
[[gnu::always_inline]] inline void writePixel(u16* p, u32 src, u32 bits, bool dither, int dv) {
    const u32 d = *p;
    if constexpr (!Blend) {
        if (!dither) {
            *p = u16(bits | (d & 0x8000));
            return;
        }
    }
    int orr = int(src & 0xFF), og = int((src >> 8) & 0xFF), ob = int((src >> 16) & 0xFF);
    if constexpr (Blend != 0) {
        const u32 dx = expand5551(d);
        const int ca = int(src >> 24), ia = 255 - ca;
        orr = blendTerm(orr, ca) + blendTerm(int(dx & 0xFF), ia);
        og = blendTerm(og, ca) + blendTerm(int((dx >> 8) & 0xFF), ia);
        ob = blendTerm(ob, ca) + blendTerm(int((dx >> 16) & 0xFF), ia);
    }
    if (dither) { orr = clamp255(orr + dv); og = clamp255(og + dv); ob = clamp255(ob + dv); }
    *p = u16((orr >> 3) | (og >> 3) << 5 | (ob >> 3) << 10 | (d & 0x8000));
}

// writePixel on four pixels at once, whose old values are d: their new 5551 values into px (blend, dither offsets dv
// or none).
template <int Blend>
[[gnu::always_inline]] inline void finishOld4(__m128i d, const u32* out, const s32* dv, u32* px) {
    const __m128i src = _mm_load_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i m255 = _mm_set1_epi32(255), m31 = _mm_set1_epi32(31);
    __m128i r = _mm_and_si128(src, m255), g = _mm_and_si128(_mm_srli_epi32(src, 8), m255);
    __m128i b = _mm_and_si128(_mm_srli_epi32(src, 16), m255);
    if constexpr (Blend != 0) {
        // blendTerm per lane: the odd values 2c + 1 and 2f + 1 sit in the low half of each lane, the high half 0,
        // so the multiply-add gives their product whole
        const __m128i one = _mm_set1_epi32(1);
        const __m128i fa = _mm_or_si128(_mm_srli_epi32(src, 23), one);                 // 2a + 1
        const __m128i fi = _mm_sub_epi32(_mm_set1_epi32(512), fa);                       // 2 (255 - a) + 1
        auto odd = [&](__m128i c) { return _mm_or_si128(_mm_slli_epi32(c, 1), one); };
        auto odd5 = [&](__m128i v5) { return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(v5, 4), _mm_srli_epi32(v5, 1)), one); };
        auto term = [](__m128i c2, __m128i f2) { return _mm_srli_epi32(_mm_madd_epi16(c2, f2), 10); };
        r = _mm_add_epi32(term(odd(r), fa), term(odd5(_mm_and_si128(d, m31)), fi));
        g = _mm_add_epi32(term(odd(g), fa), term(odd5(_mm_and_si128(_mm_srli_epi32(d, 5), m31)), fi));
        b = _mm_add_epi32(term(odd(b), fa), term(odd5(_mm_and_si128(_mm_srli_epi32(d, 10), m31)), fi));
    }
    if (dv) {
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dv));
        auto clamp = [&](__m128i v) {
            v = _mm_andnot_si128(_mm_srai_epi32(v, 31), v);
            const __m128i over = _mm_cmpgt_epi32(v, m255);
            return _mm_or_si128(_mm_and_si128(over, m255), _mm_andnot_si128(over, v));
        };
        r = clamp(_mm_add_epi32(r, k));
        g = clamp(_mm_add_epi32(g, k));
        b = clamp(_mm_add_epi32(b, k));
    }
    __m128i o = _mm_or_si128(_mm_srli_epi32(r, 3), _mm_slli_epi32(_mm_srli_epi32(g, 3), 5));
    o = _mm_or_si128(o, _mm_slli_epi32(_mm_srli_epi32(b, 3), 10));
    o = _mm_or_si128(o, _mm_and_si128(d, _mm_set1_epi32(0x8000)));
    _mm_store_si128(reinterpret_cast<__m128i*>(px), o);
}
// The same on four different pixels of the frame.
template <int Blend>
[[gnu::always_inline]] inline void finish4(const u16* frame, const u32* fa, const u32* out, const s32* dv, u32* px) {
    finishOld4<Blend>(_mm_setr_epi32(frame[fa[0]], frame[fa[1]], frame[fa[2]], frame[fa[3]]), out, dv, px);
}

template <int Blend>
[[gnu::always_inline]] inline int writeFrags(const WriteState& ws, const FragBatch& fb, int k, int m, const u32* out, const u32* rgb, const s32* zi) {
    u16* __restrict frame = ws.frame;
    u16* __restrict depth = ws.depth;
    const bool ztest = ws.ztest, zwrite = ws.zwrite;
    const u32 zPass = ws.zPass;
    const bool atest = ws.atest;
    const u32 aPass = ws.aPass;
    const u8 atMask = ws.atMask, atRef = ws.atRef;
    int written = 0;
    const u32* za = fb.zbAt + k;
    const u32* fa = fb.fbAt + k;
    const s32* dv = fb.dv + k;
    const bool dither = ws.dither;
    if (m == 4) {
        // Four fragments on four different pixels take their tests together, then write in order.
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(za));
        const __m128i r1 = _mm_shuffle_epi32(at, _MM_SHUFFLE(0, 3, 2, 1)), r2 = _mm_shuffle_epi32(at, _MM_SHUFFLE(1, 0, 3, 2));
        if (!_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(at, r1), _mm_cmpeq_epi32(at, r2)))) {
            u32 live = 15;
            const __m128i zv = _mm_load_si128(reinterpret_cast<const __m128i*>(zi));
            if (ztest)
                live &= ws.zLanes.passing(zv, _mm_setr_epi32(depth[za[0]], depth[za[1]], depth[za[2]], depth[za[3]]));
            if (atest) {
                const __m128i ca = _mm_and_si128(_mm_srli_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(out)), 24),
                                                 _mm_set1_epi32(atMask));
                live &= ws.aLanes.passing(ca, _mm_set1_epi32(atRef));
            }
            if (Blend || dither) {
                // The four pixels apart: blended and dithered side by side, then stored where they pass.
                alignas(16) u32 px[4];
                const __m128i src = _mm_load_si128(reinterpret_cast<const __m128i*>(out));
                // alpha 255 blends to the source colour itself
                if (Blend && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(src, _mm_set1_epi32(0x00FFFFFF)), _mm_set1_epi32(-1))) == 0xFFFF)
                    finish4<0>(frame, fa, out, dither ? dv : nullptr, px);
                else
                    finish4<Blend>(frame, fa, out, dither ? dv : nullptr, px);
                if (live == 15) {
                    for (int j = 0; j < 4; ++j) {
                        if (zwrite) depth[za[j]] = u16(zi[j]);
                        frame[fa[j]] = u16(px[j]);
                    }
                    return 4;
                }
                while (live) {
                    const int j = __builtin_ctz(live);
                    live &= live - 1;
                    if (zwrite) depth[za[j]] = u16(zi[j]);
                    frame[fa[j]] = u16(px[j]);
                    ++written;
                }
                return written;
            }
            // no blend, no dither: the bits are ready
            if (live == 15) {   // the usual case: all four pass, no choices per lane
                for (int j = 0; j < 4; ++j) {
                    if (zwrite) depth[za[j]] = u16(zi[j]);
                    writePixel<Blend>(frame + fa[j], out[j], rgb[j], false, 0);
                }
                return 4;
            }
            while (live) {
                const int j = __builtin_ctz(live);
                live &= live - 1;
                if (zwrite) depth[za[j]] = u16(zi[j]);
                writePixel<Blend>(frame + fa[j], out[j], rgb[j], false, 0);
                ++written;
            }
            return written;
        }
    }
    for (int j = 0; j < m; ++j) {
        const u16 zv = u16(zi[j]);
        u16* zp = depth + za[j];
        if (ztest && !passes(zPass, zv, *zp)) continue;
        const u32 s = out[j];
        const int ca = int(s >> 24);
        if (atest && !passes(aPass, ca & atMask, atRef)) continue;
        if (ztest && zwrite) *zp = zv;
        writePixel<Blend>(frame + fa[j], s, rgb[j], dither, dv[j]);
        ++written;
    }
    return written;
}

using BatchFn = int (*)(const RasterCtx&, const BatchTex&, const FragBatch&, int, int);

// Fragments waiting in the batch belong to one draw and one level.
struct Pending {
    const RasterCtx* c = nullptr;
    BatchFn fn = nullptr;
    int level = 0;
    bool one = false;   // the draw samples what it writes: each fragment is shaded after the one before is written
    BatchTex bt{};
};
extern Pending g_pending;

// The batch's shading and its set-up (ge_raster_sse2.cpp).
void flushFrags();
bool texApart(const RasterCtx& c, const Sampler& smp);
const u32* decodeLevel(const RasterCtx& c, int lv, bool* flat, bool* opaque);
const u32* findDecoded(const RasterCtx& c, int lv, bool* flat, bool* opaque);
BatchFn pickBatch(const RasterCtx& c, const Sampler& smp);

// The planes of a batched triangle. A value at the pixel centre (fx, fy) is (c + dy fy) + dx fx,
// the same in every build. Values 0-3 are u/w, v/w, 1/w and depth, 4-7 the colour.
struct FragPlanes {
    alignas(32) float c[8], dx[8], dy[8];
    const s32* dith;            // the dither matrix, row by row (the draw's own)
    float fogC = 0.0f, fogDx = 0.0f, fogDy = 0.0f;   // the fog factor's plane, when the draw fogs
    u32 flat;       // the colour of an unshaded triangle, packed
    s32 fbw, zbw;
    bool smooth, fog, dither;
    int flushAt;    // the batch is shaded once it holds more fragments than this

    // What a triangle sets besides its planes.
    FragPlanes(const RasterCtx& ctx, bool shaded, u32 colour, bool one)
        : dith(ctx.dithWide), flat(colour), fbw(ctx.fbw), zbw(ctx.zbw), smooth(shaded), fog(ctx.fog), dither(ctx.dither),
          flushAt(one ? 0 : kBatch - 8) {}
};

// The fog factor's plane from the snapped positions, as the span road has it.
inline void fogPlane(FragPlanes& p, const s32* vx, const s32* vy, const RVert* const* v) {
    const float fx0 = float(vx[0]) / 16.0f, fy0 = float(vy[0]) / 16.0f;
    const float ex1 = float(vx[1] - vx[0]) / 16.0f, ey1 = float(vy[1] - vy[0]) / 16.0f;
    const float ex2 = float(vx[2] - vx[0]) / 16.0f, ey2 = float(vy[2] - vy[0]) / 16.0f;
    const float inv = 1.0f / (ex1 * ey2 - ex2 * ey1);
    const float d1 = v[1]->fog - v[0]->fog, d2 = v[2]->fog - v[0]->fog;
    p.fogDx = (d1 * ey2 - d2 * ey1) * inv;
    p.fogDy = (d2 * ex1 - d1 * ex2) * inv;
    p.fogC = v[0]->fog - p.fogDx * fx0 - p.fogDy * fy0;
}

// Four fragments: the fog colour mixed towards each by its factor as mixTerms has it; alpha is kept.
inline __m128i fog4(__m128i o, const float* f, u32 fogColour) {
    const __m128 ff = _mm_max_ps(_mm_min_ps(_mm_loadu_ps(f), _mm_set1_ps(1.0f)), _mm_setzero_ps());
    const __m128i fi = _mm_cvttps_epi32(_mm_mul_ps(ff, _mm_set1_ps(255.0f)));
    const __m128i f16 = _mm_unpacklo_epi16(_mm_packs_epi32(fi, fi), _mm_packs_epi32(fi, fi));
    const __m128i rgb = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1), a255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i zero = _mm_setzero_si128();
    const __m128i fc = _mm_and_si128(_mm_unpacklo_epi8(_mm_set1_epi32(s32(fogColour)), zero), rgb);
    const __m128i one = _mm_set1_epi16(1), k255 = _mm_set1_epi16(255), fc1 = _mm_add_epi16(fc, one);
    // (fog + 1)(255 - f) + (c + 1) f is at most 256 x 255: it fits the 16-bit lanes; alpha's factor is 255
    auto mix = [&](__m128i c16, __m128i fl) {
        fl = _mm_or_si128(_mm_and_si128(fl, rgb), a255);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(fc1, _mm_sub_epi16(k255, fl)), _mm_mullo_epi16(_mm_add_epi16(c16, one), fl)), 8);
    };
    return _mm_packus_epi16(mix(_mm_unpacklo_epi8(o, zero), _mm_unpacklo_epi32(f16, f16)),
                            mix(_mm_unpackhi_epi8(o, zero), _mm_unpackhi_epi32(f16, f16)));
}

// (u, v, 1, 1) x (rw, rw, rw, z) from the vertex's (z, rw, u, v), which lie side by side.
static_assert(offsetof(RVert, rw) == offsetof(RVert, z) + 4 && offsetof(RVert, u) == offsetof(RVert, z) + 8 &&
              offsetof(RVert, v) == offsetof(RVert, z) + 12 && offsetof(RVert, a) == offsetof(RVert, r) + 12);
inline __m128 texPlanes(const RVert* v) {
    const __m128 zrwuv = _mm_loadu_ps(&v->z);
    return _mm_mul_ps(_mm_shuffle_ps(zrwuv, _mm_set1_ps(1.0f), _MM_SHUFFLE(0, 0, 3, 2)), _mm_shuffle_ps(zrwuv, zrwuv, _MM_SHUFFLE(0, 1, 1, 1)));
}

// Pixels [xl, xl + n) of row y into the batch from j, four at a time; returns the new count.
inline int emitRow(const FragPlanes& p, int j, int xl, int n, int y) {
    FragBatch& fr = g_frags;
    const __m128 fy = _mm_set1_ps(float(y) + 0.5f);
    alignas(16) float rs[8];   // c + dy fy of each value
    for (int q = 0; q < 8; q += 4) _mm_store_ps(rs + q, _mm_add_ps(_mm_load_ps(p.c + q), _mm_mul_ps(_mm_load_ps(p.dy + q), fy)));
    __m128i x = _mm_add_epi32(_mm_set1_epi32(xl), _mm_setr_epi32(0, 1, 2, 3));
    const __m128i yv = _mm_set1_epi32(y);
    for (int i = 0; i < n; i += 4) {
        const __m128 fx = _mm_add_ps(_mm_cvtepi32_ps(x), _mm_set1_ps(0.5f));
        auto at = [&](int q) { return _mm_add_ps(_mm_set1_ps(rs[q]), _mm_mul_ps(_mm_set1_ps(p.dx[q]), fx)); };
        _mm_storeu_ps(fr.u + j, at(0));
        _mm_storeu_ps(fr.v + j, at(1));
        _mm_storeu_ps(fr.w + j, at(2));
        _mm_storeu_ps(fr.z + j, at(3));
        __m128i col = _mm_set1_epi32(s32(p.flat));
        if (p.smooth) {
            // r g b a of each lane to bytes, clamped to 0..255 by the saturating packs
            const __m128i rg = _mm_packs_epi32(_mm_cvttps_epi32(at(4)), _mm_cvttps_epi32(at(5)));
            const __m128i ba = _mm_packs_epi32(_mm_cvttps_epi32(at(6)), _mm_cvttps_epi32(at(7)));
            const __m128i rb = _mm_unpacklo_epi16(rg, ba), ga = _mm_unpackhi_epi16(rg, ba);
            col = _mm_packus_epi16(_mm_unpacklo_epi16(rb, ga), _mm_unpackhi_epi16(rb, ga));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(fr.col + j), col);
        // y and the widths fit 16 bits, so one multiply-add gives each row start
        _mm_storeu_si128(reinterpret_cast<__m128i*>(fr.fbAt + j), _mm_add_epi32(_mm_madd_epi16(yv, _mm_set1_epi32(p.fbw)), x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(fr.zbAt + j), _mm_add_epi32(_mm_madd_epi16(yv, _mm_set1_epi32(p.zbw)), x));
        if (p.fog)
            _mm_storeu_ps(fr.f + j, _mm_add_ps(_mm_add_ps(_mm_set1_ps(p.fogC), _mm_mul_ps(_mm_set1_ps(p.fogDy), fy)),
                                               _mm_mul_ps(_mm_set1_ps(p.fogDx), fx)));
        if (p.dither) {
            const s32* d = p.dith + (y & 3) * 4;
            const int x0 = xl + i;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(fr.dv + j), _mm_setr_epi32(d[x0 & 3], d[(x0 + 1) & 3], d[(x0 + 2) & 3], d[(x0 + 3) & 3]));
        }
        j += std::min(4, n - i);
        x = _mm_add_epi32(x, _mm_set1_epi32(4));
        if (j > p.flushAt) {
            fr.n = j;
            flushFrags();
            j = 0;
        }
    }
    return j;
}

void batchSmallRows(const s32* vx, const s32* vy, int minX, int maxX, int minY, int maxY, const FragPlanes& fp);

#if defined(QAL_GE_AVX2)
// The eight-lane forms (ge_raster_avx2.cpp).
template <bool Linear, int Blend>
QAL_AVX2 int shadeDecoded8(WriteState ws, const BatchTex& bt, const FragBatch& fb, int k, int end);
// The same from the level itself, in its format (5551, 8888, 4- or 8-bit palette; bt.gather set).
template <u8 Fmt, bool Swz, bool Linear, int Blend>
QAL_AVX2 int shadeLevel8(WriteState ws, const BatchTex& bt, const FragBatch& fb, int k, int end);
// Rows of a batched triangle from a decoded level, shaded and written in place; returns the pixels written.
struct RowSpan {
    s32 y, xl, n;
};
using RowFn = int (*)(const WriteState&, const BatchTex&, const FragPlanes&, const RowSpan*, int);
struct RowRoad {
    RowFn fn;
    WriteState ws;
};
// The row form for a draw's writes and a triangle's colours (shaded or not).
RowFn pickRow(bool linear, bool blend, bool dither, const WriteState& ws, bool smooth);
template <bool AlphaTest, bool DepthTest, bool ZWrite, int Blend>
QAL_AVX2 int spanWrites8(const RasterCtx& c, u16* fb, u16* zb, int x0, int n, const u32* col, float z0, float dz, const s8* dithRow,
                         int& at);
// road: where a box wider than eight pixels sends its rows, or null to batch them.
QAL_AVX2 void batchSmallRowsAvx2(const s32* vx, const s32* vy, int minX, int maxX, int minY, int maxY,
                                 const RVert* const* v, FragPlanes& fp, const RowRoad* road);
#endif
#endif

}  // namespace ge::rast
