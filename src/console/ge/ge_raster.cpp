// Triangle set-up with a top-left fill rule, the span loop and the per-fragment work.
#include "console/ge/ge_raster.h"

#include "console/memory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace ge {

namespace {
bool g_sse2Only = false;
}

bool cpuHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    // __builtin_cpu_init first: this may run from a static initialiser, before the library's own
    static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return yes && !g_sse2Only;
#else
    return false;
#endif
}

void limitToSse2(bool on) { g_sse2Only = on; }

namespace {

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
// One blend term: (c x (f + 1)) >> 8, so a factor of 255 passes c whole and 0 drops it.
inline int blendTerm(int c, int f) { return (c * (f + 1)) >> 8; }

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
    case 6: return std::min(2 * sa, 255);
    case 7: return std::max(255 - 2 * sa, 0);
    case 8: return std::min(2 * da, 255);
    case 9: return std::max(255 - 2 * da, 0);
    default: return int((fix >> (8 * ch)) & 0xFF);
    }
}

// The blend unit: each term rounded down on its own, then summed and clamped.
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
            r = (r * (255 - ta) + tr * ta) / 255; g = (g * (255 - ta) + tg * ta) / 255; b = (b * (255 - ta) + tb * ta) / 255;
        } else {
            r = tr; g = tg; b = tb;
        }
        break;
    case 2: {
        const int er = int(t.env & 0xFF), eg = int((t.env >> 8) & 0xFF), eb = int((t.env >> 16) & 0xFF);
        r = (r * (255 - tr) + er * tr) / 255; g = (g * (255 - tg) + eg * tg) / 255; b = (b * (255 - tb) + eb * tb) / 255;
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
    r = (r * fi + fr * (255 - fi)) / 255;
    g = (g * fi + fg * (255 - fi)) / 255;
    b = (b * fi + fb * (255 - fi)) / 255;
}

struct Sampler {
    int level = 0;
    bool linear = false;
};

// Level and filter from the minification: level-0 texels per pixel along the axis minified most.
Sampler chooseSampler(const TexCtx& t, float texelsPerPixel) {
    Sampler s;
    if (t.levels == 1 && (t.minFilter & 1) == (t.magFilter & 1)) {
        s.linear = t.magFilter & 1;
        return s;
    }
    float lod;
    if (t.levelMode == 1) {
        lod = t.lodBias;
    } else {
        lod = texelsPerPixel > 0.0f ? std::log2(texelsPerPixel) : -16.0f;
        lod += t.lodBias;
    }
    if (lod <= 0.0f) {
        s.linear = t.magFilter & 1;
        return s;
    }
    s.linear = t.minFilter & 1;
    if (t.minFilter >= 4 && t.levels > 1) {
        int lv = int(lod + 0.5f);
        s.level = std::clamp(lv, 0, t.levels - 1);
    }
    return s;
}

inline u32 sample(const TexCtx& t, const Sampler& s, float u, float v) {
    return s.linear ? sampleLinear(t, s.level, u, v) : sampleNearest(t, s.level, u, v);
}

// floor(a / b) for b > 0 through a double division: exact while |a| and b stay below 2^52,
// because a quotient that is not an integer lies at least 1/b away from one.
inline s64 floorDivExact(s64 a, s64 b) {
    const double q = double(a) / double(b);
    s64 r = s64(q);
    if (double(r) > q) --r;
    // guard the last ulp either way
    if ((r + 1) * b <= a) ++r;
    else if (r * b > a) --r;
    return r;
}

inline s32 toFixed(float v) {
    const float lim = 1048576.0f;   // keeps the edge products well inside 64 bits
    if (v != v) v = 0.0f;           // a NaN vertex from bad data lands somewhere, not in UB
    v = v < -lim ? -lim : (v > lim ? lim : v);
    const float f = v * 16.0f;
    return s32(f >= 0.0f ? f + 0.5f : f - 0.5f);
}

struct Plane {
    float dx, dy, c;   // value at (px, py) = c + dx * px + dy * py
};

}  // namespace

void snapVertex(RVert& v) {
    v.sx = toFixed(v.x);
    v.sy = toFixed(v.y);
}

bool rasterSetup(RasterCtx& c, bool through) {
    State& s = state();
    c.fpf = u8(s.reg[FPF] & 3);
    c.fbw = int(s.reg[FBW] & 0x7FF);
    c.zbw = int(s.reg[ZBW] & 0x7FF);
    const u32 fbAddr = mem::kEdramBase | (s.reg[FBP] & 0x1FFFF0u);
    const u32 zbAddr = mem::kEdramBase | (s.reg[ZBP] & 0x1FFFF0u);
    c.fb = mem::ptr<u8>(fbAddr);
    c.zb = mem::ptr<u16>(zbAddr);

    const u32 sc1 = s.reg[SCISSOR1], sc2 = s.reg[SCISSOR2], rg2 = s.reg[REGION2];
    c.sx0 = int(sc1 & 0x3FF);
    c.sy0 = int((sc1 >> 10) & 0x3FF);
    c.sx1 = std::min(int(sc2 & 0x3FF), int(rg2 & 0x3FF));
    c.sy1 = std::min(int((sc2 >> 10) & 0x3FF), int((rg2 >> 10) & 0x3FF));
    c.sx1 = std::min(c.sx1, c.fbw - 1);

    c.clear = s.reg[CLEAR] & 1;
    c.clearFlags = u8((s.reg[CLEAR] >> 8) & 7);
    c.alphaTest = !c.clear && enabled(ATE);
    c.atFunc = u8(s.reg[ATST] & 7);
    c.atRef = u8(s.reg[ATST] >> 8);
    c.atMask = u8(s.reg[ATST] >> 16);
    c.stencil = !c.clear && enabled(STE) && c.fpf != 0;
    c.stFunc = u8(s.reg[STST] & 7);
    c.stRef = u8(s.reg[STST] >> 8);
    c.stMask = u8(s.reg[STST] >> 16);
    c.sopFail = u8(s.reg[SOP] & 7);
    c.sopZFail = u8((s.reg[SOP] >> 8) & 7);
    c.sopZPass = u8((s.reg[SOP] >> 16) & 7);
    c.depthTest = !c.clear && enabled(ZTE);
    c.zFunc = u8(s.reg[ZTST] & 7);
    c.zWrite = c.depthTest && !(s.reg[ZMSK] & 1);
    c.blend = !c.clear && enabled(ABE);
    c.bSrc = u8(s.reg[ALPHA] & 0xF);
    c.bDst = u8((s.reg[ALPHA] >> 4) & 0xF);
    c.bOp = u8((s.reg[ALPHA] >> 8) & 7);
    c.fixA = s.reg[SFIX];
    c.fixB = s.reg[DFIX];
    c.dither = enabled(DTE);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            int v = int((s.reg[DITH0 + row] >> (4 * col)) & 0xF);
            c.dith[row * 4 + col] = s8(v >= 8 ? v - 16 : v);
        }
    c.fog = !through && !c.clear && enabled(FGE);
    c.fogColour = s.reg[FOGCOL];
    c.smooth = s.reg[SHADE] & 1;
    c.cull = !c.clear && enabled(BCE);   // through-mode triangles too, by their winding
    c.frontCW = s.reg[FFACE] & 1;
    c.maskRgb = s.reg[PMSKC] & 0xFFFFFF;
    c.maskA = s.reg[PMSKA] & 0xFF;
    c.persp = !through;

    // Keep every write inside EDRAM, whatever the buffer registers say.
    const u32 bpp = bytesPerPixel(c.fpf);
    auto lastRow = [](u32 addr, int stride, u32 bytes, int x1) {
        if (stride <= 0) return -1;
        const s64 room = s64(mem::kEdramEnd) - s64(addr) - s64(x1 + 1) * bytes;
        if (room < 0) return -1;
        return int(room / (s64(stride) * bytes));
    };
    if (c.fbw == 0) c.sy1 = -1;
    c.sy1 = std::min(c.sy1, lastRow(fbAddr, c.fbw, bpp, c.sx1));
    const bool usesDepth = c.depthTest || (c.clear && (c.clearFlags & 4));
    if (usesDepth) {
        const int zl = c.zbw > 0 && c.sx1 < c.zbw ? lastRow(zbAddr, c.zbw, 2, c.sx1) : -1;
        c.sy1 = std::min(c.sy1, zl);
    }

    c.tex = !c.clear && enabled(TME);
    if (c.tex && !texSetup(c.t)) return false;
    return true;
}

