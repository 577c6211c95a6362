// Triangle set-up with a top-left fill rule, the span loop and the per-fragment work.
#include "console/ge/ge_raster.h"
#include "console/ge/ge_raster_internal.h"

#include <cstddef>
#include <cstring>

namespace ge {

using namespace rast;

namespace {
bool g_sse2Only = false;
bool g_plain = false;
}

bool cpuHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    // __builtin_cpu_init first: this may run from a static initialiser, before the library's own
    static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return yes && !g_sse2Only && !g_plain;
#else
    return false;
#endif
}

void limitToSse2(bool on) { g_sse2Only = on; }
void limitToPlain(bool on) { g_plain = on; }
bool plainOnly() { return g_plain; }

namespace {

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
    // the matrix of the last draw's registers, which the next draws mostly share
    static u32 dithRegs[4] = {~0u, ~0u, ~0u, ~0u};
    static s8 dith[16];
    alignas(16) static s32 dithWide[16];
    if (std::memcmp(dithRegs, &s.reg[DITH0], sizeof dithRegs) != 0) {
        std::memcpy(dithRegs, &s.reg[DITH0], sizeof dithRegs);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                const int v = int((s.reg[DITH0 + row] >> (4 * col)) & 0xF);
                dith[row * 4 + col] = s8(v >= 8 ? v - 16 : v);
                dithWide[row * 4 + col] = dith[row * 4 + col];
            }
    }
    std::memcpy(c.dith, dith, sizeof dith);
    std::memcpy(c.dithWide, dithWide, sizeof dithWide);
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

struct SpanBuf {
    u32 col[kMaxSpan];
    u32 tex[kMaxSpan];
    s32 tu[kMaxSpan], tv[kMaxSpan];   // texel coordinates in the chosen level, 24.8 fixed point
    alignas(16) float su[kMaxSpan + 4], sv[kMaxSpan + 4];   // the same before conversion, in texels
};
SpanBuf g_span;

#if defined(__SSE2__)
// True when every texel of the level may be read as four bytes from its first: the three past its last lie in memory.
inline bool levelGathers(const TexCtx& t, const TexLevel& l) {
    u32 last;
    switch (t.fmt) {
    case T5551: last = u32(l.w - 1) * 2; break;
    case T8888: last = u32(l.w - 1) * 4; break;
    case TIdx4: last = u32(l.w - 1) / 2; break;
    case TIdx8: last = u32(l.w - 1); break;
    default: return false;
    }
    return hostAddress(u32(reinterpret_cast<std::uintptr_t>(l.data)), texByteOffset(l, t.swizzle, last, u32(l.h - 1)) + 4) != nullptr;
}

}  // namespace

// The pixels that draws have shaded from a level since it was last decoded, across draws and frames: the
// levels that many small draws share (the stands, the kits) add up too. A level decoded before is looked for
// among the decoded levels at a draw's first triangle on it, and taken from there while its bytes stay.
struct LevelHeat {
    const u8* data = nullptr;
    u32 key = 0;   // size, format, swizzle and clamps
    u32 pixels = 0;
    u32 used = 0;
    bool warm = false;
};

