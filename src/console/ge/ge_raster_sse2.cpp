// The SSE2 forms: blended rows eight pixels at a time, and the fragment batch of the 3D road (its rows,
// its shading four fragments at a time and its set-up).
#include "console/ge/ge_raster_internal.h"

#include <vector>

#if defined(__SSE2__)

namespace ge::rast {

// dst = src term + blendTerm(dst, 255 - a) on 5551 pixels, eight at a time: the destination term is the high half of
// ((2 dst + 1) << 6) x (2 (255 - a) + 1). The sum needs no clamp: each term is rounded down, and together they are
// at most 511 x 512 / 1024.
void blendRowSse2(u16* row, const BlendSrc& s, int n, const s16* dd) {
    const __m128i m31 = _mm_set1_epi16(31), top = _mm_set1_epi16(s16(0x8000));
    const __m128i dv = dd ? _mm_load_si128(reinterpret_cast<const __m128i*>(dd)) : _mm_setzero_si128();
    const __m128i lo = _mm_setzero_si128(), hi = _mm_set1_epi16(255);
    auto term = [&](__m128i v, __m128i ia, const u16* src) {
        return _mm_add_epi16(_mm_mulhi_epu16(v, ia), _mm_load_si128(reinterpret_cast<const __m128i*>(src)));
    };
    // a 5-bit channel as (2 e + 1) << 6, e its 8-bit expansion
    auto expand = [&](__m128i v5) {
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(v5, 10), _mm_slli_epi16(_mm_srli_epi16(v5, 2), 7)), _mm_set1_epi16(64));
    };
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

BlendRowFn pickBlendRow() {
#if defined(QAL_GE_AVX2)
    if (cpuHasAvx2()) return blendRowAvx2;
#endif
    return blendRowSse2;
}

FragBatch g_frags;

namespace {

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

// floorLimited per lane.
inline __m128i floor4(__m128 t) {
    const __m128i i = _mm_cvttps_epi32(t);
    return _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), t)));
}

// nearestTexel per lane (the operand order takes a NaN to the bottom, as the scalar form does).
inline __m128i nearest4(__m128 t) {
    return floor4(_mm_min_ps(_mm_max_ps(t, _mm_set1_ps(-4.0e6f)), _mm_set1_ps(4.0e6f)));
}

// 24.8 texel coordinates of four fragments: the lanes of texFixed(t).
inline __m128i texFixed4(__m128 t) {
    return floor4(_mm_min_ps(_mm_max_ps(_mm_mul_ps(t, _mm_set1_ps(256.0f)), _mm_set1_ps(-2.0e9f)), _mm_set1_ps(2.0e9f)));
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

// The texels of four fragments from the level itself: for Linear the 2 x 2 footprints of 24.8 coordinates
// (tu, tv), else the texels at columns tu and rows tv, before wrapping.
template <u8 Fmt, bool Swz, bool Linear>
inline __m128i levelTexels4(const LevelView& view, int wm, int hm, bool cu, bool cv, __m128i tu, __m128i tv) {
    if constexpr (Linear) {
        const __m128i fx = _mm_sub_epi32(tu, _mm_set1_epi32(128)), fy = _mm_sub_epi32(tv, _mm_set1_epi32(128));
        const __m128i x0 = _mm_srai_epi32(fx, 8), y0 = _mm_srai_epi32(fy, 8), onei = _mm_set1_epi32(1);
        const __m128i wbits = _mm_set1_epi32(kWeightBits);
        const __m128i xa = wrapV(x0, wm, cu), xb = wrapV(_mm_add_epi32(x0, onei), wm, cu);
        const __m128i ya = wrapV(y0, hm, cv), yb = wrapV(_mm_add_epi32(y0, onei), hm, cv);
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
        alignas(16) u32 t00[4], t10[4], t01[4], t11[4];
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
        return lerpColour4(top, bot, ay);
    } else {
        const __m128i xs = wrapV(tu, wm, cu), ys = wrapV(tv, hm, cv);
        alignas(16) u32 o[4], xv[4], t[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(o), _mm_add_epi32(rowPart4<Swz>(ys, view.rowBytes), colPart4<Fmt, Swz>(xs)));
        if constexpr (Fmt == TIdx4) _mm_store_si128(reinterpret_cast<__m128i*>(xv), xs);
        for (int j = 0; j < 4; ++j) t[j] = fetchAt<Fmt>(view, o[j], Fmt == TIdx4 ? xv[j] : 0u);
        return _mm_load_si128(reinterpret_cast<const __m128i*>(t));
    }
}

}  // namespace