namespace {

// ---- the span pipeline: colour, texture, fog, depth, then the writes, each stage a tight loop ----

constexpr int kMaxSpan = 1024;

struct SpanBuf {
    u32 col[kMaxSpan];
    u32 tex[kMaxSpan];
    s32 tu[kMaxSpan], tv[kMaxSpan];   // texel coordinates in the chosen level, 24.8 fixed point
};
SpanBuf g_span;

// Float texel coordinate to 24.8 fixed point with floor semantics for negative values
// (the bias is a multiple of every level size, so repeat wrapping is unaffected).
inline s32 texFixed(float t) {
    float b = (t + 32768.0f) * 256.0f;
    b = b < 0.0f ? 0.0f : (b > 2.0e9f ? 2.0e9f : b);
    return s32(b) - (32768 << 8);
}

// Nearest sampling: a coordinate exactly on the boundary of texels k - 1 and k takes k - 1. Taken from the
// float itself, since 24.8 would put the first 1/256 past a boundary on it (what is not a number: the top).
inline int nearestTexel(float t) {
    t = t < 4.0e6f ? t : 4.0e6f;
    t = t > -4.0e6f ? t : -4.0e6f;
    const s32 i = s32(t);
    return i - (float(i) >= t ? 1 : 0);
}
// A texel coordinate for the span sampler: 24.8, or for nearest sampling the texel it takes.
inline s32 texCoord(float t, bool linear) { return linear ? texFixed(t) : nearestTexel(t) * 256; }
// Bilinear weights come in steps of 1/16 texel: the low four bits of a 24.8 fraction do not count.
constexpr s32 kWeightBits = 0xF0;

inline u32 packRgba(int r, int g, int b, int a) { return u32(r) | u32(g) << 8 | u32(b) << 16 | u32(a) << 24; }

// What a sampling loop reads, copied into locals so that stores to the span do not force reloads.
struct LevelView {
    const u8* data;
    u32 rowBytes;
    const u32* pal;
};

template <bool Swz>
inline u32 byteOffset(u32 rowBytes, u32 bx, u32 y) {
    if constexpr (!Swz) return y * rowBytes + bx;
    else return (y >> 3) * 8 * rowBytes + (bx >> 4) * 128 + (y & 7) * 16 + (bx & 15);
}

template <u8 Fmt, bool Swz>
inline u32 fetch(const TexCtx& t, const TexLevel& l, const LevelView& v, u32 x, u32 y) {
    if constexpr (Fmt == T5650) return expand5650(rdU16(v.data + byteOffset<Swz>(v.rowBytes, x * 2, y)));
    else if constexpr (Fmt == T5551) return expand5551(rdU16(v.data + byteOffset<Swz>(v.rowBytes, x * 2, y)));
    else if constexpr (Fmt == T4444) return expand4444(rdU16(v.data + byteOffset<Swz>(v.rowBytes, x * 2, y)));
    else if constexpr (Fmt == T8888) return rdU32(v.data + byteOffset<Swz>(v.rowBytes, x * 4, y));
    else if constexpr (Fmt == TIdx4) {
        const u8 b = v.data[byteOffset<Swz>(v.rowBytes, x >> 1, y)];
        return v.pal[(x & 1) ? (b >> 4) : (b & 15)];
    }
    else if constexpr (Fmt == TIdx8) return v.pal[v.data[byteOffset<Swz>(v.rowBytes, x, y)]];
    else return texel(t, l, x, y);
}

inline u32 lerpColour(u32 a, u32 b, u32 f) {   // f in 0..256
    const u32 rb = (((a & 0xFF00FF) * (256 - f) + (b & 0xFF00FF) * f) >> 8) & 0xFF00FF;
    const u32 ga = (((a >> 8) & 0xFF00FF) * (256 - f) + ((b >> 8) & 0xFF00FF) * f) & 0xFF00FF00;
    return rb | ga;
}

template <u8 Fmt, bool Swz>
void sampleSpan(const TexCtx& t, const TexLevel& l, bool linear, const s32* __restrict tu, const s32* __restrict tv,
                u32* __restrict out, int n) {
    const LevelView v{l.data, l.rowBytes, t.pal};
    const int wm = l.w - 1, hm = l.h - 1;
    const bool cu = t.clampU, cv = t.clampV;
    auto wx = [wm, cu](int x) { return u32(cu ? (x < 0 ? 0 : (x > wm ? wm : x)) : (x & wm)); };
    auto wy = [hm, cv](int y) { return u32(cv ? (y < 0 ? 0 : (y > hm ? hm : y)) : (y & hm)); };
    if (!linear) {
        for (int i = 0; i < n; ++i) out[i] = fetch<Fmt, Swz>(t, l, v, wx(tu[i] >> 8), wy(tv[i] >> 8));
        return;
    }
    for (int i = 0; i < n; ++i) {
        const s32 fx = tu[i] - 128, fy = tv[i] - 128;
        const int x0 = fx >> 8, y0 = fy >> 8;
        const u32 ax = u32(fx & kWeightBits), ay = u32(fy & kWeightBits);
        const u32 xa = wx(x0), xb = wx(x0 + 1), ya = wy(y0), yb = wy(y0 + 1);
        const u32 top = lerpColour(fetch<Fmt, Swz>(t, l, v, xa, ya), fetch<Fmt, Swz>(t, l, v, xb, ya), ax);
        const u32 bot = lerpColour(fetch<Fmt, Swz>(t, l, v, xa, yb), fetch<Fmt, Swz>(t, l, v, xb, yb), ax);
        out[i] = lerpColour(top, bot, ay);
    }
}

using SampleFn = void (*)(const TexCtx&, const TexLevel&, bool, const s32*, const s32*, u32*, int);

SampleFn pickSampler(u8 fmt, bool swz) {
#define QAL_GE_PICK(F) return swz ? sampleSpan<F, true> : sampleSpan<F, false>
    switch (fmt) {
    case T5650: QAL_GE_PICK(T5650);
    case T5551: QAL_GE_PICK(T5551);
    case T4444: QAL_GE_PICK(T4444);
    case T8888: QAL_GE_PICK(T8888);
    case TIdx4: QAL_GE_PICK(TIdx4);
    case TIdx8: QAL_GE_PICK(TIdx8);
    case TIdx16: QAL_GE_PICK(TIdx16);
    case TIdx32: QAL_GE_PICK(TIdx32);
    default: QAL_GE_PICK(TDxt1);
    }
#undef QAL_GE_PICK
}

void texFuncSpan(const TexCtx& t, u32* __restrict col, const u32* __restrict tex, int n) {
    if (t.func == 0 && t.useAlpha && !t.doubleColour) {   // modulate with alpha, the common case
        for (int i = 0; i < n; ++i) {
            const u32 c = col[i], x = tex[i];
            col[i] = packRgba(modulate(int(c & 0xFF), int(x & 0xFF)), modulate(int((c >> 8) & 0xFF), int((x >> 8) & 0xFF)),
                              modulate(int((c >> 16) & 0xFF), int((x >> 16) & 0xFF)), modulate(int(c >> 24), int(x >> 24)));
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const u32 c = col[i];
        int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF), a = int(c >> 24);
        applyTexture(t, tex[i], r, g, b, a);
        col[i] = packRgba(r, g, b, a);
    }
}

// Fog factor f (1 = none) interpolated from f0 by df per pixel, mixed towards the fog colour.
void fogSpan(const RasterCtx& c, u32* col, float f0, float df, int n) {
    const int fr = int(c.fogColour & 0xFF), fg = int((c.fogColour >> 8) & 0xFF), fb = int((c.fogColour >> 16) & 0xFF);
    float ff = f0;
    for (int i = 0; i < n; ++i, ff += df) {
        const int f = ff >= 1.0f ? 255 : (ff <= 0.0f ? 0 : int(ff * 255.0f));
        if (f == 255) continue;
        const u32 v = col[i];
        const int r = (int(v & 0xFF) * f + fr * (255 - f)) / 255;
        const int g = (int((v >> 8) & 0xFF) * f + fg * (255 - f)) / 255;
        const int b = (int((v >> 16) & 0xFF) * f + fb * (255 - f)) / 255;
        col[i] = packRgba(r, g, b, int(v >> 24));
    }
}

inline u16 depthOf(float z) { return u16(z <= 0.0f ? 0 : (z >= 65535.0f ? 65535 : int(z))); }

// The writes for the main case: a 5551 buffer without stencil or write masks.
template <bool AlphaTest, bool DepthTest, bool ZWrite, int Blend>
int out5551(const RasterCtx& c, int y, int x0, int n, const u32* __restrict col, float z0, float dz) {
    u16* __restrict fb = reinterpret_cast<u16*>(c.fb) + u32(y) * u32(c.fbw) + u32(x0);
    u16* __restrict zb = DepthTest ? c.zb + u32(y) * u32(c.zbw) + u32(x0) : nullptr;
    s8 dithRow[4] = {0, 0, 0, 0};
    const bool dither = c.dither;
    if (dither) std::memcpy(dithRow, &c.dith[(y & 3) * 4], 4);
    const u8 atFunc = c.atFunc, atMask = c.atMask, atRef = u8(c.atRef & c.atMask), zFunc = c.zFunc;
    int written = 0;
    for (int i = 0; i < n; ++i) {
        const u32 s = col[i];
        const int a = int(s >> 24);
        if constexpr (AlphaTest)
            if (!test(atFunc, a & atMask, atRef)) continue;
        if constexpr (DepthTest) {
            const u16 zi = depthOf(z0 + dz * float(i));
            if (!test(zFunc, zi, zb[i])) continue;
            if constexpr (ZWrite) zb[i] = zi;
        }
        const u32 d = fb[i];
        int r = int(s & 0xFF), g = int((s >> 8) & 0xFF), b = int((s >> 16) & 0xFF);
        if constexpr (Blend == 1) {
            const u32 dx = expand5551(d);
            const int ia = 255 - a;
            r = blendTerm(r, a) + blendTerm(int(dx & 0xFF), ia);
            g = blendTerm(g, a) + blendTerm(int((dx >> 8) & 0xFF), ia);
            b = blendTerm(b, a) + blendTerm(int((dx >> 16) & 0xFF), ia);
        } else if constexpr (Blend == 2) {
            blendColour(c, a, expand5551(d), r, g, b);
        }
        if (dither) {
            const int dv = dithRow[(x0 + i) & 3];
            r = clamp255(r + dv); g = clamp255(g + dv); b = clamp255(b + dv);
        }
        fb[i] = u16((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10 | (d & 0x8000));
        ++written;
    }
    return written;
}

using OutFn = int (*)(const RasterCtx&, int, int, int, const u32*, float, float);

int outGeneric(const RasterCtx& c, int y, int x0, int n, const u32* col, float z0, float dz) {
    int written = 0;
    for (int i = 0; i < n; ++i) {
        const u32 v = col[i];
        written += fragment(c, x0 + i, y, int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24), depthOf(z0 + dz * float(i)));
    }
    return written;
}

template <bool AT, bool ZT, bool ZW>
OutFn pickBlend(int blend) {
    return blend == 0 ? out5551<AT, ZT, ZW, 0> : blend == 1 ? out5551<AT, ZT, ZW, 1> : out5551<AT, ZT, ZW, 2>;
}

OutFn pickOut(const RasterCtx& c) {
    if (c.fpf != 1 || c.clear || c.stencil || c.maskRgb || c.maskA) return outGeneric;
    const int blend = !c.blend ? 0 : (c.bSrc == 2 && c.bDst == 3 && c.bOp == 0) ? 1 : 2;
    if (c.alphaTest) {
        if (!c.depthTest) return pickBlend<true, false, false>(blend);
        return c.zWrite ? pickBlend<true, true, true>(blend) : pickBlend<true, true, false>(blend);
    }
    if (!c.depthTest) return pickBlend<false, false, false>(blend);
    return c.zWrite ? pickBlend<false, true, true>(blend) : pickBlend<false, true, false>(blend);
}


inline void fill16(u16* p, u16 v, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i vv = _mm_set1_epi16(s16(v));
    for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), vv);
#endif
    for (; i < n; ++i) p[i] = v;
}

// Clear mode on a 5551 buffer: the selected parts of each pixel, directly.
u64 clearFast(const RasterCtx& c, int px0, int px1, int py0, int py1, u32 colour, u16 z) {
    auto bits = [](int r, int g, int b) { return u16((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10); };
    const int cr = int(colour & 0xFF), cg = int((colour >> 8) & 0xFF), cb = int((colour >> 16) & 0xFF);
    const u16 abit = (colour >> 24) >= 0x80 ? 0x8000 : 0;
    const u16 keep = u16(((c.clearFlags & 1) ? 0 : 0x7FFF) | ((c.clearFlags & 2) ? 0 : 0x8000));
    const u16 put = u16(((c.clearFlags & 1) ? bits(cr, cg, cb) : 0) | ((c.clearFlags & 2) ? abit : 0));
    // The colour dithered at each place of the 4 x 4 matrix.
    const bool dither = c.dither && (c.clearFlags & 1);
    u16 dithered[16];
    for (int k = 0; dither && k < 16; ++k) {
        const int dv = c.dith[k];
        dithered[k] = u16(bits(clamp255(cr + dv), clamp255(cg + dv), clamp255(cb + dv)) | (put & 0x8000));
    }
    for (int y = py0; y <= py1; ++y) {
        u16* fb = reinterpret_cast<u16*>(c.fb) + u32(y) * u32(c.fbw);
        if (dither) {
            const u16* row = dithered + (y & 3) * 4;
            for (int x = px0; x <= px1; ++x) fb[x] = u16((fb[x] & keep) | row[x & 3]);
        } else if (keep == 0) {
            fill16(fb + px0, put, px1 - px0 + 1);
        } else {
            for (int x = px0; x <= px1; ++x) fb[x] = u16((fb[x] & keep) | put);
        }
        if ((c.clearFlags & 4) && c.zb) {
            u16* zb = c.zb + u32(y) * u32(c.zbw);
            fill16(zb + px0, z, px1 - px0 + 1);
        }
    }
    return u64(px1 - px0 + 1) * u64(py1 - py0 + 1);
}

#if defined(__SSE2__)
// The source terms of a blended row as the blend unit has them, (colour x (alpha + 1)) >> 8 per channel,
// and the destination's factor plus one, 256 - alpha.
struct BlendSrc {
    alignas(32) u16 r[kMaxSpan + 16];
    alignas(32) u16 g[kMaxSpan + 16];
    alignas(32) u16 b[kMaxSpan + 16];
    alignas(32) u16 ia[kMaxSpan + 16];
};
BlendSrc g_blendSrc;
s16 g_spanTx[kMaxSpan];
int g_spanRuns[kMaxSpan + 1];

// The tail of a blended row, one pixel at a time.
inline void blendTail(u16* row, const BlendSrc& s, int i, int n, const s16* dd) {
    for (; i < n; ++i) {
        const u32 d = row[i], ia = s.ia[i];
        auto e = [](u32 v) { return (v << 3) | (v >> 2); };
        int r = int(((e(d & 31) * ia) >> 8) + s.r[i]), g = int(((e((d >> 5) & 31) * ia) >> 8) + s.g[i]);
        int b = int(((e((d >> 10) & 31) * ia) >> 8) + s.b[i]);
        if (dd) {
            const int k = dd[i & 7];
            r = clamp255(r + k); g = clamp255(g + k); b = clamp255(b + k);
        }
        row[i] = u16((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10 | (d & 0x8000));
    }
}

// dst = src term + (dst x (256 - a)) >> 8 on 5551 pixels, eight at a time. The sum needs no clamp:
// each term is rounded down, and together they are at most 255 x 257 / 256.
void blendRowSse2(u16* row, const BlendSrc& s, int n, const s16* dd) {
    const __m128i m31 = _mm_set1_epi16(31), top = _mm_set1_epi16(s16(0x8000));
    const __m128i dv = dd ? _mm_load_si128(reinterpret_cast<const __m128i*>(dd)) : _mm_setzero_si128();
    const __m128i lo = _mm_setzero_si128(), hi = _mm_set1_epi16(255);
    auto term = [&](__m128i v, __m128i ia, const u16* src) {
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(v, ia), 8), _mm_load_si128(reinterpret_cast<const __m128i*>(src)));
    };
    auto expand = [&](__m128i v5) { return _mm_or_si128(_mm_slli_epi16(v5, 3), _mm_srli_epi16(v5, 2)); };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i ia = _mm_load_si128(reinterpret_cast<const __m128i*>(s.ia + i));
        __m128i r = expand(_mm_and_si128(d, m31));
        __m128i g = expand(_mm_and_si128(_mm_srli_epi16(d, 5), m31));
        __m128i b = expand(_mm_and_si128(_mm_srli_epi16(d, 10), m31));
        r = term(r, ia, s.r + i);
        g = term(g, ia, s.g + i);
        b = term(b, ia, s.b + i);
        if (dd) {
            r = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(r, dv), lo), hi);
            g = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(g, dv), lo), hi);
            b = _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(b, dv), lo), hi);
        }
        __m128i o = _mm_or_si128(_mm_srli_epi16(r, 3), _mm_slli_epi16(_mm_srli_epi16(g, 3), 5));
        o = _mm_or_si128(o, _mm_slli_epi16(_mm_srli_epi16(b, 3), 10));
        o = _mm_or_si128(o, _mm_and_si128(d, top));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), o);
    }
    blendTail(row, s, i, n, dd);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QAL_GE_AVX2 1
// The same blend sixteen pixels at a time.
#define QAL_TERM(v, ia, src) \
    _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(v, ia), 8), _mm256_load_si256(reinterpret_cast<const __m256i*>(src)))