namespace {

// Room for every level of a match, so that a level decoded before is looked for again rather than heated anew.
constexpr int kHeatBits = 10, kHeat = 1 << kHeatBits;
LevelHeat g_heat[kHeat];
u32 g_heatClock = 0;

LevelHeat& heatOf(const TexCtx& t, const TexLevel& l) {
    const u32 key = u32(l.w) | u32(l.h) << 10 | u32(t.fmt) << 20 | u32(t.swizzle) << 25 | u32(t.clampU) << 26 | u32(t.clampV) << 27;
    const u32 at = u32((reinterpret_cast<std::uintptr_t>(l.data) >> 4) * 0x9E3779B1u) >> (32 - kHeatBits);
    LevelHeat* pick = nullptr;
    for (u32 i = 0; i < 4; ++i) {   // four places a level may take
        LevelHeat& e = g_heat[(at + i) % kHeat];
        if (e.data == l.data && e.key == key) {
            e.used = ++g_heatClock;
            return e;
        }
        if (!pick || e.used < pick->used) pick = &e;
    }
    *pick = {l.data, key, 0, ++g_heatClock, false};
    return *pick;
}

// Makes the pending batch that of this draw, routine and level.
__attribute__((noinline)) void newPending(const RasterCtx& c, BatchFn batch, int level, bool one) {
    Pending& pend = g_pending;
    rasterFlush();
    const TexLevel& l = c.t.lv[level];
    pend.c = &c;
    pend.fn = batch;
    pend.level = level;
    pend.one = one;
    pend.bt = {{l.data, l.rowBytes, c.t.pal}, l.w - 1, l.h - 1, c.t.clampU, c.t.clampV, float(l.w), float(l.h), c.decoded[level],
               u32(l.w) + 2, c.decodedFlat[level], c.decodedOpaque[level], false};
    pend.bt.gather = levelGathers(c.t, l);
    pend.bt.quads = quadsOf(pend.bt.img, l.w, l.h);
}

// Once the triangles on a level not yet decoded may have covered about as many pixels as the level has texels (a
// triangle counting at least 16), decoding it once costs less than fetching every texel from its format.
__attribute__((noinline)) void warmPending(const RasterCtx& c, int level, u32 boxPixels) {
    Pending& pend = g_pending;
    LevelHeat*& heat = c.heat[level];
    auto take = [&](const u32* img) {
        pend.bt.img = c.decoded[level] = img;
        pend.bt.quads = quadsOf(img, c.t.lv[level].w, c.t.lv[level].h);
        pend.bt.flat = c.decodedFlat[level];
        pend.bt.opaque = c.decodedOpaque[level];
    };
    // a block-compressed level has no reader of its own on this road
    if (c.t.fmt == TDxt1) return take(decodeLevel(c, level, &c.decodedFlat[level], &c.decodedOpaque[level]));
    if (!heat) {
        heat = &heatOf(c.t, c.t.lv[level]);
        if (heat->warm) {
            if (const u32* img = findDecoded(c, level, &c.decodedFlat[level], &c.decodedOpaque[level])) return take(img);
            heat->warm = false;
        }
    }
    heat->pixels += std::max<u32>(16, boxPixels / 2);
    if (heat->pixels >= u32(pend.bt.stride) * u32(pend.bt.hm + 3)) {
        take(decodeLevel(c, level, &c.decodedFlat[level], &c.decodedOpaque[level]));
        heat->pixels = 0;
        heat->warm = true;
    }
}

// The pending batch for a triangle of this draw, routine and level; the everyday case, a batch already pending
// on a decoded level (or one that samples what it writes), is two tests.
[[gnu::always_inline]] inline void usePending(const RasterCtx& c, BatchFn batch, int level, bool one, u32 boxPixels) {
    const Pending& pend = g_pending;
    if (pend.c != &c || pend.fn != batch || pend.level != level) newPending(c, batch, level, one);
    if (pend.bt.img || one) return;
    warmPending(c, level, boxPixels);
}
#endif

#if defined(QAL_GE_AVX2)
// The rows of a large triangle on the row road, at most one per scissor row.
RowSpan g_spans[1024];

// A small triangle's rows: in a box wider than eight pixels on a decoded level they are shaded in place,
// else batched. The road is set up apart, so that the everyday triangle keeps its registers.
__attribute__((noinline)) void smallRowsInPlace(const RasterCtx& c, bool linear, const s32* vx, const s32* vy, int minX, int maxX,
                                                int minY, int maxY, const RVert* const* v, FragPlanes& fp) {
    const WriteState ws(c);
    const RowRoad road{pickRow(linear, c.blend, c.dither, ws, fp.smooth), ws};
    batchSmallRowsAvx2(vx, vy, minX, maxX, minY, maxY, v, fp, &road);
}
inline void smallRows(const RasterCtx& c, bool linear, bool one, const s32* vx, const s32* vy, int minX, int maxX, int minY, int maxY,
                      const RVert* const* v, FragPlanes& fp) {
    if (maxX - minX + 1 > 8 && !one && g_pending.bt.img) smallRowsInPlace(c, linear, vx, vy, minX, maxX, minY, maxY, v, fp);
    else batchSmallRowsAvx2(vx, vy, minX, maxX, minY, maxY, v, fp, nullptr);
}
#endif

// One level and one filter: the texel density does not matter, so every triangle samples alike.
inline bool fixedSampler(const TexCtx& t) { return t.levels == 1 && (t.minFilter & 1) == (t.magFilter & 1); }

// An unshaded triangle takes the colour of its last vertex, whichever way it winds.
inline u32 flatColour(const RVert& v) {
#if defined(__SSE2__)
    // truncated, then clamped to 0..255 by the saturating packs (a value past the 32-bit range truncates to the
    // lowest, as the scalar conversion does, and so to 0)
    const __m128i t = _mm_cvttps_epi32(_mm_loadu_ps(&v.r)), w = _mm_packs_epi32(t, t);
    return u32(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
#else
    return packRgba(clamp255(int(v.r)), clamp255(int(v.g)), clamp255(int(v.b)), clamp255(int(v.a)));
#endif
}
inline bool sameColours(const RVert* v0, const RVert* v1, const RVert* v2) {
#if defined(__SSE2__)
    // r, g, b and a lie side by side; equal as floats compare (a NaN equals nothing)
    const __m128 a = _mm_loadu_ps(&v0->r);
    return _mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(a, _mm_loadu_ps(&v1->r)), _mm_cmpeq_ps(a, _mm_loadu_ps(&v2->r)))) == 15;
#else
    return v0->r == v1->r && v0->r == v2->r && v0->g == v1->g && v0->g == v2->g && v0->b == v1->b && v0->b == v2->b &&
           v0->a == v1->a && v0->a == v2->a;
#endif
}