template <u8 Fmt, bool Swz>
int sampleSpan4(const TexCtx& t, const TexLevel& l, bool linear, const s32* tu, const s32* tv, u32* out, int n) {
    const LevelView view{l.data, l.rowBytes, t.pal};
    const int wm = l.w - 1, hm = l.h - 1;
    int i = 0;
    auto at = [](const s32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    auto put = [&](__m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v); };
    if (linear) {
        for (; i + 4 <= n; i += 4) put(levelTexels4<Fmt, Swz, true>(view, wm, hm, t.clampU, t.clampV, at(tu + i), at(tv + i)));
    } else {
        for (; i + 4 <= n; i += 4)
            put(levelTexels4<Fmt, Swz, false>(view, wm, hm, t.clampU, t.clampV, _mm_srai_epi32(at(tu + i), 8), _mm_srai_epi32(at(tv + i), 8)));
    }
    return i;
}
#define QAL_GE_SPAN4(F) template int sampleSpan4<F, false>(const TexCtx&, const TexLevel&, bool, const s32*, const s32*, u32*, int); \
    template int sampleSpan4<F, true>(const TexCtx&, const TexLevel&, bool, const s32*, const s32*, u32*, int)
QAL_GE_SPAN4(T5551);
QAL_GE_SPAN4(T8888);
QAL_GE_SPAN4(TIdx4);
QAL_GE_SPAN4(TIdx8);
#undef QAL_GE_SPAN4

namespace {

// Modulate four fragments: (colour x texel + colour + texel) >> 8 per channel, which is at most 65535.
inline __m128i modulate4(const FragBatch& fb, int k, __m128i tex) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i col = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fb.col + k));
    auto half = [](__m128i a, __m128i b) { return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, b), _mm_add_epi16(a, b)), 8); };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(col, zero), _mm_unpacklo_epi8(tex, zero)),
                            half(_mm_unpackhi_epi8(col, zero), _mm_unpackhi_epi8(tex, zero)));
}

// Fragments [k, n) of the batch.
template <u8 Fmt, bool Swz, bool Linear, int Blend>
int shadeBatch(const RasterCtx& c, const BatchTex& bt, const FragBatch& fb, int k, int n) {
    const LevelView& view = bt.view;
    const __m128 lw = _mm_set1_ps(bt.lw), lh = _mm_set1_ps(bt.lh), one = _mm_set1_ps(1.0f);
    const WriteState ws(c);
    int written = 0;
#if defined(QAL_GE_AVX2)
    // every array has room for a group past the count, so the last fragments go eight wide too
    if (bt.img && n > k && cpuHasAvx2()) {
        written += shadeDecoded8<Linear, Blend>(ws, bt, fb, k, n);
        k = n;
    }
    if constexpr (Fmt != TDxt1)   // block-compressed levels are always decoded
        if (!bt.img && bt.gather && n > k && cpuHasAvx2()) {
            written += shadeLevel8<Fmt, Swz, Linear, Blend>(ws, bt, fb, k, n);
            k = n;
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
        __m128i tex = _mm_setzero_si128();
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
            } else if constexpr (Fmt != TDxt1) {
                tex = levelTexels4<Fmt, Swz, true>(view, bt.wm, bt.hm, bt.cu, bt.cv, tu, tv);
            }
        } else if (bt.img) {
            const __m128i xs = wrapV(nearest4(su), bt.wm, bt.cu), ys = wrapV(nearest4(sv), bt.hm, bt.cv);
            alignas(16) u32 o[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(o), _mm_add_epi32(mulLanes(ys, bt.stride), xs));
            const u32* img = bt.img + bt.stride + 1;
            tex = _mm_setr_epi32(s32(img[o[0]]), s32(img[o[1]]), s32(img[o[2]]), s32(img[o[3]]));
        } else if constexpr (Fmt != TDxt1) {
            tex = levelTexels4<Fmt, Swz, false>(view, bt.wm, bt.hm, bt.cu, bt.cv, nearest4(su), nearest4(sv));
        }
        alignas(16) u32 out[4], rgb[4];
        __m128i o = modulate4(fb, k, tex);
        if (ws.fog) o = fog4(o, fb.f + k, ws.fogColour);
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

}  // namespace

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

namespace {

template <u8 F, bool S>
BatchFn pickBatchFilter(bool linear, int blend) {
    if (linear) return blend ? shadeBatch<F, S, true, 1> : shadeBatch<F, S, true, 0>;
    return blend ? shadeBatch<F, S, false, 1> : shadeBatch<F, S, false, 0>;
}

}  // namespace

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