#define QAL_EXPAND5(v5) _mm256_or_si256(_mm256_slli_epi16(v5, 3), _mm256_srli_epi16(v5, 2))
__attribute__((target("avx2"))) void blendRowAvx2(u16* row, const BlendSrc& s, int n, const s16* dd) {
    const __m256i m31 = _mm256_set1_epi16(31), top = _mm256_set1_epi16(s16(0x8000));
    const __m256i dv = dd ? _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(dd)))
                          : _mm256_setzero_si256();
    const __m256i lo = _mm256_setzero_si256(), hi = _mm256_set1_epi16(255);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        const __m256i ia = _mm256_load_si256(reinterpret_cast<const __m256i*>(s.ia + i));
        __m256i r = QAL_EXPAND5(_mm256_and_si256(d, m31));
        __m256i g = QAL_EXPAND5(_mm256_and_si256(_mm256_srli_epi16(d, 5), m31));
        __m256i b = QAL_EXPAND5(_mm256_and_si256(_mm256_srli_epi16(d, 10), m31));
        r = QAL_TERM(r, ia, s.r + i);
        g = QAL_TERM(g, ia, s.g + i);
        b = QAL_TERM(b, ia, s.b + i);
        if (dd) {
            r = _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(r, dv), lo), hi);
            g = _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(g, dv), lo), hi);
            b = _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(b, dv), lo), hi);
        }
        __m256i o = _mm256_or_si256(_mm256_srli_epi16(r, 3), _mm256_slli_epi16(_mm256_srli_epi16(g, 3), 5));
        o = _mm256_or_si256(o, _mm256_slli_epi16(_mm256_srli_epi16(b, 3), 10));
        o = _mm256_or_si256(o, _mm256_and_si256(d, top));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), o);
    }
    blendTail(row, s, i, n, dd);
}
#undef QAL_TERM
#undef QAL_EXPAND5
#endif

using BlendRowFn = void (*)(u16*, const BlendSrc&, int, const s16*);
BlendRowFn pickBlendRow() {
#if defined(QAL_GE_AVX2)
    if (cpuHasAvx2()) return blendRowAvx2;
#endif
    return blendRowSse2;
}
#endif

// A textured sprite with nearest sampling, modulate, and optional normal blending into 5551:
// the 2D layer's everyday case, in one loop.
template <u8 Fmt, bool Swz, bool Blend>
u64 spriteFast(const RasterCtx& c, const TexLevel& l, int px0, int px1, int py0, int py1, float u0, float du, float v0,
               float dv, u32 colour) {
    const LevelView view{l.data, l.rowBytes, c.t.pal};
    const int wm = l.w - 1, hm = l.h - 1;
    const bool cu = c.t.clampU, cv = c.t.clampV;
    const int cr = int(colour & 0xFF), cg = int((colour >> 8) & 0xFF), cb = int((colour >> 16) & 0xFF), ca = int(colour >> 24);
    const s64 ustep = s64(double(du) * 65536.0);
    const s64 ubase = s64((double(u0) + 16384.0) * 65536.0);
    const s8* dith = c.dither ? c.dith : nullptr;
    const bool white = (colour & 0xFFFFFF) == 0xFFFFFF;
#if defined(__SSE2__)
    const int n = px1 - px0 + 1;
    BlendSrc& src = g_blendSrc;
    s16* txCol = g_spanTx;
    int* runAt = g_spanRuns;   // first pixel of each run of one texel column
    int runs = 0;
    int lastTy = -1;
    bool reuseRows = false;
    BlendRowFn blendRow = nullptr;
    if constexpr (Blend) {
        blendRow = pickBlendRow();   // per sprite, so that limitToSse2 reaches it
        // The texel column of every pixel is the same in every row.
        s64 uf = ubase;
        for (int i = 0; i < n; ++i, uf += ustep) {
            const int tx = int((uf - 1) >> 16) - 16384;
            txCol[i] = s16(cu ? std::clamp(tx, 0, wm) : (tx & wm));
            if (i == 0 || txCol[i] != txCol[i - 1]) runAt[runs++] = i;
        }
        runAt[runs] = n;
        // Rows of one texel row share their source terms, unless the sprite draws over its own texture.
        const u8* fbLo = c.fb + u32(py0) * u32(c.fbw) * 2;
        const u8* fbHi = c.fb + u32(py1 + 1) * u32(c.fbw) * 2;
        const u8* txLo = l.data;
        const u8* txHi = l.data + u64(l.rowBytes) * u64(l.h);
        reuseRows = txHi <= fbLo || txLo >= fbHi;
    }
#endif
    for (int y = py0; y <= py1; ++y) {
        const float vv = v0 + dv * float(y - py0);
        int ty = nearestTexel(vv);
        ty = cv ? std::clamp(ty, 0, hm) : (ty & hm);
        u16* __restrict fb = reinterpret_cast<u16*>(c.fb) + u32(y) * u32(c.fbw);
        s64 uf = ubase;
#if defined(__SSE2__)
        if constexpr (Blend) {
            // Source terms per pixel (premultiplied by alpha), rebuilt only when the texel row changes,
            // then the destination pixels in vector blocks.
            if (ty != lastTy || !reuseRows) {
                lastTy = ty;
                for (int k = 0; k < runs; ++k) {
                    u32 t = fetch<Fmt, Swz>(c.t, l, view, u32(txCol[runAt[k]]), u32(ty));
                    if (!white)
                        t = u32(modulate(cr, int(t & 0xFF))) | u32(modulate(cg, int((t >> 8) & 0xFF))) << 8 |
                            u32(modulate(cb, int((t >> 16) & 0xFF))) << 16 | (t & 0xFF000000u);
                    const int a = modulate(ca, int(t >> 24));
                    auto term = [&](int sh) { return _mm_set1_epi16(s16(blendTerm(int((t >> sh) & 0xFF), a))); };
                    const __m128i r0 = term(0), g0 = term(8), b0 = term(16), i0 = _mm_set1_epi16(s16(256 - a));
                    // Eight lanes at a time; what runs past the end is overwritten by the next run.
                    for (int i = runAt[k]; i < runAt[k + 1]; i += 8) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(src.r + i), r0);
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(src.g + i), g0);
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(src.b + i), b0);
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(src.ia + i), i0);
                    }
                }
            }
            alignas(16) s16 dd[8] = {};
            if (dith)
                for (int k = 0; k < 8; ++k) dd[k] = dith[(y & 3) * 4 + ((px0 + k) & 3)];
            blendRow(fb + px0, src, n, dith ? dd : nullptr);
            continue;
        }
#endif
        // A magnified sprite repeats each texel over several pixels: keep the last one's source terms.
        int lastTx = -1;
        u32 srb = 0, sg = 0, ia = 256, a = 0;
        for (int x = px0; x <= px1; ++x, uf += ustep) {
            int tx = int((uf - 1) >> 16) - 16384;
            tx = cu ? std::clamp(tx, 0, wm) : (tx & wm);
            if (tx != lastTx) {
                lastTx = tx;
                u32 t = fetch<Fmt, Swz>(c.t, l, view, u32(tx), u32(ty));
                if (!white)
                    t = u32(modulate(cr, int(t & 0xFF))) | u32(modulate(cg, int((t >> 8) & 0xFF))) << 8 |
                        u32(modulate(cb, int((t >> 16) & 0xFF))) << 16 | (t & 0xFF000000u);
                srb = t & 0x00FF00FF;   // red and blue travel together in the two 16-bit lanes of one word
                sg = (t >> 8) & 0xFF;
                if constexpr (Blend) {
                    a = u32(modulate(ca, int(t >> 24)));
                    ia = 256 - a;
                    srb = u32(blendTerm(int(t & 0xFF), int(a))) | u32(blendTerm(int((t >> 16) & 0xFF), int(a))) << 16;
                    sg = u32(blendTerm(int(sg), int(a)));
                }
            }
            const u32 d = fb[x];
            u32 rb = srb, g = sg;
            if constexpr (Blend) {
                if (a == 0) continue;
                u32 drb = (d & 31) | ((d >> 10) & 31) << 16;
                drb = ((drb << 3) | (drb >> 2)) & 0x00FF00FF;
                u32 dg = (d >> 5) & 31;
                dg = (dg << 3) | (dg >> 2);
                rb += ((drb * ia) >> 8) & 0x00FF00FF;
                g += (dg * ia) >> 8;
            }
            int r = int(rb & 0xFF), b = int(rb >> 16), gi = int(g);
            if (dith) {
                const int dv2 = dith[(y & 3) * 4 + (x & 3)];
                r = clamp255(r + dv2); gi = clamp255(gi + dv2); b = clamp255(b + dv2);
            }
            fb[x] = u16((r >> 3) | (gi >> 3) << 5 | (b >> 3) << 10 | (d & 0x8000));
        }
    }
    return u64(px1 - px0 + 1) * u64(py1 - py0 + 1);
}

using SpriteFn = u64 (*)(const RasterCtx&, const TexLevel&, int, int, int, int, float, float, float, float, u32);

SpriteFn pickSprite(const RasterCtx& c, const Sampler& smp) {
    if (c.fpf != 1 || c.clear || c.stencil || c.maskRgb || c.maskA || c.alphaTest || c.depthTest || c.fog) return nullptr;
    if (!c.tex || smp.linear || c.t.func != 0 || !c.t.useAlpha || c.t.doubleColour) return nullptr;
    int blend;
    if (!c.blend) blend = 0;
    else if (c.bSrc == 2 && c.bDst == 3 && c.bOp == 0) blend = 1;
    else return nullptr;
#define QAL_GE_SPRITE(F) \
    return c.t.swizzle ? (blend ? spriteFast<F, true, true> : spriteFast<F, true, false>) \
                       : (blend ? spriteFast<F, false, true> : spriteFast<F, false, false>)
    switch (c.t.fmt) {
    case T5650: QAL_GE_SPRITE(T5650);
    case T5551: QAL_GE_SPRITE(T5551);
    case T4444: QAL_GE_SPRITE(T4444);
    case T8888: QAL_GE_SPRITE(T8888);
    case TIdx4: QAL_GE_SPRITE(TIdx4);
    case TIdx8: QAL_GE_SPRITE(TIdx8);
    default: return nullptr;
    }
#undef QAL_GE_SPRITE
}

#if defined(__SSE2__)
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
    int n = 0;
};
FragBatch g_frags;

// Level and wrap of the batch, what the shading reads.
struct BatchTex {
    LevelView view;
    int wm, hm;
    bool cu, cv;
    float lw, lh;
    const u32* img;   // the level decoded to 8888 with a border of one texel as wrap or clamp has it, or null
    u32 stride;       // its width, w + 2
};

inline __m128i wrapV(__m128i x, int m, bool clamp) {
    const __m128i mv = _mm_set1_epi32(m);
    if (!clamp) return _mm_and_si128(x, mv);
    x = _mm_andnot_si128(_mm_srai_epi32(x, 31), x);      // below 0: 0
    const __m128i over = _mm_cmpgt_epi32(x, mv);          // above m: m
    return _mm_or_si128(_mm_and_si128(over, mv), _mm_andnot_si128(over, x));
}

// (a x (256 - f) + b x f) >> 8 per byte of four 8888 colours, f in 0..256 per colour.
inline __m128i lerpColour4(__m128i a, __m128i b, __m128i f) {
    const __m128i lo = _mm_set1_epi32(0x00FF00FF);
    const __m128i f2 = _mm_or_si128(f, _mm_slli_epi32(f, 16));
    const __m128i g2 = _mm_sub_epi16(_mm_set1_epi16(256), f2);
    const __m128i rb = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(a, lo), g2), _mm_mullo_epi16(_mm_and_si128(b, lo), f2));
    const __m128i ga = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(a, 8), lo), g2),
                                     _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(b, 8), lo), f2));
    return _mm_or_si128(_mm_srli_epi16(rb, 8), _mm_and_si128(ga, _mm_set1_epi32(s32(0xFF00FF00u))));
}

// nearestTexel per lane.
inline __m128i nearest4(__m128 t) {
    t = _mm_max_ps(_mm_min_ps(t, _mm_set1_ps(4.0e6f)), _mm_set1_ps(-4.0e6f));
    const __m128i i = _mm_cvttps_epi32(t);
    return _mm_add_epi32(i, _mm_castps_si128(_mm_cmpge_ps(_mm_cvtepi32_ps(i), t)));
}

// 24.8 texel coordinates of four fragments: the lanes of texFixed(t).
inline __m128i texFixed4(__m128 t) {
    __m128 b = _mm_mul_ps(_mm_add_ps(t, _mm_set1_ps(32768.0f)), _mm_set1_ps(256.0f));
    b = _mm_min_ps(_mm_set1_ps(2.0e9f), _mm_max_ps(_mm_setzero_ps(), b));   // operand order keeps a NaN a NaN
    return _mm_sub_epi32(_mm_cvttps_epi32(b), _mm_set1_epi32(32768 << 8));
}

// x * k in each 32-bit lane, modulo 2^32 (SSE2 has no 32-bit lane multiply).
inline __m128i mulLanes(__m128i x, u32 k) {
    const __m128i kv = _mm_set1_epi32(s32(k));
    const __m128i even = _mm_mul_epu32(x, kv);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), kv);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)), _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Byte offsets of four texels, as a row part and a column part (a 2 x 2 footprint shares them).