// Narrows rows [lo, hi] to those where the triangle (1/16 pixel positions) may hold a pixel centre of
// columns [minX, maxX]: the y extent of its part within the columns' strip, widened by a pixel each way so
// that rounding never loses a row. False when that part is empty.
bool stripRows(const s64* xs, const s64* ys, int minX, int maxX, int& lo, int& hi) {
    const double xa = double(minX) * 16.0 - 8.0, xb = double(maxX) * 16.0 + 24.0;
    double px[5], py[5], qx[5], qy[5];
    int n = 3;
    for (int i = 0; i < 3; ++i) px[i] = double(xs[i]), py[i] = double(ys[i]);
    auto clip = [](const double* ax, const double* ay, int m, double* bx, double* by, double edge, double side) {
        int k = 0;
        for (int i = 0; i < m; ++i) {
            const int j = i + 1 == m ? 0 : i + 1;
            const double da = (ax[i] - edge) * side, db = (ax[j] - edge) * side;
            if (da >= 0) bx[k] = ax[i], by[k++] = ay[i];
            if ((da >= 0) != (db >= 0)) bx[k] = edge, by[k++] = ay[i] + (ay[j] - ay[i]) * (da / (da - db));
        }
        return k;
    };
    n = clip(px, py, n, qx, qy, xa, 1.0);
    n = clip(qx, qy, n, px, py, xb, -1.0);
    if (n == 0) return false;
    double ya = py[0], yb = py[0];
    for (int i = 1; i < n; ++i) ya = std::min(ya, py[i]), yb = std::max(yb, py[i]);
    // rows whose centre y 16 + 8 lies in [ya - 16, yb + 16]
    lo = std::max(lo, int(std::floor((ya - 24.0) / 16.0)));
    hi = std::min(hi, int(std::ceil((yb + 8.0) / 16.0)));
    return lo <= hi;
}

// Edges a->b: E(p) = dx (py - ay) - dy (px - ax) >= 0 inside; top and left edges own their pixels.
struct TriEdge { s64 ax, ay, dx, dy, bias; };