namespace {

// Levels decoded lately, each with a copy of the bytes and palette it came from: a level whose bytes and
// palette are still the same is not decoded again. A match's levels (every player's kit, the stands, the
// ground) are more than a few dozen, so the store holds many, within a budget of bytes.
struct Decoded {
    const u8* data = nullptr;
    u32 rowBytes = 0;
    int w = 0, h = 0;
    u8 fmt = 0;
    bool swizzle = false, clampU = false, clampV = false, flat = false, opaque = false;
    u64 used = 0;   // when it was last decoded or found
    u32 seen = 0;   // the host epoch in which its bytes were last compared
    u64 palSerial = 0;   // the expanded palette pal was last found equal to (0: none)
    std::vector<u8> bytes;
    std::vector<u32> pal;
    std::vector<u32> img;
    size_t held() const { return bytes.capacity() + pal.capacity() * 4 + img.capacity() * 4; }
};
constexpr int kDecoded = 128;                  // more than the levels of one draw, which must all stay
constexpr size_t kDecodedBudget = 48u << 20;   // bytes the store may hold before its least used go
Decoded g_decoded[kDecoded];
u64 g_decodeClock = 0;
// Where a level was last found or decoded, by its address: most look-ups end at their first guess.
constexpr int kHints = 256;
u8 g_hint[kHints];
inline u8& hintOf(const u8* data) { return g_hint[u32((reinterpret_cast<std::uintptr_t>(data) >> 4) * 0x9E3779B1u) >> 24]; }

// The bytes texel() reads of a level: up to its last texel's last byte, in either layout.
u32 levelSpan(const TexCtx& t, const TexLevel& l) {
    u32 lastByte;
    switch (t.fmt) {
    case T8888: case TIdx32: lastByte = u32(l.w) * 4 - 1; break;
    case TIdx8: lastByte = u32(l.w) - 1; break;
    case TIdx4: lastByte = (u32(l.w) - 1) >> 1; break;
    case TDxt1: return ((u32(l.h - 1) >> 2) * (l.rowBytes / 4) + (u32(l.w - 1) >> 2)) * 8 + 8;   // to its last block's end
    default: lastByte = u32(l.w) * 2 - 1; break;
    }
    return texByteOffset(l, t.swizzle, lastByte, u32(l.h) - 1) + 1;
}

}  // namespace

inline bool inEdram(const u8* p) {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    return a >= mem::kEdramBase && a < mem::kEdramEnd;
}

// The level as decoded before, when its bytes and palette are still the same; else null.
const u32* findDecoded(const RasterCtx& c, int lv, bool* flat, bool* opaque) {
    const TexLevel& l = c.t.lv[lv];
    const bool indexed = c.t.fmt >= TIdx4 && c.t.fmt <= TIdx32;
    const u32 span = levelSpan(c.t, l);
    auto same = [&](Decoded& d) {
        if (d.data != l.data || d.rowBytes != l.rowBytes || d.w != l.w || d.h != l.h || d.fmt != c.t.fmt ||
            d.swizzle != c.t.swizzle || d.clampU != c.t.clampU || d.clampV != c.t.clampV || d.bytes.size() != span)
            return false;
        // bytes outside EDRAM seen already since the processor last ran are still the same
        if ((inEdram(l.data) || d.seen != state().hostEpoch) && std::memcmp(d.bytes.data(), l.data, span) != 0) return false;
        // an expanded palette keeps its serial while its entries stay: one met before needs no second look
        if (indexed && (c.t.palSerial == 0 || d.palSerial != c.t.palSerial)) {
            if (std::memcmp(d.pal.data(), c.t.pal, 256 * sizeof(u32)) != 0) return false;
            d.palSerial = c.t.palSerial;
        }
        d.seen = state().hostEpoch;
        d.used = ++g_decodeClock;
        *flat = d.flat;
        *opaque = d.opaque;
        return true;
    };
    u8& hint = hintOf(l.data);
    if (same(g_decoded[hint])) return g_decoded[hint].img.data();
    for (int k = 0; k < kDecoded; ++k)
        if (k != hint && same(g_decoded[k])) {
            hint = u8(k);
            return g_decoded[k].img.data();
        }
    return nullptr;
}