template <bool Swz>
inline __m128i rowPart4(__m128i y, u32 rowBytes) {
    if constexpr (Swz)
        return _mm_add_epi32(mulLanes(_mm_srli_epi32(y, 3), 8 * rowBytes), _mm_slli_epi32(_mm_and_si128(y, _mm_set1_epi32(7)), 4));
    else return mulLanes(y, rowBytes);
}
template <u8 Fmt, bool Swz>
inline __m128i colPart4(__m128i x) {
    __m128i bx;
    if constexpr (Fmt == T8888) bx = _mm_slli_epi32(x, 2);
    else if constexpr (Fmt == TIdx8) bx = x;
    else if constexpr (Fmt == TIdx4) bx = _mm_srli_epi32(x, 1);
    else bx = _mm_slli_epi32(x, 1);
    if constexpr (Swz) return _mm_add_epi32(_mm_slli_epi32(_mm_srli_epi32(bx, 4), 7), _mm_and_si128(bx, _mm_set1_epi32(15)));
    else return bx;
}
// The texel at byte offset `off` of the level (x is its column, for the nibble of 4-bit texels).
template <u8 Fmt>
inline u32 fetchAt(const LevelView& v, u32 off, u32 x) {
    if constexpr (Fmt == T5650) return expand5650(rdU16(v.data + off));
    else if constexpr (Fmt == T5551) return expand5551(rdU16(v.data + off));
    else if constexpr (Fmt == T4444) return expand4444(rdU16(v.data + off));
    else if constexpr (Fmt == T8888) return rdU32(v.data + off);
    else if constexpr (Fmt == TIdx4) {
        const u8 b = v.data[off];
        return v.pal[(x & 1) ? (b >> 4) : (b & 15)];
    } else return v.pal[v.data[off]];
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
    bool ztest, zwrite, atest;
    u8 atMask, atRef;
    PassLanes4 zLanes, aLanes;
    explicit WriteState(const RasterCtx& c)
        : frame(reinterpret_cast<u16*>(c.fb)), depth(c.zb), zPass(passMask(c.zFunc)), aPass(passMask(c.atFunc)),
          ztest(c.depthTest), zwrite(c.zWrite), atest(c.alphaTest), atMask(c.atMask), atRef(u8(c.atRef & c.atMask)),
          zLanes(zPass), aLanes(aPass) {}
};

// The colour write of one fragment that passed its tests: its 5551 bits, or src x a + dst x (255 - a) as the blend unit rounds.
template <int Blend>
inline void writePixel(u16* p, u32 src, u32 bits) {
    const u32 d = *p;
    if constexpr (!Blend) {
        *p = u16(bits | (d & 0x8000));
    } else {
        const u32 dx = expand5551(d);
        const int ca = int(src >> 24), ia = 255 - ca;
        const int orr = blendTerm(int(src & 0xFF), ca) + blendTerm(int(dx & 0xFF), ia);
        const int og = blendTerm(int((src >> 8) & 0xFF), ca) + blendTerm(int((dx >> 8) & 0xFF), ia);
        const int ob = blendTerm(int((src >> 16) & 0xFF), ca) + blendTerm(int((dx >> 16) & 0xFF), ia);
        *p = u16((orr >> 3) | (og >> 3) << 5 | (ob >> 3) << 10 | (d & 0x8000));
    }
}

template <int Blend>
inline int writeFrags(const WriteState& ws, const FragBatch& fb, int k, int m, const u32* out, const u32* rgb, const s32* zi) {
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
            if (live == 15) {   // the usual case: all four pass, no choices per lane
                for (int j = 0; j < 4; ++j) {
                    if (zwrite) depth[za[j]] = u16(zi[j]);
                    writePixel<Blend>(frame + fa[j], out[j], rgb[j]);
                }
                return 4;
            }
            while (live) {
                const int j = __builtin_ctz(live);
                live &= live - 1;
                if (zwrite) depth[za[j]] = u16(zi[j]);
                writePixel<Blend>(frame + fa[j], out[j], rgb[j]);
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
        writePixel<Blend>(frame + fa[j], s, rgb[j]);
        ++written;
    }
    return written;
}

// Modulate four fragments: (colour x texel + colour + texel) >> 8 per channel, which is at most 65535.
inline __m128i modulate4(const FragBatch& fb, int k, __m128i tex) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i col = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fb.col + k));
    auto half = [](__m128i a, __m128i b) { return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, b), _mm_add_epi16(a, b)), 8); };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(col, zero), _mm_unpacklo_epi8(tex, zero)),
                            half(_mm_unpackhi_epi8(col, zero), _mm_unpackhi_epi8(tex, zero)));
}

#if defined(QAL_GE_AVX2)
#define QAL_AVX2 __attribute__((target("avx2")))
// The lanes of texFixed4 and lerpColour4, eight at a time.
QAL_AVX2 inline __m256i texFixed8(__m256 t) {
    __m256 b = _mm256_mul_ps(_mm256_add_ps(t, _mm256_set1_ps(32768.0f)), _mm256_set1_ps(256.0f));
    b = _mm256_min_ps(_mm256_set1_ps(2.0e9f), _mm256_max_ps(_mm256_setzero_ps(), b));
    return _mm256_sub_epi32(_mm256_cvttps_epi32(b), _mm256_set1_epi32(32768 << 8));
}
QAL_AVX2 inline __m256i nearest8(__m256 t) {
    t = _mm256_max_ps(_mm256_min_ps(t, _mm256_set1_ps(4.0e6f)), _mm256_set1_ps(-4.0e6f));
    const __m256i i = _mm256_cvttps_epi32(t);
    return _mm256_add_epi32(i, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(i), t, _CMP_GE_OQ)));
}
QAL_AVX2 inline __m256i lerpColour8(__m256i a, __m256i b, __m256i f) {
    const __m256i lo = _mm256_set1_epi32(0x00FF00FF);
    const __m256i f2 = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
    const __m256i g2 = _mm256_sub_epi16(_mm256_set1_epi16(256), f2);
    const __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, lo), g2), _mm256_mullo_epi16(_mm256_and_si256(b, lo), f2));
    const __m256i ga = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(a, 8), lo), g2),
                                        _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(b, 8), lo), f2));
    return _mm256_or_si256(_mm256_srli_epi16(rb, 8), _mm256_and_si256(ga, _mm256_set1_epi32(s32(0xFF00FF00u))));
}
QAL_AVX2 inline __m256i wrap8(__m256i x, int m, bool clamp) {
    if (!clamp) return _mm256_and_si256(x, _mm256_set1_epi32(m));
    return _mm256_min_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), _mm256_set1_epi32(m));
}
// (L, R) pairs of eight lanes, as loaded, apart into the L and the R of each lane.
QAL_AVX2 inline void pairsApart(const __m128i* p, __m256i& left, __m256i& right) {
    const __m256 x = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_castsi128_ps(_mm_unpacklo_epi64(p[0], p[1]))),
                                          _mm_castsi128_ps(_mm_unpacklo_epi64(p[4], p[5])), 1);
    const __m256 y = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_castsi128_ps(_mm_unpacklo_epi64(p[2], p[3]))),
                                          _mm_castsi128_ps(_mm_unpacklo_epi64(p[6], p[7])), 1);
    left = _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1)));
}
QAL_AVX2 inline void store8(void* p, __m256i v) {
    _mm_store_si128(static_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    _mm_store_si128(static_cast<__m128i*>(p) + 1, _mm256_extracti128_si256(v, 1));
}

// Fragments [k, end) of the batch, end - k a multiple of eight, from a decoded level: what shadeBatch does
// four at a time, each lane the same, then the tests and writes four at a time.
// ws is its own copy, which no pixel store can alias, so its fields stay in registers.
template <bool Linear, int Blend>
QAL_AVX2 __attribute__((noinline)) int shadeDecoded8(WriteState ws, const BatchTex& bt, const FragBatch& fb, int k, int end) {
    const __m256 lw = _mm256_set1_ps(bt.lw), lh = _mm256_set1_ps(bt.lh), one = _mm256_set1_ps(1.0f);
    const u32* img = bt.img;
    const u32 stride = bt.stride;
    int written = 0;
    for (; k < end; k += 8) {
        const __m256 u = _mm256_loadu_ps(fb.u + k), v = _mm256_loadu_ps(fb.v + k);
        const __m256 w = _mm256_loadu_ps(fb.w + k), z = _mm256_loadu_ps(fb.z + k);
        const __m256 iw = _mm256_div_ps(one, w);
        const __m256 su = _mm256_mul_ps(_mm256_mul_ps(u, iw), lw), sv = _mm256_mul_ps(_mm256_mul_ps(v, iw), lh);
        const __m256 zc = _mm256_min_ps(_mm256_max_ps(z, _mm256_setzero_ps()), _mm256_set1_ps(65535.0f));
        alignas(16) s32 zi[8];
        store8(zi, _mm256_cvttps_epi32(zc));
        alignas(16) u32 off[8];
        __m256i tex;
        if constexpr (Linear) {
            const __m256i tu = texFixed8(su), tv = texFixed8(sv);
            const __m256i fx = _mm256_sub_epi32(tu, _mm256_set1_epi32(128)), fy = _mm256_sub_epi32(tv, _mm256_set1_epi32(128));
            const __m256i x0 = _mm256_srai_epi32(fx, 8), y0 = _mm256_srai_epi32(fy, 8), onei = _mm256_set1_epi32(1);
            const __m256i xa = bt.cu ? wrap8(_mm256_add_epi32(x0, onei), bt.wm + 1, true)
                                     : _mm256_add_epi32(_mm256_and_si256(x0, _mm256_set1_epi32(bt.wm)), onei);
            const __m256i ya = bt.cv ? wrap8(_mm256_add_epi32(y0, onei), bt.hm + 1, true)
                                     : _mm256_add_epi32(_mm256_and_si256(y0, _mm256_set1_epi32(bt.hm)), onei);
            store8(off, _mm256_add_epi32(_mm256_mullo_epi32(ya, _mm256_set1_epi32(s32(stride))), xa));
            __m128i top[8], bot[8];
            for (int j = 0; j < 8; ++j) {
                top[j] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(img + off[j]));
                bot[j] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(img + off[j] + stride));
            }
            __m256i a00, a10, a01, a11;
            pairsApart(top, a00, a10);
            pairsApart(bot, a01, a11);
            const __m256i wbits = _mm256_set1_epi32(kWeightBits);
            const __m256i ax = _mm256_and_si256(fx, wbits), ay = _mm256_and_si256(fy, wbits);
            tex = lerpColour8(lerpColour8(a00, a10, ax), lerpColour8(a01, a11, ax), ay);
        } else {
            const __m256i xs = wrap8(nearest8(su), bt.wm, bt.cu), ys = wrap8(nearest8(sv), bt.hm, bt.cv);
            store8(off, _mm256_add_epi32(_mm256_mullo_epi32(ys, _mm256_set1_epi32(s32(stride))), xs));
            const u32* base = img + stride + 1;
            tex = _mm256_setr_epi32(s32(base[off[0]]), s32(base[off[1]]), s32(base[off[2]]), s32(base[off[3]]),
                                    s32(base[off[4]]), s32(base[off[5]]), s32(base[off[6]]), s32(base[off[7]]));
        }
        // Modulate as modulate4.
        const __m256i zero = _mm256_setzero_si256();
        const __m256i col = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fb.col + k));
        const __m256i c01 = _mm256_unpacklo_epi8(col, zero), t01 = _mm256_unpacklo_epi8(tex, zero);
        const __m256i c23 = _mm256_unpackhi_epi8(col, zero), t23 = _mm256_unpackhi_epi8(tex, zero);
        const __m256i m01 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c01, t01), _mm256_add_epi16(c01, t01)), 8);
        const __m256i m23 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c23, t23), _mm256_add_epi16(c23, t23)), 8);
        const __m256i o = _mm256_packus_epi16(m01, m23);
        alignas(16) u32 out[8], rgb[8];
        store8(out, o);
        if constexpr (!Blend) {
            const __m256i m31 = _mm256_set1_epi32(31);
            const __m256i r5 = _mm256_and_si256(_mm256_srli_epi32(o, 3), m31), g5 = _mm256_and_si256(_mm256_srli_epi32(o, 11), m31);
            const __m256i b5 = _mm256_and_si256(_mm256_srli_epi32(o, 19), m31);
            store8(rgb, _mm256_or_si256(_mm256_or_si256(r5, _mm256_slli_epi32(g5, 5)), _mm256_slli_epi32(b5, 10)));
        }
        written += writeFrags<Blend>(ws, fb, k, 4, out, rgb, zi);
        written += writeFrags<Blend>(ws, fb, k + 4, 4, out + 4, rgb + 4, zi + 4);
    }
    return written;
}
#endif