// Per edge, the pixel bound of each row as an exact floor division stepped row by row.
struct Step { s64 q, r, d, sq, sr, c, sc; int kind; };   // kind: 0 horizontal, 1 right bound, -1 left bound

// Narrows [xl, xr] to edge t's side on this row and steps t to the next.
[[gnu::always_inline]] inline void stepEdge(Step& t, s64& xl, s64& xr) {
    if (t.kind == 0) {
        if (t.c < 0) { xl = 1; xr = 0; }
        t.c += t.sc;
        return;
    }
    if (t.kind > 0) xr = std::min(xr, t.q);
    else xl = std::max(xl, -t.q);
    t.q += t.sq;
    t.r += t.sr;
    if (t.r >= t.d) { t.r -= t.d; ++t.q; }
}

#if defined(QAL_GE_AVX2)
// The covered runs of rows [lo, hi] as the row loop of rasterTriangle finds them, with NL left and NR right
// bounds in registers (the order in which an edge narrows a row does not matter).
template <int NL, int NR>
int boundSpans(const Step* ls, const Step* rs, int lo, int hi, s64 minX, s64 maxX, RowSpan* out) {
    Step l[NL], r[NR];
    for (int i = 0; i < NL; ++i) l[i] = ls[i];
    for (int i = 0; i < NR; ++i) r[i] = rs[i];
    auto step = [](Step& t) {
        t.q += t.sq;
        t.r += t.sr;
        if (t.r >= t.d) { t.r -= t.d; ++t.q; }
    };
    RowSpan* o = out;
    for (int y = lo; y <= hi; ++y) {
        s64 xl = minX, xr = maxX;
        for (Step& t : l) xl = std::max(xl, -t.q), step(t);
        for (Step& t : r) xr = std::min(xr, t.q), step(t);
        if (xl <= xr) *o++ = {y, int(xl), int(xr - xl + 1)};
    }
    return int(o - out);
}

// The covered runs of rows [lo, hi] of a large triangle. A horizontal edge holds a whole range of rows
// (its value grows or falls by the same step each row), so it narrows the rows once; the bounds of the
// rows it skips at the top are stepped past them.
__attribute__((noinline)) int largeSpans(const Step* st, int lo, int hi, s64 minX, s64 maxX, RowSpan* out) {
    Step ls[3], rs[3];
    int nl = 0, nr = 0, first = lo;
    for (int k = 0; k < 3; ++k) {
        const Step& t = st[k];
        if (t.kind > 0) rs[nr++] = t;
        else if (t.kind < 0) ls[nl++] = t;
        else if (t.sc > 0) {   // rows from the first where c + sc (y - lo) >= 0
            if (t.c < 0) first = int(std::max<s64>(first, lo + (-t.c + t.sc - 1) / t.sc));
        } else if (t.sc < 0) {   // rows up to the last where it holds
            hi = t.c < 0 ? lo - 1 : int(std::min<s64>(hi, lo + t.c / -t.sc));
        } else if (t.c < 0) {
            return 0;
        }
    }
    if (first > hi) return 0;
    if (first > lo) {
        const s64 k = first - lo;
        for (int i = 0; i < nl + nr; ++i) {
            Step& t = i < nl ? ls[i] : rs[i - nl];
            const s64 rr = t.r + t.sr * k;   // 0 <= r, sr < d
            t.q += t.sq * k + rr / t.d;
            t.r = rr % t.d;
        }
    }
    if (nl == 1 && nr == 1) return boundSpans<1, 1>(ls, rs, first, hi, minX, maxX, out);
    if (nl == 1 && nr == 2) return boundSpans<1, 2>(ls, rs, first, hi, minX, maxX, out);
    if (nl == 2 && nr == 1) return boundSpans<2, 1>(ls, rs, first, hi, minX, maxX, out);
    // not a triangle with area: each edge as the row loop has it
    Step a = st[0], b = st[1], c = st[2];
    int n = 0;
    for (int y = lo; y <= hi; ++y) {
        s64 xl = minX, xr = maxX;
        stepEdge(a, xl, xr);
        stepEdge(b, xl, xr);
        stepEdge(c, xl, xr);
        if (xl <= xr && y >= first) out[n++] = {y, int(xl), int(xr - xl + 1)};
    }
    return n;
}
#endif

}  // namespace