// Level `lv` as 8888 with a border of one texel on each side, filled as wrap or clamp reads beyond the edge.
const u32* decodeLevel(const RasterCtx& c, int lv, bool* flat, bool* opaque) {
    if (const u32* img = findDecoded(c, lv, flat, opaque)) return img;
    const TexLevel& l = c.t.lv[lv];
    const bool indexed = c.t.fmt >= TIdx4 && c.t.fmt <= TIdx32;
    const bool cached = c.t.fmt <= TDxt1;
    const u32 span = cached ? levelSpan(c.t, l) : 0;
    // A level this draw holds (found in the cache above, so maybe the next in turn) is never the one reused.
    const auto held = [&](const Decoded& e) {
        return !e.img.empty() && std::find(std::begin(c.decoded), std::end(c.decoded), e.img.data()) != std::end(c.decoded);
    };
    Decoded* pick = nullptr;
    size_t total = 0;
    for (Decoded& e : g_decoded) {
        total += e.held();
        if (!held(e) && (!pick || e.used < pick->used)) pick = &e;
    }
    Decoded& d = *pick;   // the draw holds at most eight levels
    // over the budget, the least used levels the draw does not hold give their room back first
    total -= d.held();
    while (total > kDecodedBudget) {
        Decoded* old = nullptr;
        for (Decoded& e : g_decoded)
            if (&e != &d && !e.img.empty() && !held(e) && (!old || e.used < old->used)) old = &e;
        if (!old) break;
        total -= old->held();
        *old = Decoded{};
    }
    hintOf(l.data) = u8(&d - g_decoded);
    d.used = ++g_decodeClock;
    d.seen = state().hostEpoch;
    const u32 w = u32(l.w), h = u32(l.h), stride = w + 2;
    std::vector<u32>& img = d.img;
    const size_t texels = size_t(stride) * (h + 2);
    img.resize(texels + quadWords(l.w, l.h));
    for (u32 py = 0; py < h + 2; ++py) {
        const u32 ty = u32(wrapCoord(int(py) - 1, int(h), c.t.clampV));
        for (u32 px = 0; px < stride; ++px)
            img[py * stride + px] = texel(c.t, l, u32(wrapCoord(int(px) - 1, int(w), c.t.clampU)), ty);
    }
    if (quadsFit(l.w, l.h)) {
        // the bytes of a and b interleaved, a's first: two words
        auto pair = [](u32 a, u32 b, u32* o) {
            o[0] = (a & 0xFF) | (b & 0xFF) << 8 | (a >> 8 & 0xFF) << 16 | (b >> 8 & 0xFF) << 24;
            o[1] = (a >> 16 & 0xFF) | (b >> 16 & 0xFF) << 8 | (a >> 24) << 16 | (b >> 24) << 24;
        };
        u32* q = img.data() + texels;
        for (u32 py = 0; py <= h; ++py)
            for (u32 px = 0; px < stride; ++px, q += 4) {
                const u32* t = img.data() + py * stride + px;
                const bool last = px + 1 == stride;
                pair(t[0], last ? 0 : t[1], q);
                pair(t[stride], last ? 0 : t[stride + 1], q + 2);
            }
    }
    const auto end = img.begin() + std::ptrdiff_t(texels);
    d.flat = *flat = std::all_of(img.begin(), end, [&](u32 t) { return t == img[0]; });
    d.opaque = *opaque = std::all_of(img.begin(), end, [](u32 t) { return t >> 24 == 0xFF; });
    d.data = cached ? l.data : nullptr;
    d.rowBytes = l.rowBytes;
    d.w = l.w, d.h = l.h;
    d.fmt = c.t.fmt;
    d.swizzle = c.t.swizzle, d.clampU = c.t.clampU, d.clampV = c.t.clampV;
    d.bytes.assign(l.data, l.data + span);
    if (indexed) d.pal.assign(c.t.pal, c.t.pal + 256);
    d.palSerial = indexed ? c.t.palSerial : 0;
    return img.data();
}

// The batched road: 5551 target, textured with modulate, perspective, no fog, dither, stencil or masks.
BatchFn pickBatch(const RasterCtx& c, const Sampler& smp) {
    if (c.fpf != 1 || c.clear || c.stencil || c.maskRgb || c.maskA || !c.persp) return nullptr;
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
    // block-compressed levels are decoded whole before any fragment is shaded, so not where the draw writes
    case TDxt1: return texApart(c, smp) ? pickBatchFilter<TDxt1, false>(smp.linear, blend) : nullptr;
    default: return nullptr;
    }
}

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

}  // namespace ge::rast

#endif