// Fragments [k, n) of the batch.
template <u8 Fmt, bool Swz, bool Linear, int Blend>
int shadeBatch(const RasterCtx& c, const BatchTex& bt, const FragBatch& fb, int k, int n) {
    const LevelView& view = bt.view;
    const __m128 lw = _mm_set1_ps(bt.lw), lh = _mm_set1_ps(bt.lh), one = _mm_set1_ps(1.0f);
    const WriteState ws(c);
    int written = 0;
#if defined(QAL_GE_AVX2)
    if (bt.img && n - k >= 8 && cpuHasAvx2()) {
        const int end = k + ((n - k) & ~7);
        written += shadeDecoded8<Linear, Blend>(ws, bt, fb, k, end);
        k = end;
    }
#endif
    for (; k < n; k += 4) {
        const __m128 u = _mm_loadu_ps(fb.u + k), v = _mm_loadu_ps(fb.v + k);
        const __m128 w = _mm_loadu_ps(fb.w + k), z = _mm_loadu_ps(fb.z + k);
        const __m128 iw = _mm_div_ps(one, w);
        const __m128 su = _mm_mul_ps(_mm_mul_ps(u, iw), lw), sv = _mm_mul_ps(_mm_mul_ps(v, iw), lh);
        // depthOf per lane: a NaN or anything at or below 0 gives 0
        const __m128 zc = _mm_min_ps(_mm_max_ps(z, _mm_setzero_ps()), _mm_set1_ps(65535.0f));
        alignas(16) s32 zi[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(zi), _mm_cvttps_epi32(zc));
        alignas(16) u32 t00[4];
        __m128i tex;
        if constexpr (Linear) {
            const __m128i tu = texFixed4(su), tv = texFixed4(sv);
            const __m128i fx = _mm_sub_epi32(tu, _mm_set1_epi32(128)), fy = _mm_sub_epi32(tv, _mm_set1_epi32(128));
            const __m128i x0 = _mm_srai_epi32(fx, 8), y0 = _mm_srai_epi32(fy, 8), onei = _mm_set1_epi32(1);
            const __m128i wbits = _mm_set1_epi32(kWeightBits);
            if (bt.img) {
                // The decoded level has a border, so each footprint is two pairs of neighbours.
                const __m128i xa = bt.cu ? wrapV(_mm_add_epi32(x0, onei), bt.wm + 1, true)
                                         : _mm_add_epi32(_mm_and_si128(x0, _mm_set1_epi32(bt.wm)), onei);
                const __m128i ya = bt.cv ? wrapV(_mm_add_epi32(y0, onei), bt.hm + 1, true)
                                         : _mm_add_epi32(_mm_and_si128(y0, _mm_set1_epi32(bt.hm)), onei);
                alignas(16) u32 off[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(off), _mm_add_epi32(mulLanes(ya, bt.stride), xa));
                const u32* img = bt.img;
                const u32 down = bt.stride;
                auto pair = [&](int j, u32 d) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(img + off[j] + d)); };
                // (L0 R0 L1 R1) and (L2 R2 L3 R3), then the lefts and the rights apart
                const __m128 t01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(0, 0), pair(1, 0)));
                const __m128 t23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(2, 0), pair(3, 0)));
                const __m128 b01 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(0, down), pair(1, down)));
                const __m128 b23 = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(2, down), pair(3, down)));
                const __m128i ax = _mm_and_si128(fx, wbits), ay = _mm_and_si128(fy, wbits);
                auto lefts = [](__m128 a, __m128 b) { return _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))); };
                auto rights = [](__m128 a, __m128 b) { return _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))); };
                const __m128i top = lerpColour4(lefts(t01, t23), rights(t01, t23), ax);
                const __m128i bot = lerpColour4(lefts(b01, b23), rights(b01, b23), ax);
                tex = lerpColour4(top, bot, ay);
            } else {
            const __m128i xa = wrapV(x0, bt.wm, bt.cu), xb = wrapV(_mm_add_epi32(x0, onei), bt.wm, bt.cu);
            const __m128i ya = wrapV(y0, bt.hm, bt.cv), yb = wrapV(_mm_add_epi32(y0, onei), bt.hm, bt.cv);
            const __m128i ra = rowPart4<Swz>(ya, view.rowBytes), rb = rowPart4<Swz>(yb, view.rowBytes);
            const __m128i ca = colPart4<Fmt, Swz>(xa), cb = colPart4<Fmt, Swz>(xb);
            alignas(16) u32 o00[4], o10[4], o01[4], o11[4], xs0[4], xs1[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(o00), _mm_add_epi32(ra, ca));
            _mm_store_si128(reinterpret_cast<__m128i*>(o10), _mm_add_epi32(ra, cb));
            _mm_store_si128(reinterpret_cast<__m128i*>(o01), _mm_add_epi32(rb, ca));
            _mm_store_si128(reinterpret_cast<__m128i*>(o11), _mm_add_epi32(rb, cb));
            if constexpr (Fmt == TIdx4) {
                _mm_store_si128(reinterpret_cast<__m128i*>(xs0), xa);
                _mm_store_si128(reinterpret_cast<__m128i*>(xs1), xb);
            }
            alignas(16) u32 t10[4], t01[4], t11[4];
            for (int j = 0; j < 4; ++j) {
                const u32 x0j = Fmt == TIdx4 ? xs0[j] : 0u, x1j = Fmt == TIdx4 ? xs1[j] : 0u;
                t00[j] = fetchAt<Fmt>(view, o00[j], x0j);
                t10[j] = fetchAt<Fmt>(view, o10[j], x1j);
                t01[j] = fetchAt<Fmt>(view, o01[j], x0j);
                t11[j] = fetchAt<Fmt>(view, o11[j], x1j);
            }
            const __m128i ax = _mm_and_si128(fx, wbits), ay = _mm_and_si128(fy, wbits);
            const __m128i top = lerpColour4(_mm_load_si128(reinterpret_cast<const __m128i*>(t00)),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(t10)), ax);
            const __m128i bot = lerpColour4(_mm_load_si128(reinterpret_cast<const __m128i*>(t01)),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(t11)), ax);
            tex = lerpColour4(top, bot, ay);
            }
        } else if (bt.img) {
            const __m128i xs = wrapV(nearest4(su), bt.wm, bt.cu), ys = wrapV(nearest4(sv), bt.hm, bt.cv);
            alignas(16) u32 o[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(o), _mm_add_epi32(mulLanes(ys, bt.stride), xs));
            const u32* img = bt.img + bt.stride + 1;
            tex = _mm_setr_epi32(s32(img[o[0]]), s32(img[o[1]]), s32(img[o[2]]), s32(img[o[3]]));
        } else {
            const __m128i xs = wrapV(nearest4(su), bt.wm, bt.cu), ys = wrapV(nearest4(sv), bt.hm, bt.cv);
            alignas(16) u32 o[4], xv[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(o), _mm_add_epi32(rowPart4<Swz>(ys, view.rowBytes), colPart4<Fmt, Swz>(xs)));
            if constexpr (Fmt == TIdx4) _mm_store_si128(reinterpret_cast<__m128i*>(xv), xs);
            for (int j = 0; j < 4; ++j) t00[j] = fetchAt<Fmt>(view, o[j], Fmt == TIdx4 ? xv[j] : 0u);
            tex = _mm_load_si128(reinterpret_cast<const __m128i*>(t00));
        }
        alignas(16) u32 out[4], rgb[4];
        const __m128i o = modulate4(fb, k, tex);
        _mm_store_si128(reinterpret_cast<__m128i*>(out), o);
        if constexpr (!Blend) {   // the 5551 colour bits, ready to write
            const __m128i m31 = _mm_set1_epi32(31);
            const __m128i r5 = _mm_and_si128(_mm_srli_epi32(o, 3), m31), g5 = _mm_and_si128(_mm_srli_epi32(o, 11), m31);
            const __m128i b5 = _mm_and_si128(_mm_srli_epi32(o, 19), m31);
            _mm_store_si128(reinterpret_cast<__m128i*>(rgb),
                            _mm_or_si128(_mm_or_si128(r5, _mm_slli_epi32(g5, 5)), _mm_slli_epi32(b5, 10)));
        }
        written += writeFrags<Blend>(ws, fb, k, std::min(4, n - k), out, rgb, zi);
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
Pending g_pending;

void flushFrags() {
    const Pending& p = g_pending;
    FragBatch& fr = g_frags;
    if (!fr.n) return;
    int written = 0;
    if (p.one)
        for (int k = 0; k < fr.n; ++k) written += p.fn(*p.c, p.bt, fr, k, k + 1);
    else
        written = p.fn(*p.c, p.bt, fr, 0, fr.n);
    fr.n = 0;
    mutableStats().pixels += u64(written);
}

template <u8 F, bool S>
BatchFn pickBatchFilter(bool linear, int blend) {
    if (linear) return blend ? shadeBatch<F, S, true, 1> : shadeBatch<F, S, true, 0>;
    return blend ? shadeBatch<F, S, false, 1> : shadeBatch<F, S, false, 0>;
}

// True when the level a draw samples lies apart from the buffers it writes.
bool texApart(const RasterCtx& c, const Sampler& smp) {
    const TexLevel& l = c.t.lv[smp.level];
    const u8* lo = l.data;
    const u8* hi = l.data + u64(l.rowBytes) * u64(l.h);
    auto apart = [&](const u8* a, int stride) {
        const u8* b = a + u64(std::max(c.sy1 + 1, 0)) * u64(stride) * 2;
        return hi <= a || lo >= b;
    };
    return apart(c.fb, c.fbw) && (!c.depthTest || apart(reinterpret_cast<const u8*>(c.zb), c.zbw));
}

// Levels decoded for the draw that uses them most.
std::vector<u32> g_decoded[8];

// Level `lv` as 8888 with a border of one texel on each side, filled as wrap or clamp reads beyond the edge.
const u32* decodeLevel(const RasterCtx& c, int lv) {
    const TexLevel& l = c.t.lv[lv];
    const u32 w = u32(l.w), h = u32(l.h), stride = w + 2;
    std::vector<u32>& img = g_decoded[lv];
    img.resize(size_t(stride) * (h + 2));
    for (u32 py = 0; py < h + 2; ++py) {
        const u32 ty = u32(wrapCoord(int(py) - 1, int(h), c.t.clampV));
        for (u32 px = 0; px < stride; ++px)
            img[py * stride + px] = texel(c.t, l, u32(wrapCoord(int(px) - 1, int(w), c.t.clampU)), ty);
    }
    return img.data();
}

// The batched road: 5551 target, textured with modulate, perspective, no fog, dither, stencil or masks.
BatchFn pickBatch(const RasterCtx& c, const Sampler& smp) {
    if (c.fpf != 1 || c.clear || c.stencil || c.maskRgb || c.maskA || c.fog || c.dither || !c.persp) return nullptr;
    if (!c.tex || c.t.func != 0 || !c.t.useAlpha || c.t.doubleColour) return nullptr;
    int blend;
    if (!c.blend) blend = 0;
    else if (c.bSrc == 2 && c.bDst == 3 && c.bOp == 0) blend = 1;
    else return nullptr;
    const bool sw = c.t.swizzle;
    switch (c.t.fmt) {
    case T5551: return sw ? pickBatchFilter<T5551, true>(smp.linear, blend) : pickBatchFilter<T5551, false>(smp.linear, blend);
    case T8888: return sw ? pickBatchFilter<T8888, true>(smp.linear, blend) : pickBatchFilter<T8888, false>(smp.linear, blend);
    case TIdx4: return sw ? pickBatchFilter<TIdx4, true>(smp.linear, blend) : pickBatchFilter<TIdx4, false>(smp.linear, blend);
    case TIdx8: return sw ? pickBatchFilter<TIdx8, true>(smp.linear, blend) : pickBatchFilter<TIdx8, false>(smp.linear, blend);
    default: return nullptr;
    }
}

// Makes the pending batch that of this draw, routine and level. Once a draw has used a level for about as
// many triangles as a sixteenth of its texels, decoding it once costs less than fetching every texel from
// its format (a draw that writes what it samples never does).
inline void usePending(const RasterCtx& c, BatchFn batch, int level, bool one) {
    Pending& pend = g_pending;
    if (pend.c != &c || pend.fn != batch || pend.level != level) {
        rasterFlush();
        const TexLevel& l = c.t.lv[level];
        pend.c = &c;
        pend.fn = batch;
        pend.level = level;
        pend.one = one;
        pend.bt = {{l.data, l.rowBytes, c.t.pal}, l.w - 1, l.h - 1, c.t.clampU, c.t.clampV, float(l.w), float(l.h), c.decoded[level],
                   u32(l.w) + 2};
    }
    if (!pend.bt.img && !one && ++c.decodeCount[level] * 16 >= u32(pend.bt.stride) * u32(pend.bt.hm + 3))
        pend.bt.img = c.decoded[level] = decodeLevel(c, level);
}
#endif

// One level and one filter: the texel density does not matter, so every triangle samples alike.
inline bool fixedSampler(const TexCtx& t) { return t.levels == 1 && (t.minFilter & 1) == (t.magFilter & 1); }

// An unshaded triangle takes the colour of its last vertex, whichever way it winds.
inline u32 flatColour(const RVert& v) {
    return packRgba(clamp255(int(v.r)), clamp255(int(v.g)), clamp255(int(v.b)), clamp255(int(v.a)));
}
inline bool sameColours(const RVert* v0, const RVert* v1, const RVert* v2) {
    return v0->r == v1->r && v0->r == v2->r && v0->g == v1->g && v0->g == v2->g && v0->b == v1->b && v0->b == v2->b &&
           v0->a == v1->a && v0->a == v2->a;
}

// Edges a->b: E(p) = dx (py - ay) - dy (px - ax) >= 0 inside; top and left edges own their pixels.
struct TriEdge { s64 ax, ay, dx, dy, bias; };