namespace {

// A triangle wound clockwise, with its box of pixels in the scissor.
struct TriBox {
    const RVert* v[3];
    const RVert* last;   // the last vertex as given, whose colour an unshaded triangle takes
    s64 x[3], y[3];
    s64 loX, hiX, loY, hiY;
    int minX, maxX, minY, maxY;
    bool small;
};

// False when the box holds no pixel.
[[gnu::always_inline]] inline bool triBox(const RasterCtx& c, const RVert& a0, const RVert& a1, const RVert& a2, s64 area, TriBox& t) {
    const bool turn = area < 0;
    t.v[0] = &a0;
    t.v[1] = turn ? &a2 : &a1;
    t.v[2] = turn ? &a1 : &a2;
    t.last = &a2;
    for (int k = 0; k < 3; ++k) t.x[k] = t.v[k]->sx, t.y[k] = t.v[k]->sy;
    // Pixels whose centres the box may hold: floor of the 1/16 positions (an arithmetic shift).
    t.loX = std::min(std::min(t.x[0], t.x[1]), t.x[2]), t.hiX = std::max(std::max(t.x[0], t.x[1]), t.x[2]);
    t.loY = std::min(std::min(t.y[0], t.y[1]), t.y[2]), t.hiY = std::max(std::max(t.y[0], t.y[1]), t.y[2]);
    t.minX = std::max(c.sx0, int(t.loX >> 4));
    t.maxX = std::min(c.sx1, int(t.hiX >> 4));
    t.minY = std::max(c.sy0, int(t.loY >> 4));
    t.maxY = std::min(c.sy1, int(t.hiY >> 4));
    // Edge values fit 32 bits, and a row of the box one 64-bit mask, when the whole triangle, not only its
    // part inside the scissor, is small (under 64 pixels across can still span 65 pixel columns).
    t.small = t.hiX - t.loX < 64 * 16 && t.hiY - t.loY < 64 * 16 && (t.hiX >> 4) - (t.loX >> 4) < 64;
    return t.minX <= t.maxX && t.minY <= t.maxY;
}

void rasterAny(const RasterCtx& c, const TriBox& t);

}  // namespace

void rasterFacingTriangle(const RasterCtx& c, const RVert& a0, const RVert& a1, const RVert& a2, s64 area) {
    TriBox t;
    if (!triBox(c, a0, a1, a2, area, t)) return;
#if defined(QAL_GE_AVX2)
    if (t.small && c.fixedBatch) {
        // The everyday batched triangle: what the first triangle of the draw picked holds for this one. It is
        // set up here, apart from the general road, so that its few values stay in registers.
        mutableStats().triangles++;
        const u32 boxPixels = u32(t.maxX - t.minX + 1) * u32(t.maxY - t.minY + 1);
        const int k = c.t.magFilter & 1;
        const bool one = c.fusedOne[k];
        usePending(c, reinterpret_cast<BatchFn>(c.fusedRoutine[k]), 0, one, boxPixels);
        const bool smooth = c.smooth && !sameColours(t.v[0], t.v[1], t.v[2]);
        FragPlanes fp(c, smooth, smooth ? 0 : flatColour(a2), one);
        const s32 vx[3] = {s32(t.x[0]), s32(t.x[1]), s32(t.x[2])}, vy[3] = {s32(t.y[0]), s32(t.y[1]), s32(t.y[2])};
        if (fp.fog) fogPlane(fp, vx, vy, t.v);
        smallRows(c, k, one, vx, vy, t.minX, t.maxX, t.minY, t.maxY, t.v, fp);
        return;
    }
#endif
    rasterAny(c, t);
}