#if defined(__SSE2__)
// The planes of a batched triangle. A value at the pixel centre (fx, fy) is (c + dy fy) + dx fx,
// the same in every build. Values 0-3 are u/w, v/w, 1/w and depth, 4-7 the colour.
struct FragPlanes {
    alignas(32) float c[8], dx[8], dy[8];
    u32 flat;       // the colour of an unshaded triangle, packed
    s32 fbw, zbw;
    bool smooth;
    int flushAt;    // the batch is shaded once it holds more fragments than this

    // What a triangle sets besides its planes.
    FragPlanes(const RasterCtx& ctx, bool shaded, u32 colour, bool one)
        : flat(colour), fbw(ctx.fbw), zbw(ctx.zbw), smooth(shaded), flushAt(one ? 0 : kBatch - 8) {}
};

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

#if defined(QAL_GE_AVX2)
// Eight fragments at pixels (x, y) into the batch at j, as emitRow has them.
QAL_AVX2 inline void group8(FragBatch& fr, int j, const FragPlanes& p, __m256i x, __m256i y) {
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 fx = _mm256_add_ps(_mm256_cvtepi32_ps(x), half), fy = _mm256_add_ps(_mm256_cvtepi32_ps(y), half);
    auto at = [&](int q) QAL_AVX2 {
        return _mm256_add_ps(_mm256_add_ps(_mm256_broadcast_ss(p.c + q), _mm256_mul_ps(_mm256_broadcast_ss(p.dy + q), fy)),
                             _mm256_mul_ps(_mm256_broadcast_ss(p.dx + q), fx));
    };
    _mm256_storeu_ps(fr.u + j, at(0));
    _mm256_storeu_ps(fr.v + j, at(1));
    _mm256_storeu_ps(fr.w + j, at(2));
    _mm256_storeu_ps(fr.z + j, at(3));
    __m256i col = _mm256_set1_epi32(s32(p.flat));
    if (p.smooth) {
        // as emitRow, in each half
        const __m256i rg = _mm256_packs_epi32(_mm256_cvttps_epi32(at(4)), _mm256_cvttps_epi32(at(5)));
        const __m256i ba = _mm256_packs_epi32(_mm256_cvttps_epi32(at(6)), _mm256_cvttps_epi32(at(7)));
        const __m256i rb = _mm256_unpacklo_epi16(rg, ba), ga = _mm256_unpackhi_epi16(rg, ba);
        col = _mm256_packus_epi16(_mm256_unpacklo_epi16(rb, ga), _mm256_unpackhi_epi16(rb, ga));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(fr.col + j), col);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(fr.fbAt + j), _mm256_add_epi32(_mm256_madd_epi16(y, _mm256_set1_epi32(p.fbw)), x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(fr.zbAt + j), _mm256_add_epi32(_mm256_madd_epi16(y, _mm256_set1_epi32(p.zbw)), x));
}

// Lane tables for gathering the covered pixels of a box up to eight wide into whole groups:
// the covered lanes of each row mask packed from lane 0 and how many they are, and a rotation
// that moves lane 0 to lane n.
constexpr auto kPackLanes = [] {
    std::array<u64, 256> t{};
    for (u32 m = 0; m < 256; ++m)
        for (u32 x = 0, k = 0; x < 8; ++x)
            if (m >> x & 1) t[m] |= u64(x) << (8 * k++);
    return t;
}();
constexpr auto kLaneCount = [] {
    std::array<u8, 256> t{};
    for (u32 m = 0; m < 256; ++m) t[m] = u8(std::popcount(m));
    return t;
}();
alignas(32) constexpr auto kRotateLanes = [] {
    std::array<std::array<s32, 8>, 8> t{};
    for (int n = 0; n < 8; ++n)
        for (int i = 0; i < 8; ++i) t[n][i] = (i - n) & 7;
    return t;
}();
#endif

// The rows of a small batched triangle: coverage eight pixels at a time, then the fragments into the batch.
// Kept apart from the general loop so that its values stay in registers.
// vx, vy: the snapped vertices, wound clockwise, within 64 pixels of each other, so that every edge
// value in the box fits 32 bits.
__attribute__((noinline)) void batchSmallRows(const s32* vx, const s32* vy, int minX, int maxX, int minY, int maxY,
                                              const FragPlanes& fp) {
    __m128i elo[3], ehi[3], e8[3], row[3], ys[3];
    const int boxW = maxX - minX + 1;
    const u64 boxMask = boxW >= 64 ? ~0ull : (1ull << boxW) - 1;
    const s32 px = minX * 16 + 8, py = minY * 16 + 8;
    for (int k = 0; k < 3; ++k) {
        const int k1 = k == 2 ? 0 : k + 1;
        const s32 dx = vx[k1] - vx[k], dy = vy[k1] - vy[k];
        const s32 bias = (dy < 0 || (dy == 0 && dx > 0)) ? 0 : -1;   // top and left edges own their pixels
        // (0, d, 2d, 3d), then 4d and 8d on, by additions
        const __m128i d1 = _mm_set1_epi32(-16 * dy), d2 = _mm_add_epi32(d1, d1), d4 = _mm_add_epi32(d2, d2);
        elo[k] = _mm_add_epi32(_mm_and_si128(d1, _mm_setr_epi32(0, -1, 0, -1)), _mm_and_si128(d2, _mm_setr_epi32(0, 0, -1, -1)));
        ehi[k] = _mm_add_epi32(elo[k], d4);
        e8[k] = _mm_add_epi32(d4, d4);
        row[k] = _mm_set1_epi32(dx * (py - vy[k]) - dy * (px - vx[k]) + bias);
        ys[k] = _mm_set1_epi32(16 * dx);
    }
    FragBatch& fr = g_frags;
    int j = fr.n;
    for (int y = minY; y <= maxY; ++y) {
        __m128i b0 = row[0], b1 = row[1], b2 = row[2];
        row[0] = _mm_add_epi32(row[0], ys[0]); row[1] = _mm_add_epi32(row[1], ys[1]); row[2] = _mm_add_epi32(row[2], ys[2]);
        u64 outside = 0;
        for (int x = 0; x < boxW; x += 8) {
            const __m128i lo = _mm_or_si128(_mm_or_si128(_mm_add_epi32(b0, elo[0]), _mm_add_epi32(b1, elo[1])), _mm_add_epi32(b2, elo[2]));
            const __m128i hi = _mm_or_si128(_mm_or_si128(_mm_add_epi32(b0, ehi[0]), _mm_add_epi32(b1, ehi[1])), _mm_add_epi32(b2, ehi[2]));
            const u32 m = u32(_mm_movemask_ps(_mm_castsi128_ps(lo))) | u32(_mm_movemask_ps(_mm_castsi128_ps(hi))) << 4;
            outside |= u64(m) << x;
            b0 = _mm_add_epi32(b0, e8[0]); b1 = _mm_add_epi32(b1, e8[1]); b2 = _mm_add_epi32(b2, e8[2]);
        }
        const u64 covered = ~outside & boxMask;
        if (!covered) continue;
        const int lz = __builtin_ctzll(covered);
        j = emitRow(fp, j, minX + lz, 63 - __builtin_clzll(covered) - lz + 1, y);
    }
    fr.n = j;
}
#endif

#if defined(QAL_GE_AVX2)
// A vertex's (u/w, v/w, 1/w, z, r, g, b, a), what the planes interpolate.
QAL_AVX2 inline __m256 planeInputs8(const RVert* v) { return _mm256_set_m128(_mm_loadu_ps(&v->r), texPlanes(v)); }

// batchSmallRows eight pixels at a time: coverage of a row chunk in one register. In a box up to
// eight wide the covered pixels of all rows are gathered into groups of eight; wider rows go out a
// group at a time.
QAL_AVX2 __attribute__((noinline)) void batchSmallRowsAvx2(const s32* vx, const s32* vy, int minX, int maxX, int minY,
                                                          int maxY, const RVert* const* v, FragPlanes& fp) {
    __m256i row[3], ys[3];
    const int boxW = maxX - minX + 1;
    const u64 boxMask = boxW >= 64 ? ~0ull : (1ull << boxW) - 1;
    const s32 px = minX * 16 + 8, py = minY * 16 + 8;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The three edges k -> k + 1 side by side: their steps and their values at the box's first pixel centre.
    const __m128i X = _mm_setr_epi32(vx[0], vx[1], vx[2], 0), Y = _mm_setr_epi32(vy[0], vy[1], vy[2], 0);
    const __m128i dx = _mm_sub_epi32(_mm_shuffle_epi32(X, _MM_SHUFFLE(3, 0, 2, 1)), X);
    const __m128i dy = _mm_sub_epi32(_mm_shuffle_epi32(Y, _MM_SHUFFLE(3, 0, 2, 1)), Y);
    // top and left edges own their pixels: bias 0 where dy < 0 or (dy == 0 and dx > 0), else -1
    const __m128i zero = _mm_setzero_si128();
    const __m128i owns = _mm_or_si128(_mm_cmpgt_epi32(zero, dy), _mm_and_si128(_mm_cmpeq_epi32(dy, zero), _mm_cmpgt_epi32(dx, zero)));
    const __m128i start = _mm_add_epi32(_mm_sub_epi32(_mm_mullo_epi32(dx, _mm_sub_epi32(_mm_set1_epi32(py), Y)),
                                                      _mm_mullo_epi32(dy, _mm_sub_epi32(_mm_set1_epi32(px), X))),
                                        _mm_xor_si128(owns, _mm_set1_epi32(-1)));
    const __m128i xStep = _mm_slli_epi32(_mm_sub_epi32(zero, dy), 4), yStep = _mm_slli_epi32(dx, 4);
    alignas(16) s32 step8[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(step8), _mm_slli_epi32(xStep, 3));
    auto edge = [&](__m128i v, int k) QAL_AVX2 { return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(v), _mm256_set1_epi32(k)); };
    for (int k = 0; k < 3; ++k) {
        row[k] = _mm256_add_epi32(edge(start, k), _mm256_mullo_epi32(lane, edge(xStep, k)));
        ys[k] = edge(yStep, k);
    }
    // The geometry in pixels as rasterTriangle has it: lanes 1 and 2 of ex, ey are the edges from vertex 0
    // to vertices 1 and 2, lanes 0 and 1 of fxy the position of vertex 0.
    const __m128 sixteenth = _mm_set1_ps(1.0f / 16.0f);
    const __m128 ex = _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(X, _mm_shuffle_epi32(X, 0))), sixteenth);
    const __m128 ey = _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(Y, _mm_shuffle_epi32(Y, 0))), sixteenth);
    const __m128 fxy = _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi32(X, Y)), sixteenth);
    const __m128 cross = _mm_mul_ps(ex, _mm_shuffle_ps(ey, ey, _MM_SHUFFLE(3, 1, 2, 0)));   // lane 1 ex1 ey2, lane 2 ex2 ey1
    const float det = _mm_cvtss_f32(_mm_shuffle_ps(cross, cross, 1)) - _mm_cvtss_f32(_mm_shuffle_ps(cross, cross, 2));
    auto at = [&](__m128 x, int k) QAL_AVX2 { return _mm256_permutevar8x32_ps(_mm256_castps128_ps256(x), _mm256_set1_epi32(k)); };
    // The eight planes at once, each lane as the four-lane planes() has it.
    const __m256 q0 = planeInputs8(v[0]), d1 = _mm256_sub_ps(planeInputs8(v[1]), q0), d2 = _mm256_sub_ps(planeInputs8(v[2]), q0);
    const __m256 inv = _mm256_set1_ps(1.0f / det);
    _mm256_store_ps(fp.dx, _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(d1, at(ey, 2)), _mm256_mul_ps(d2, at(ey, 1))), inv));
    _mm256_store_ps(fp.dy, _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(d2, at(ex, 1)), _mm256_mul_ps(d1, at(ex, 2))), inv));
    _mm256_store_ps(fp.c, _mm256_sub_ps(_mm256_sub_ps(q0, _mm256_mul_ps(_mm256_load_ps(fp.dx), at(fxy, 0))),
                                        _mm256_mul_ps(_mm256_load_ps(fp.dy), at(fxy, 1))));
    FragBatch& fr = g_frags;
    int j = fr.n;
    auto put = [&](__m256i x, __m256i y, int n) QAL_AVX2 {
        group8(fr, j, fp, x, y);
        j += n;
        if (j > fp.flushAt) {
            fr.n = j;
            flushFrags();
            j = 0;
        }
    };
    if (boxW <= 8) {
        // Pixels as (y << 16 | x) in the lanes of `acc`, `n` of them so far.
        __m256i acc = _mm256_setzero_si256();
        int n = 0;
        __m256i rowPos = _mm256_add_epi32(_mm256_set1_epi32(minY << 16 | minX), lane);
        for (int y = minY; y <= maxY; ++y) {
            const __m256i out = _mm256_or_si256(_mm256_or_si256(row[0], row[1]), row[2]);
            row[0] = _mm256_add_epi32(row[0], ys[0]); row[1] = _mm256_add_epi32(row[1], ys[1]); row[2] = _mm256_add_epi32(row[2], ys[2]);
            const u32 covered = ~u32(_mm256_movemask_ps(_mm256_castsi256_ps(out))) & u32(boxMask);
            // the row's covered pixels packed, then turned so that the first lands on lane n
            const __m256i packed = _mm256_permutevar8x32_epi32(
                rowPos, _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPackLanes[covered]))));
            const __m256i turned = _mm256_permutevar8x32_epi32(packed, _mm256_load_si256(reinterpret_cast<const __m256i*>(kRotateLanes[n].data())));
            acc = _mm256_blendv_epi8(acc, turned, _mm256_cmpgt_epi32(lane, _mm256_set1_epi32(n - 1)));
            rowPos = _mm256_add_epi32(rowPos, _mm256_set1_epi32(1 << 16));
            n += kLaneCount[covered];
            if (n >= 8) {   // a whole group; what did not fit waits in the low lanes of `turned`
                put(_mm256_and_si256(acc, _mm256_set1_epi32(0xFFFF)), _mm256_srli_epi32(acc, 16), 8);
                acc = turned;
                n -= 8;
            }
        }
        if (n) put(_mm256_and_si256(acc, _mm256_set1_epi32(0xFFFF)), _mm256_srli_epi32(acc, 16), n);
        fr.n = j;
        return;
    }
    for (int y = minY; y <= maxY; ++y) {
        __m256i b0 = row[0], b1 = row[1], b2 = row[2];
        row[0] = _mm256_add_epi32(row[0], ys[0]); row[1] = _mm256_add_epi32(row[1], ys[1]); row[2] = _mm256_add_epi32(row[2], ys[2]);
        u64 outside = u32(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(_mm256_or_si256(b0, b1), b2))));
        for (int x = 8; x < boxW; x += 8) {
            b0 = _mm256_add_epi32(b0, _mm256_set1_epi32(step8[0]));
            b1 = _mm256_add_epi32(b1, _mm256_set1_epi32(step8[1]));
            b2 = _mm256_add_epi32(b2, _mm256_set1_epi32(step8[2]));
            outside |= u64(u32(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(_mm256_or_si256(b0, b1), b2))))) << x;
        }
        const u64 covered = ~outside & boxMask;
        if (!covered) continue;
        const int lz = __builtin_ctzll(covered), xl = minX + lz, n = 63 - __builtin_clzll(covered) - lz + 1;
        const __m256i yv = _mm256_set1_epi32(y);
        for (int i = 0; i < n; i += 8) put(_mm256_add_epi32(_mm256_set1_epi32(xl + i), lane), yv, std::min(8, n - i));
    }
    fr.n = j;
}
#endif

}  // namespace

void rasterTriangle(const RasterCtx& c, const RVert& a0, const RVert& a1, const RVert& a2) {
    const RVert* v0 = &a0;
    const RVert* v1 = &a1;
    const RVert* v2 = &a2;
    s64 x0 = v0->sx, y0 = v0->sy;
    s64 x1 = v1->sx, y1 = v1->sy;
    s64 x2 = v2->sx, y2 = v2->sy;
    s64 area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
    if (area == 0) return;
    if (c.cull) {
        const bool cw = area > 0;   // clockwise on a screen whose y grows downwards
        if (cw != c.frontCW) return;
    }
    if (area < 0) {
        std::swap(v1, v2);
        std::swap(x1, x2);
        std::swap(y1, y2);
        area = -area;
    }
    // Pixels whose centres the box may hold: floor of the 1/16 positions (an arithmetic shift).
    const s64 loX = std::min({x0, x1, x2}), hiX = std::max({x0, x1, x2});
    const s64 loY = std::min({y0, y1, y2}), hiY = std::max({y0, y1, y2});
    const int minX = std::max(c.sx0, int(loX >> 4));
    const int maxX = std::min(c.sx1, int(hiX >> 4));
    const int minY = std::max(c.sy0, int(loY >> 4));
    const int maxY = std::min(c.sy1, int(hiY >> 4));
    if (minX > maxX || minY > maxY) return;
    // Edge values fit 32 bits, and a row of the box one 64-bit mask, when the whole triangle, not only its
    // part inside the scissor, is small (under 64 pixels across can still span 65 pixel columns).
    const bool small = hiX - loX < 64 * 16 && hiY - loY < 64 * 16 && (hiX >> 4) - (loX >> 4) < 64;

    mutableStats().triangles++;
    const RVert* const vs[3] = {v0, v1, v2};
#if defined(QAL_GE_AVX2)
    if (small && c.fixedBatch) {
        // The everyday batched triangle: what the first triangle of the draw picked holds for this one.
        const int k = c.t.magFilter & 1;
        const bool one = c.fusedOne[k];
        usePending(c, reinterpret_cast<BatchFn>(c.fusedRoutine[k]), 0, one);
        const bool smooth = c.smooth && !sameColours(v0, v1, v2);
        FragPlanes fp(c, smooth, smooth ? 0 : flatColour(a2), one);
        const s32 vx[3] = {s32(x0), s32(x1), s32(x2)}, vy[3] = {s32(y0), s32(y1), s32(y2)};
        batchSmallRowsAvx2(vx, vy, minX, maxX, minY, maxY, vs, fp);
        return;
    }
#endif

    // Attribute planes in pixel units, from the snapped positions.
    const float fx0 = float(x0) / 16.0f, fy0 = float(y0) / 16.0f;
    const float ex1 = float(x1 - x0) / 16.0f, ey1 = float(y1 - y0) / 16.0f;
    const float ex2 = float(x2 - x0) / 16.0f, ey2 = float(y2 - y0) / 16.0f;
    const float det = ex1 * ey2 - ex2 * ey1;
    const float inv = 1.0f / det;
    auto plane = [&](float q0, float q1, float q2) {
        Plane p;
        const float d1 = q1 - q0, d2 = q2 - q0;
        p.dx = (d1 * ey2 - d2 * ey1) * inv;
        p.dy = (d2 * ex1 - d1 * ex2) * inv;
        p.c = q0 - p.dx * fx0 - p.dy * fy0;
        return p;
    };
    const bool smooth = c.smooth && !sameColours(v0, v1, v2);
    const u32 flat = smooth ? 0 : flatColour(a2);
    const bool fog = c.fog;
    const bool tex = c.tex;
    const bool persp = c.persp;
    Sampler smp;
    float lw = 1.0f, lh = 1.0f;
    if (tex) {
        if (fixedSampler(c.t)) {
            smp.linear = c.t.magFilter & 1;
        } else {
            // Level-0 texels per pixel along screen x and y, from the planes of u and v.
            const float tw = float(c.t.lv[0].w), th = float(c.t.lv[0].h);
            const float du1 = (v1->u - v0->u) * tw, du2 = (v2->u - v0->u) * tw;
            const float dv1 = (v1->v - v0->v) * th, dv2 = (v2->v - v0->v) * th;
            const float dudx = (du1 * ey2 - du2 * ey1) * inv, dudy = (du2 * ex1 - du1 * ex2) * inv;
            const float dvdx = (dv1 * ey2 - dv2 * ey1) * inv, dvdy = (dv2 * ex1 - dv1 * ex2) * inv;
            smp = chooseSampler(c.t, std::sqrt(std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy)));
        }
        lw = float(c.t.lv[smp.level].w);
        lh = float(c.t.lv[smp.level].h);
    }

#if defined(__SSE2__)
    BatchFn batch = nullptr;
    bool one = false;
    if (tex) {
        const int k = smp.linear ? 1 : 0;
        if (!c.fusedPicked[k]) {
            c.fusedRoutine[k] = reinterpret_cast<RasterCtx::Routine>(pickBatch(c, smp));
            // A draw that samples what it writes shades each fragment before the next one.
            c.fusedOne[k] = c.fusedRoutine[k] && !texApart(c, smp);
            c.fusedPicked[k] = true;
        }
        batch = reinterpret_cast<BatchFn>(c.fusedRoutine[k]);
        one = c.fusedOne[k];
#if defined(QAL_GE_AVX2)
        c.fixedBatch = batch && fixedSampler(c.t) && cpuHasAvx2();
#endif
    }
    FragPlanes fp(c, smooth, flat, one);
    if (batch) {
        usePending(c, batch, smp.level, one);
        const s32 vx[3] = {s32(x0), s32(x1), s32(x2)}, vy[3] = {s32(y0), s32(y1), s32(y2)};
#if defined(QAL_GE_AVX2)
        if (small && cpuHasAvx2()) {
            batchSmallRowsAvx2(vx, vy, minX, maxX, minY, maxY, vs, fp);
            return;
        }
#endif
        // The planes four at a time: (u/w, v/w, 1/w, z) and (r, g, b, a), each lane as plane() has it.
        const __m128 vey1 = _mm_set1_ps(ey1), vey2 = _mm_set1_ps(ey2), vex1 = _mm_set1_ps(ex1), vex2 = _mm_set1_ps(ex2);
        const __m128 vinv = _mm_set1_ps(inv), vfx0 = _mm_set1_ps(fx0), vfy0 = _mm_set1_ps(fy0);
        auto planes = [&](__m128 q0, __m128 q1, __m128 q2, __m128& pc, __m128& pdx, __m128& pdy) {
            const __m128 d1 = _mm_sub_ps(q1, q0), d2 = _mm_sub_ps(q2, q0);
            pdx = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d1, vey2), _mm_mul_ps(d2, vey1)), vinv);
            pdy = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(d2, vex1), _mm_mul_ps(d1, vex2)), vinv);
            pc = _mm_sub_ps(_mm_sub_ps(q0, _mm_mul_ps(pdx, vfx0)), _mm_mul_ps(pdy, vfy0));
        };
        auto store = [&](int q, __m128 pc, __m128 pdx, __m128 pdy) {
            _mm_store_ps(fp.c + q, pc);
            _mm_store_ps(fp.dx + q, pdx);
            _mm_store_ps(fp.dy + q, pdy);
        };
        __m128 pc4, pdx4, pdy4;
        planes(texPlanes(v0), texPlanes(v1), texPlanes(v2), pc4, pdx4, pdy4);
        store(0, pc4, pdx4, pdy4);
        if (smooth) {
            auto cq = [](const RVert* v) { return _mm_loadu_ps(&v->r); };
            planes(cq(v0), cq(v1), cq(v2), pc4, pdx4, pdy4);
            store(4, pc4, pdx4, pdy4);
        }
        if (small) {
            batchSmallRows(vx, vy, minX, maxX, minY, maxY, fp);
            return;
        }
    } else {
        rasterFlush();
    }
#else
    constexpr bool batch = false;
#endif
    using Edge = TriEdge;
    auto mk = [](s64 ax, s64 ay, s64 bx, s64 by) {
        Edge e{ax, ay, bx - ax, by - ay, 0};
        const bool topLeft = (e.dy < 0) || (e.dy == 0 && e.dx > 0);
        e.bias = topLeft ? 0 : -1;
        return e;
    };
    const Edge e[3] = {mk(x0, y0, x1, y1), mk(x1, y1, x2, y2), mk(x2, y2, x0, y0)};
    Plane pz{}, pr{}, pg{}, pb{}, pa{}, pf{}, pu{}, pv{}, pw{};
    SampleFn sampler = nullptr;
    OutFn out = nullptr;
    if (!batch) {
        pz = plane(v0->z, v1->z, v2->z);
        if (smooth) {
            pr = plane(v0->r, v1->r, v2->r);
            pg = plane(v0->g, v1->g, v2->g);
            pb = plane(v0->b, v1->b, v2->b);
            pa = plane(v0->a, v1->a, v2->a);
        }
        if (fog) pf = plane(v0->fog, v1->fog, v2->fog);
        if (tex) {
            if (persp) {
                pu = plane(v0->u * v0->rw, v1->u * v1->rw, v2->u * v2->rw);
                pv = plane(v0->v * v0->rw, v1->v * v1->rw, v2->v * v2->rw);
                pw = plane(v0->rw, v1->rw, v2->rw);
            } else {
                pu = plane(v0->u, v1->u, v2->u);
                pv = plane(v0->v, v1->v, v2->v);
            }
            sampler = pickSampler(c.t.fmt, c.t.swizzle);
        }
        if (!c.outRoutine) c.outRoutine = reinterpret_cast<RasterCtx::Routine>(pickOut(c));
        out = reinterpret_cast<OutFn>(c.outRoutine);
    }
    SpanBuf& sb = g_span;

    // Per edge, the pixel bound of each row as an exact floor division stepped row by row.
    struct Step { s64 q, r, d, sq, sr, c, sc; int kind; };   // kind: 0 horizontal, 1 right bound, -1 left bound
    Step st[3];
    // Small triangles scan their box with 32-bit edge values instead (no divisions).
    s32 ec[3], exs[3], eys[3];
    for (int k = 0; small && k < 3; ++k) {
        const Edge& ed = e[k];
        exs[k] = s32(-16 * ed.dy);
        eys[k] = s32(16 * ed.dx);
        ec[k] = s32(ed.dx * (s64(minY) * 16 + 8 - ed.ay) - ed.dy * (s64(minX) * 16 + 8 - ed.ax) + ed.bias);
    }