namespace {

__attribute__((noinline)) void rasterAny(const RasterCtx& c, const TriBox& t) {
    const RVert* const v0 = t.v[0];
    const RVert* const v1 = t.v[1];
    const RVert* const v2 = t.v[2];
    const s64 x0 = t.x[0], y0 = t.y[0], x1 = t.x[1], y1 = t.y[1], x2 = t.x[2], y2 = t.y[2];
    const s64 loX = t.loX, hiX = t.hiX;
    const int minX = t.minX, maxX = t.maxX, minY = t.minY, maxY = t.maxY;
    const bool small = t.small;
    const RVert* const* vs = t.v;
    mutableStats().triangles++;
    const u32 boxPixels = u32(maxX - minX + 1) * u32(maxY - minY + 1);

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
    const u32 flat = smooth ? 0 : flatColour(*t.last);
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
#if defined(QAL_GE_AVX2)
    RowFn rowFn = nullptr;
#endif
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
        usePending(c, batch, smp.level, one, boxPixels);
        const s32 vx[3] = {s32(x0), s32(x1), s32(x2)}, vy[3] = {s32(y0), s32(y1), s32(y2)};
        if (fp.fog) fogPlane(fp, vx, vy, vs);
#if defined(QAL_GE_AVX2)
        if (small && cpuHasAvx2()) {
            smallRows(c, smp.linear, one, vx, vy, minX, maxX, minY, maxY, vs, fp);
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
#if defined(QAL_GE_AVX2)
        // A large triangle on a decoded level takes its rows straight to the buffers, after the fragments before it.
        if (g_pending.bt.img && !one && cpuHasAvx2()) {
            flushFrags();
            rowFn = pickRow(smp.linear, c.blend, c.dither, WriteState(c), smooth);
        }
#endif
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
    // A large triangle reaching past the box's sides need not visit the rows where it lies beside the box.
    int rowLo = minY, rowHi = maxY;
    if (!small && (loX < s64(minX) * 16 || hiX >= s64(maxX + 1) * 16)) {
        const s64 vxs[3] = {x0, x1, x2}, vys[3] = {y0, y1, y2};
        if (!stripRows(vxs, vys, minX, maxX, rowLo, rowHi)) return;
    }
    for (int k = 0; !small && k < 3; ++k) {
        const Edge& ed = e[k];
        Step& t = st[k];
        const s64 py = s64(rowLo) * 16 + 8;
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
#if defined(QAL_GE_AVX2)
    if (rowFn) {
        const int spans = largeSpans(st, rowLo, rowHi, minX, maxX, g_spans);
        if (spans) mutableStats().pixels += u64(rowFn(WriteState(c), g_pending.bt, fp, g_spans, spans));
        return;
    }
#endif
    u64 written = 0;
    for (int y = rowLo; y <= rowHi; ++y) {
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
            for (Step& t : st) stepEdge(t, xl, xr);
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
                    sb.su[i] = uu * iw * lw;
                    sb.sv[i] = vv * iw * lh;
                    uu += pu.dx; vv += pv.dx; ww += pw.dx;
                }
            } else {
                for (int i = 0; i < n; ++i) {
                    sb.su[i] = uu * lw;
                    sb.sv[i] = vv * lh;
                    uu += pu.dx; vv += pv.dx;
                }
            }
            // the stepping is serial; the conversions are not, and go apart from it
            texCoordSpan(sb.su, sb.tu, n, smp.linear);
            texCoordSpan(sb.sv, sb.tv, n, smp.linear);
            sampler(c.t, c.t.lv[smp.level], smp.linear, sb.tu, sb.tv, sb.tex, n);
            texFuncSpan(c.t, sb.col, sb.tex, n);
        }
        if (fog) fogSpan(c, sb.col, pf.c + pf.dx * fx + pf.dy * fy, pf.dx, n);
        float z = pz.c + pz.dx * fx + pz.dy * fy;
        written += u64(out(c, y, int(xl), n, sb.col, z, pz.dx));
    }
    mutableStats().pixels += written;
}

}  // namespace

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