#if defined(__SSE2__)
    // The edge values of eight pixels of a row at once; the covered ones form one run.
    __m128i elo[3], ehi[3], e8[3];
    const int boxW = maxX - minX + 1;
    const u64 boxMask = boxW >= 64 ? ~0ull : (1ull << boxW) - 1;
    for (int k = 0; small && k < 3; ++k) {
        const s32 d = exs[k];
        elo[k] = _mm_setr_epi32(0, d, s32(u32(d) * 2), s32(u32(d) * 3));
        ehi[k] = _mm_add_epi32(elo[k], _mm_set1_epi32(s32(u32(d) * 4)));
        e8[k] = _mm_set1_epi32(s32(u32(d) * 8));
    }
    __m128i row0{}, row1{}, row2{}, ys0{}, ys1{}, ys2{};
    if (small) {
        row0 = _mm_set1_epi32(ec[0]); row1 = _mm_set1_epi32(ec[1]); row2 = _mm_set1_epi32(ec[2]);
        ys0 = _mm_set1_epi32(eys[0]); ys1 = _mm_set1_epi32(eys[1]); ys2 = _mm_set1_epi32(eys[2]);
    }
#endif
    for (int k = 0; !small && k < 3; ++k) {
        const Edge& ed = e[k];
        Step& t = st[k];
        const s64 py = s64(minY) * 16 + 8;
        t.c = ed.dx * (py - ed.ay) - ed.dy * (8 - ed.ax) + ed.bias;
        t.sc = 16 * ed.dx;
        if (ed.dy == 0) { t.kind = 0; continue; }
        t.kind = ed.dy > 0 ? 1 : -1;
        t.d = 16 * (ed.dy > 0 ? ed.dy : -ed.dy);
        t.q = floorDivExact(t.c, t.d);
        t.r = t.c - t.q * t.d;
        t.sq = floorDivExact(t.sc, t.d);
        t.sr = t.sc - t.sq * t.d;
    }
    u64 written = 0;
    for (int y = minY; y <= maxY; ++y) {
        s64 xl = minX, xr = maxX;
        if (small) {
#if defined(__SSE2__)
            __m128i b0 = row0, b1 = row1, b2 = row2;
            row0 = _mm_add_epi32(row0, ys0); row1 = _mm_add_epi32(row1, ys1); row2 = _mm_add_epi32(row2, ys2);
            u64 outside = 0;
            for (int x = 0; x < boxW; x += 8) {
                const __m128i lo = _mm_or_si128(_mm_or_si128(_mm_add_epi32(b0, elo[0]), _mm_add_epi32(b1, elo[1])), _mm_add_epi32(b2, elo[2]));
                const __m128i hi = _mm_or_si128(_mm_or_si128(_mm_add_epi32(b0, ehi[0]), _mm_add_epi32(b1, ehi[1])), _mm_add_epi32(b2, ehi[2]));
                const u32 m = u32(_mm_movemask_ps(_mm_castsi128_ps(lo))) | u32(_mm_movemask_ps(_mm_castsi128_ps(hi))) << 4;
                outside |= u64(m) << x;
                b0 = _mm_add_epi32(b0, e8[0]); b1 = _mm_add_epi32(b1, e8[1]); b2 = _mm_add_epi32(b2, e8[2]);
            }
            const u64 covered = ~outside & boxMask;
            if (!covered) continue;
            xl = minX + __builtin_ctzll(covered);
            xr = minX + 63 - __builtin_clzll(covered);
#else
            s32 e0 = ec[0], e1 = ec[1], e2 = ec[2];
            ec[0] += eys[0]; ec[1] += eys[1]; ec[2] += eys[2];
            int x = minX;
            while (x <= maxX && (e0 | e1 | e2) < 0) { ++x; e0 += exs[0]; e1 += exs[1]; e2 += exs[2]; }
            if (x > maxX) continue;
            xl = x;
            while (x <= maxX && (e0 | e1 | e2) >= 0) { ++x; e0 += exs[0]; e1 += exs[1]; e2 += exs[2]; }
            xr = x - 1;
#endif
        } else {
            for (Step& t : st) {
                if (t.kind == 0) {
                    if (t.c < 0) { xl = 1; xr = 0; }
                    t.c += t.sc;
                    continue;
                }
                if (t.kind > 0) xr = std::min(xr, t.q);
                else xl = std::max(xl, -t.q);
                t.q += t.sq;
                t.r += t.sr;
                if (t.r >= t.d) { t.r -= t.d; ++t.q; }
            }
        }
        if (xl > xr) continue;
        const int n = int(xr - xl + 1);
        const float fy = float(y) + 0.5f, fx = float(xl) + 0.5f;
#if defined(__SSE2__)
        if (batch) {
            g_frags.n = emitRow(fp, g_frags.n, int(xl), n, y);
            continue;
        }
#endif
        if (smooth) {
            const float k = 65536.0f;
            s32 r = s32((pr.c + pr.dx * fx + pr.dy * fy) * k), dr = s32(pr.dx * k);
            s32 g = s32((pg.c + pg.dx * fx + pg.dy * fy) * k), dg = s32(pg.dx * k);
            s32 b = s32((pb.c + pb.dx * fx + pb.dy * fy) * k), db = s32(pb.dx * k);
            s32 a = s32((pa.c + pa.dx * fx + pa.dy * fy) * k), da = s32(pa.dx * k);
            for (int i = 0; i < n; ++i) {
                sb.col[i] = packRgba(clamp255(r >> 16), clamp255(g >> 16), clamp255(b >> 16), clamp255(a >> 16));
                r += dr; g += dg; b += db; a += da;
            }
        } else {
            for (int i = 0; i < n; ++i) sb.col[i] = flat;
        }
        if (tex) {
            float uu = pu.c + pu.dx * fx + pu.dy * fy, vv = pv.c + pv.dx * fx + pv.dy * fy;
            if (persp) {
                float ww = pw.c + pw.dx * fx + pw.dy * fy;
                for (int i = 0; i < n; ++i) {
                    const float iw = 1.0f / ww;
                    sb.tu[i] = texCoord(uu * iw * lw, smp.linear);
                    sb.tv[i] = texCoord(vv * iw * lh, smp.linear);
                    uu += pu.dx; vv += pv.dx; ww += pw.dx;
                }
            } else {
                for (int i = 0; i < n; ++i) {
                    sb.tu[i] = texCoord(uu * lw, smp.linear);
                    sb.tv[i] = texCoord(vv * lh, smp.linear);
                    uu += pu.dx; vv += pv.dx;
                }
            }
            sampler(c.t, c.t.lv[smp.level], smp.linear, sb.tu, sb.tv, sb.tex, n);
            texFuncSpan(c.t, sb.col, sb.tex, n);
        }
        if (fog) fogSpan(c, sb.col, pf.c + pf.dx * fx + pf.dy * fy, pf.dx, n);
        float z = pz.c + pz.dx * fx + pz.dy * fy;
        written += u64(out(c, y, int(xl), n, sb.col, z, pz.dx));
    }
    mutableStats().pixels += written;
}

void rasterFlush() {
#if defined(__SSE2__)
    flushFrags();
    g_pending.c = nullptr;
#endif
}

void rasterSprite(const RasterCtx& c, const RVert& v0, const RVert& v1) {
    rasterFlush();
    const float xa = std::min(v0.x, v1.x), xb = std::max(v0.x, v1.x);
    const float ya = std::min(v0.y, v1.y), yb = std::max(v0.y, v1.y);
    // Pixels whose centres lie in [xa, xb) x [ya, yb).
    const int px0 = std::max(c.sx0, int(std::ceil(xa - 0.5f)));
    const int px1 = std::min(c.sx1, int(std::ceil(xb - 0.5f)) - 1);
    const int py0 = std::max(c.sy0, int(std::ceil(ya - 0.5f)));
    const int py1 = std::min(c.sy1, int(std::ceil(yb - 0.5f)) - 1);
    if (px0 > px1 || py0 > py1) return;
    mutableStats().triangles++;
    const float w = v1.x - v0.x, h = v1.y - v0.y;
    // Corners top-right and bottom-left (either first) turn the texture: u runs down and v across.
    const bool turned = (w < 0.0f) != (h < 0.0f) && w != 0.0f && h != 0.0f;
    const float uSpan = turned ? h : w, vSpan = turned ? w : h;
    const float du = uSpan != 0.0f ? (v1.u - v0.u) / uSpan : 0.0f;   // per pixel along y when turned, else x
    const float dv = vSpan != 0.0f ? (v1.v - v0.v) / vSpan : 0.0f;   // per pixel along x when turned, else y
    const u16 zi = depthOf(v1.z);
    const u32 colour = packRgba(clamp255(int(v1.r)), clamp255(int(v1.g)), clamp255(int(v1.b)), clamp255(int(v1.a)));
    Sampler smp;
    SampleFn sampler = nullptr;
    float lw = 1.0f, lh = 1.0f;
    if (c.tex) {
        const float tu = std::fabs(du * float(c.t.lv[0].w)), tv = std::fabs(dv * float(c.t.lv[0].h));
        smp = chooseSampler(c.t, std::max(tu, tv));
        sampler = pickSampler(c.t.fmt, c.t.swizzle);
        lw = float(c.t.lv[smp.level].w);
        lh = float(c.t.lv[smp.level].h);
    }
    if (c.clear && c.fpf == 1) {
        mutableStats().pixels += clearFast(c, px0, px1, py0, py1, colour, zi);
        return;
    }
    if (const SpriteFn fast = turned ? nullptr : pickSprite(c, smp)) {
        const float u0 = (v0.u + (float(px0) + 0.5f - v0.x) * du) * lw;
        const float vv0 = (v0.v + (float(py0) + 0.5f - v0.y) * dv) * lh;
        mutableStats().pixels += fast(c, c.t.lv[smp.level], px0, px1, py0, py1, u0, du * lw, vv0, dv * lh, colour);
        return;
    }
    const OutFn out = pickOut(c);
    SpanBuf& sb = g_span;
    const int n = px1 - px0 + 1;
    // The coordinate that runs across (u, or v when turned) and the one that runs down.
    const float a0 = turned ? v0.v : v0.u, da = turned ? dv : du, la = turned ? lh : lw;
    const float b0 = turned ? v0.u : v0.v, db = turned ? du : dv, lb = turned ? lw : lh;
    s32* across = turned ? sb.tv : sb.tu;
    s32* down = turned ? sb.tu : sb.tv;
    u64 written = 0;
    for (int y = py0; y <= py1; ++y) {
        for (int i = 0; i < n; ++i) sb.col[i] = colour;
        if (c.tex) {
            const s32 t = texCoord((b0 + (float(y) + 0.5f - v0.y) * db) * lb, smp.linear);
            const float s0 = (a0 + (float(px0) + 0.5f - v0.x) * da) * la, ds = da * la;
            for (int i = 0; i < n; ++i) {
                across[i] = texCoord(s0 + ds * float(i), smp.linear);
                down[i] = t;
            }
            sampler(c.t, c.t.lv[smp.level], smp.linear, sb.tu, sb.tv, sb.tex, n);
            texFuncSpan(c.t, sb.col, sb.tex, n);
        }
        if (c.fog) fogSpan(c, sb.col, v1.fog, 0.0f, n);
        written += u64(out(c, y, px0, n, sb.col, float(zi), 0.0f));
    }
    mutableStats().pixels += written;
}

void rasterLine(const RasterCtx& c, const RVert& v0, const RVert& v1) {
    rasterFlush();
    // Placed from the snapped positions, as triangles are.
    const float x0 = float(v0.sx) / 16.0f, y0 = float(v0.sy) / 16.0f;
    const float dx = float(v1.sx) / 16.0f - x0, dy = float(v1.sy) / 16.0f - y0;
    const int steps = int(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    if (steps <= 0) return;
    mutableStats().triangles++;
    u64 written = 0;
    Sampler smp;
    for (int i = 0; i < steps; ++i) {   // the last pixel belongs to the next segment
        const float t = (float(i) + 0.5f) / float(steps);
        const int x = int(std::floor(x0 + dx * t)), y = int(std::floor(y0 + dy * t));
        if (x < c.sx0 || x > c.sx1 || y < c.sy0 || y > c.sy1) continue;
        auto lerp = [&](float a, float b) { return c.smooth ? a + (b - a) * t : b; };
        int cr = clamp255(int(lerp(v0.r, v1.r))), cg = clamp255(int(lerp(v0.g, v1.g)));
        int cb = clamp255(int(lerp(v0.b, v1.b))), ca = clamp255(int(lerp(v0.a, v1.a)));
        if (c.tex) {
            float u = v0.u + (v1.u - v0.u) * t, v = v0.v + (v1.v - v0.v) * t;
            if (c.persp) {
                const float w = v0.rw + (v1.rw - v0.rw) * t;
                u = (v0.u * v0.rw + (v1.u * v1.rw - v0.u * v0.rw) * t) / w;
                v = (v0.v * v0.rw + (v1.v * v1.rw - v0.v * v0.rw) * t) / w;
            }
            applyTexture(c.t, sample(c.t, smp, u, v), cr, cg, cb, ca);
        }
        if (c.fog) applyFog(c, v0.fog + (v1.fog - v0.fog) * t, cr, cg, cb);
        const float z = v0.z + (v1.z - v0.z) * t;
        const int zi = z <= 0.0f ? 0 : (z >= 65535.0f ? 65535 : int(z));
        written += u64(fragment(c, x, y, cr, cg, cb, ca, zi));
    }
    mutableStats().pixels += written;
}

}  // namespace ge
