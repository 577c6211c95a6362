// The AVX2 forms, compiled by target attributes: blended rows sixteen pixels at a time, the batch's
// shading eight fragments at a time from a decoded level, and the rows of a small batched triangle.
#include "console/ge/ge_raster_internal.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(QAL_GE_AVX2)

namespace ge::rast {

// The same blend sixteen pixels at a time.
#define QAL_TERM(v, ia, src) _mm256_add_epi16(_mm256_mulhi_epu16(v, ia), _mm256_load_si256(reinterpret_cast<const __m256i*>(src)))
#define QAL_EXPAND5(v5) \
    _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(v5, 10), _mm256_slli_epi16(_mm256_srli_epi16(v5, 2), 7)), _mm256_set1_epi16(64))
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

namespace {

// The lanes of floor4 and nearest4, eight at a time. Their callers keep t a number inside the 32-bit range, where
// rounding down and then truncating is floor4's truncating and stepping down.
QAL_AVX2 inline __m256i floor8(__m256 t) { return _mm256_cvttps_epi32(_mm256_round_ps(t, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC)); }
QAL_AVX2 inline __m256i nearest8(__m256 t) {
    return floor8(_mm256_min_ps(_mm256_max_ps(t, _mm256_set1_ps(-4.0e6f)), _mm256_set1_ps(4.0e6f)));
}
QAL_AVX2 inline __m256i wrap8(__m256i x, int m, bool clamp) {
    if (!clamp) return _mm256_and_si256(x, _mm256_set1_epi32(m));
    return _mm256_min_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), _mm256_set1_epi32(m));
}
// The constants of fog8 as lanes, for the loops that build them once.
struct FogLanes {
    __m256i rgb, a255, one, k255, fc1;
    QAL_AVX2 explicit FogLanes(u32 fogColour)
        : rgb(_mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1)),
          a255(_mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0)), one(_mm256_set1_epi16(1)),
          k255(_mm256_set1_epi16(255)),
          fc1(_mm256_add_epi16(_mm256_and_si256(_mm256_unpacklo_epi8(_mm256_set1_epi32(s32(fogColour)), _mm256_setzero_si256()), rgb),
                               one)) {}
};
// fog4 on eight fragments: each 128-bit half holds four, as the packs and unpacks pair them.
// Factors of 1 and more leave a colour as it is.
QAL_AVX2 inline __m256i fog8(__m256i o, __m256 f, const FogLanes& c) {
    if (_mm256_movemask_ps(_mm256_cmp_ps(f, _mm256_set1_ps(1.0f), _CMP_GE_OQ)) == 0xFF) return o;
    const __m256 ff = _mm256_max_ps(_mm256_min_ps(f, _mm256_set1_ps(1.0f)), _mm256_setzero_ps());
    const __m256i fi = _mm256_cvttps_epi32(_mm256_mul_ps(ff, _mm256_set1_ps(255.0f)));
    const __m256i f16 = _mm256_unpacklo_epi16(_mm256_packs_epi32(fi, fi), _mm256_packs_epi32(fi, fi));
    const __m256i zero = _mm256_setzero_si256();
    auto mix = [&](__m256i c16, __m256i fl) QAL_AVX2 {
        fl = _mm256_or_si256(_mm256_and_si256(fl, c.rgb), c.a255);
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c.fc1, _mm256_sub_epi16(c.k255, fl)),
                                                  _mm256_mullo_epi16(_mm256_add_epi16(c16, c.one), fl)), 8);
    };
    return _mm256_packus_epi16(mix(_mm256_unpacklo_epi8(o, zero), _mm256_unpacklo_epi32(f16, f16)),
                               mix(_mm256_unpackhi_epi8(o, zero), _mm256_unpackhi_epi32(f16, f16)));
}
QAL_AVX2 inline void store8(void* p, __m256i v) {
    _mm_store_si128(static_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    _mm_store_si128(static_cast<__m128i*>(p) + 1, _mm256_extracti128_si256(v, 1));
}

// A colour's bytes widened to 16 bits, pixels 0, 1, 4, 5 and 2, 3, 6, 7 apart, as modulate8 takes them.
struct WideColour {
    __m256i c01, c23;
    QAL_AVX2 explicit WideColour(__m256i col)
        : c01(_mm256_unpacklo_epi8(col, _mm256_setzero_si256())), c23(_mm256_unpackhi_epi8(col, _mm256_setzero_si256())) {}
};
// Modulate as modulate4: (colour x texel + colour + texel) >> 8 per channel.
QAL_AVX2 inline __m256i modulate8(const WideColour& c, __m256i tex) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c01 = c.c01, t01 = _mm256_unpacklo_epi8(tex, zero);
    const __m256i c23 = c.c23, t23 = _mm256_unpackhi_epi8(tex, zero);
    const __m256i m01 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c01, t01), _mm256_add_epi16(c01, t01)), 8);
    const __m256i m23 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c23, t23), _mm256_add_epi16(c23, t23)), 8);
    return _mm256_packus_epi16(m01, m23);
}
QAL_AVX2 inline __m256i modulate8(__m256i col, __m256i tex) { return modulate8(WideColour(col), tex); }
// The 5551 colour bits of eight 8888 colours (alpha bit clear).
// m31: 31 in every byte.
QAL_AVX2 inline __m256i bits5551(__m256i o, __m256i m31) {
    // each channel's top five bits in its byte, then r + 32 g and b side by side in 16 bits, then r + 32 g + 1024 b
    const __m256i c5 = _mm256_and_si256(_mm256_srli_epi32(o, 3), m31);
    const __m256i rg = _mm256_maddubs_epi16(c5, _mm256_set1_epi32(0x00012001));
    return _mm256_madd_epi16(rg, _mm256_set1_epi32(0x04000001));
}
QAL_AVX2 inline __m256i bits5551(__m256i o) { return bits5551(o, _mm256_set1_epi8(31)); }
// What the bilinear reader needs of a level as ready lanes, set once a triangle or batch: the reader is not
// inlined, and lanes in memory cost it less than building each from a general register on every call.
struct TexLanes {
    __m256i wrapU, wrapV, clampU, clampV, stride, one, bias, wbits, sixteen, interleave;
    __m256 f256, fBottom, fTop;
    const u32* img;
    const u32* below;
    const u8* quads;
    bool cu, cv;
    QAL_AVX2 explicit TexLanes(const BatchTex& bt)
        : wrapU(_mm256_set1_epi32(bt.wm)), wrapV(_mm256_set1_epi32(bt.hm)), clampU(_mm256_set1_epi32(bt.wm + 1)),
          clampV(_mm256_set1_epi32(bt.hm + 1)), stride(_mm256_set1_epi32(s32(bt.stride))), one(_mm256_set1_epi32(1)),
          bias(_mm256_set1_epi32(128)), wbits(_mm256_set1_epi32(kWeightBits)), sixteen(_mm256_set1_epi32(16)),
          // each pair of neighbours' bytes interleaved, in each half
          interleave(_mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14,
                                      11, 15)),
          f256(_mm256_set1_ps(256.0f)), fBottom(_mm256_set1_ps(-2.0e9f)), fTop(_mm256_set1_ps(2.0e9f)),
          img(bt.img), below(bt.img ? bt.img + bt.stride : nullptr), quads(reinterpret_cast<const u8*>(bt.quads)), cu(bt.cu),
          cv(bt.cv) {}
};

// texFixed4's lanes, eight at a time.
QAL_AVX2 inline __m256i texFixed8(__m256 t, const TexLanes& tl) {
    return floor8(_mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(t, tl.f256), tl.fBottom), tl.fTop));
}

// The texels of eight fragments at level coordinates (su, sv), from the decoded level (not a flat one:
// bilinear weights of one colour give that colour, so callers take img[0] for those).
template <bool Linear>
[[gnu::always_inline]] QAL_AVX2 inline __m256i texelsInline8(const BatchTex& bt, const TexLanes& tl, __m256 su, __m256 sv) {
    alignas(16) u32 off[8];
    if constexpr (Linear) {
        // texFixed4's lanes less half a texel
        const __m256i fx = _mm256_sub_epi32(texFixed8(su, tl), tl.bias), fy = _mm256_sub_epi32(texFixed8(sv, tl), tl.bias);
        const __m256i x0 = _mm256_srai_epi32(fx, 8), y0 = _mm256_srai_epi32(fy, 8), zero = _mm256_setzero_si256();
        // as wrap8: clamped to the border texels, or wrapped; then one on for the border
        const __m256i xa = tl.cu ? _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(x0, tl.one), zero), tl.clampU)
                                 : _mm256_add_epi32(_mm256_and_si256(x0, tl.wrapU), tl.one);
        const __m256i ya = tl.cv ? _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(y0, tl.one), zero), tl.clampV)
                                 : _mm256_add_epi32(_mm256_and_si256(y0, tl.wrapV), tl.one);
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(ya, tl.stride), xa);
        const u32* const img = tl.img;
        const u32* const below = tl.below;
        const __m256i ax = _mm256_srli_epi32(_mm256_and_si256(fx, tl.wbits), 4), ay = _mm256_srli_epi32(_mm256_and_si256(fy, tl.wbits), 4);
        __m256i wx = _mm256_or_si256(_mm256_sub_epi32(tl.sixteen, ax), _mm256_slli_epi32(ax, 8));
        wx = _mm256_or_si256(wx, _mm256_slli_epi32(wx, 16));
        const __m256i wy = _mm256_or_si256(ay, _mm256_slli_epi32(ay, 16));
        auto across = [&](__m256i t, __m256i w) QAL_AVX2 { return _mm256_srli_epi16(_mm256_maddubs_epi16(t, w), 4); };
        // then down, as 16 top + f' (bottom - top), which is top (16 - f') + bottom f'
        auto down = [&](__m256i t, __m256i b, __m256i w) QAL_AVX2 {
            return _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(t, 4), _mm256_mullo_epi16(w, _mm256_sub_epi16(b, t))), 4);
        };
        const __m256i wxA = _mm256_unpacklo_epi32(wx, wx), wxB = _mm256_unpackhi_epi32(wx, wx);
        const __m256i wyA = _mm256_unpacklo_epi32(wy, wy), wyB = _mm256_unpackhi_epi32(wy, wy);
        const u32 first = u32(_mm256_cvtsi256_si32(at));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(at, _mm256_set1_epi32(s32(first)))) == -1) {
            // Eight footprints on the same four texels (a level stretched wide): one read of each pair for all
            // lanes; four equal texels give themselves whatever the weights.
            const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(img + first));
            const __m128i bot = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(below + first));
            const __m128i same = _mm_cmpeq_epi32(_mm_unpacklo_epi64(top, top), _mm_unpacklo_epi64(bot, _mm_shuffle_epi32(top, 0)));
            if (_mm_movemask_epi8(same) == 0xFFFF) return _mm256_set1_epi32(_mm_cvtsi128_si32(top));
            const __m256i t = _mm256_shuffle_epi8(_mm256_broadcastq_epi64(top), tl.interleave);
            const __m256i b = _mm256_shuffle_epi8(_mm256_broadcastq_epi64(bot), tl.interleave);
            const __m256i vA = down(across(t, wxA), across(b, wxA), wyA);
            const __m256i vB = down(across(t, wxB), across(b, wxB), wyB);
            return _mm256_packus_epi16(vA, vB);
        }
        if (tl.quads) {
            // each footprint in one read: pixels 0 | 4, 1 | 5, 2 | 6 and 3 | 7 side by side, then their tops and bottoms
            store8(off, _mm256_slli_epi32(at, 4));
            auto two = [&](int a) QAL_AVX2 {
                return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tl.quads + off[a]))),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(tl.quads + off[a + 4])), 1);
            };
            const __m256i q04 = two(0), q15 = two(1), q26 = two(2), q37 = two(3);
            const __m256i vA = down(across(_mm256_unpacklo_epi64(q04, q15), wxA), across(_mm256_unpackhi_epi64(q04, q15), wxA), wyA);
            const __m256i vB = down(across(_mm256_unpacklo_epi64(q26, q37), wxB), across(_mm256_unpackhi_epi64(q26, q37), wxB), wyB);
            return _mm256_packus_epi16(vA, vB);
        }
        store8(off, at);
        // Two neighbour pairs to a 128-bit half, each read in place (low then high eight bytes).
        auto two = [&](const u32* base, int a) QAL_AVX2 {
            const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + off[a]));
            return _mm_castps_si128(_mm_loadh_pi(_mm_castsi128_ps(lo), reinterpret_cast<const __m64*>(base + off[a + 1])));
        };
        // The weights are whole sixteenths, so (a (256 - f) + b f) >> 8 is (a (16 - f') + b f') >> 4 with f' = f / 16:
        // each pair of neighbours, its bytes interleaved, meets its pair (16 - f', f') in one multiply-add per channel.
        // Pixels 0, 1, 4, 5 in one register and 2, 3, 6, 7 in the other, as the unpacked weights lie.
        auto pairs = [&](const u32* base, int a) QAL_AVX2 {
            return _mm256_shuffle_epi8(_mm256_set_m128i(two(base, a + 4), two(base, a)), tl.interleave);
        };
        const __m256i vA = down(across(pairs(img, 0), wxA), across(pairs(below, 0), wxA), wyA);
        const __m256i vB = down(across(pairs(img, 2), wxB), across(pairs(below, 2), wxB), wyB);
        return _mm256_packus_epi16(vA, vB);
    } else {
        const __m256i xs = wrap8(nearest8(su), bt.wm, bt.cu), ys = wrap8(nearest8(sv), bt.hm, bt.cv);
        store8(off, _mm256_add_epi32(_mm256_mullo_epi32(ys, _mm256_set1_epi32(s32(bt.stride))), xs));
        const u32* base = bt.img + bt.stride + 1;
        return _mm256_setr_epi32(s32(base[off[0]]), s32(base[off[1]]), s32(base[off[2]]), s32(base[off[3]]),
                                s32(base[off[4]]), s32(base[off[5]]), s32(base[off[6]]), s32(base[off[7]]));
    }
}
// The same where the compiler chooses: the row road calls it (inlined there it costs more registers than a call).
template <bool Linear>
QAL_AVX2 inline __m256i texels8(const BatchTex& bt, const TexLanes& tl, __m256 su, __m256 sv) {
    return texelsInline8<Linear>(bt, tl, su, sv);
}

}  // namespace

// Fragments [k, end) of the batch, eight at a time (the lanes of a last part group past end are shaded, not
// written; wrap or clamp keeps their texel reads inside the level): what shadeBatch does four at a time, each lane
// the same, the texels from tex(su, sv), then the tests and writes four at a time.
// ws is its own copy, which no pixel store can alias, so its fields stay in registers.
template <int Blend, typename Texels>
[[gnu::always_inline]] QAL_AVX2 inline int shadeBatch8(const WriteState& ws, const BatchTex& bt, const FragBatch& fb, int k, int end,
                                                      Texels tex8) {
    const __m256 lw = _mm256_set1_ps(bt.lw), lh = _mm256_set1_ps(bt.lh), one = _mm256_set1_ps(1.0f);
    FogLanes fogLanes(ws.fogColour);
    asm("" : "+m"(fogLanes));
    int written = 0;
    for (; k < end; k += 8) {
        const __m256 u = _mm256_loadu_ps(fb.u + k), v = _mm256_loadu_ps(fb.v + k);
        const __m256 w = _mm256_loadu_ps(fb.w + k), z = _mm256_loadu_ps(fb.z + k);
        const __m256 iw = _mm256_div_ps(one, w);
        const __m256 su = _mm256_mul_ps(_mm256_mul_ps(u, iw), lw), sv = _mm256_mul_ps(_mm256_mul_ps(v, iw), lh);
        const __m256 zc = _mm256_min_ps(_mm256_max_ps(z, _mm256_setzero_ps()), _mm256_set1_ps(65535.0f));
        alignas(16) s32 zi[8];
        store8(zi, _mm256_cvttps_epi32(zc));
        const __m256i tex = tex8(su, sv);
        __m256i o = modulate8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(fb.col + k)), tex);
        if (ws.fog) o = fog8(o, _mm256_loadu_ps(fb.f + k), fogLanes);
        alignas(16) u32 out[8], rgb[8];
        store8(out, o);
        if constexpr (!Blend) store8(rgb, bits5551(o));
        const int m = end - k;   // the last group may be part of one
        written += writeFrags<Blend>(ws, fb, k, std::min(4, m), out, rgb, zi);
        if (m > 4) written += writeFrags<Blend>(ws, fb, k + 4, std::min(4, m - 4), out + 4, rgb + 4, zi + 4);
    }
    return written;
}

// From a decoded level.
template <bool Linear, int Blend>
QAL_AVX2 __attribute__((noinline)) int shadeDecoded8(WriteState ws, const BatchTex& bt, const FragBatch& fb, int k, int end) {
    const TexLanes tl(bt);
    return shadeBatch8<Blend>(ws, bt, fb, k, end, [&](__m256 su, __m256 sv) QAL_AVX2 {
        return bt.flat ? _mm256_set1_epi32(s32(bt.img[0])) : texelsInline8<Linear>(bt, tl, su, sv);
    });
}
template int shadeDecoded8<false, 0>(WriteState, const BatchTex&, const FragBatch&, int, int);
template int shadeDecoded8<false, 1>(WriteState, const BatchTex&, const FragBatch&, int, int);
template int shadeDecoded8<true, 0>(WriteState, const BatchTex&, const FragBatch&, int, int);
template int shadeDecoded8<true, 1>(WriteState, const BatchTex&, const FragBatch&, int, int);

namespace {

// lerpColour4's lanes, eight at a time.
QAL_AVX2 inline __m256i lerpColour8(__m256i a, __m256i b, __m256i f) {
    const __m256i lo = _mm256_set1_epi32(0x00FF00FF);
    const __m256i f2 = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
    const __m256i g2 = _mm256_sub_epi16(_mm256_set1_epi16(256), f2);
    const __m256i rb = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, lo), g2), _mm256_mullo_epi16(_mm256_and_si256(b, lo), f2));
    const __m256i ga = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(a, 8), lo), g2),
                                        _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(b, 8), lo), f2));
    return _mm256_or_si256(_mm256_srli_epi16(rb, 8), _mm256_and_si256(ga, _mm256_set1_epi32(s32(0xFF00FF00u))));
}

// expand5551's lanes.
QAL_AVX2 inline __m256i expand5551x8(__m256i c) {
    const __m256i m31 = _mm256_set1_epi32(31);
    auto wide = [&](__m256i e) QAL_AVX2 { return _mm256_or_si256(_mm256_slli_epi32(e, 3), _mm256_srli_epi32(e, 2)); };
    const __m256i r = wide(_mm256_and_si256(c, m31)), g = wide(_mm256_and_si256(_mm256_srli_epi32(c, 5), m31));
    const __m256i b = wide(_mm256_and_si256(_mm256_srli_epi32(c, 10), m31));
    const __m256i a = _mm256_and_si256(_mm256_srai_epi32(_mm256_slli_epi32(c, 16), 31), _mm256_set1_epi32(s32(0xFF000000u)));
    return _mm256_or_si256(_mm256_or_si256(r, _mm256_slli_epi32(g, 8)), _mm256_or_si256(_mm256_slli_epi32(b, 16), a));
}

// The 8888 texels at columns x and rows y of the level, already wrapped, as fetchAt reads them: each texel's
// bytes gathered four wide (the caller has checked that three bytes past the level's last lie in memory),
// then through the palette for the indexed formats.
// A texel's byte offset in the level as a row part and a column part, which a 2 x 2 footprint shares.
template <bool Swz>
QAL_AVX2 inline __m256i rowPart8(const LevelView& v, __m256i y) {
    if constexpr (Swz)
        return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(y, 3), _mm256_set1_epi32(s32(8 * v.rowBytes))),
                                _mm256_slli_epi32(_mm256_and_si256(y, _mm256_set1_epi32(7)), 4));
    else return _mm256_mullo_epi32(y, _mm256_set1_epi32(s32(v.rowBytes)));
}
template <u8 Fmt, bool Swz>
QAL_AVX2 inline __m256i colPart8(__m256i x) {
    __m256i bx;
    if constexpr (Fmt == T8888) bx = _mm256_slli_epi32(x, 2);
    else if constexpr (Fmt == TIdx8) bx = x;
    else if constexpr (Fmt == TIdx4) bx = _mm256_srli_epi32(x, 1);
    else bx = _mm256_slli_epi32(x, 1);
    if constexpr (Swz) return _mm256_add_epi32(_mm256_slli_epi32(_mm256_srli_epi32(bx, 4), 7), _mm256_and_si256(bx, _mm256_set1_epi32(15)));
    else return bx;
}

// The 8888 texels at byte offsets off of the level (x their columns, already wrapped), as fetchAt reads them: each
// texel's bytes gathered four wide (the caller has checked that three bytes past the level's last lie in memory),
// then through the palette for the indexed formats.
template <u8 Fmt>
QAL_AVX2 inline __m256i gatherAt8(const LevelView& v, __m256i off, __m256i x) {
    const __m256i raw = _mm256_i32gather_epi32(reinterpret_cast<const int*>(v.data), off, 1);
    if constexpr (Fmt == T8888) return raw;
    else if constexpr (Fmt == T5551) return expand5551x8(raw);
    else {
        __m256i idx = _mm256_and_si256(raw, _mm256_set1_epi32(0xFF));
        if constexpr (Fmt == TIdx4)   // the high nibble for odd columns
            idx = _mm256_and_si256(_mm256_srlv_epi32(idx, _mm256_slli_epi32(_mm256_and_si256(x, _mm256_set1_epi32(1)), 2)), _mm256_set1_epi32(15));
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(v.pal), idx, 4);
    }
}

template <u8 Fmt, bool Swz>
QAL_AVX2 inline __m256i gatherLevel8(const LevelView& v, __m256i x, __m256i y) {
    return gatherAt8<Fmt>(v, _mm256_add_epi32(rowPart8<Swz>(v, y), colPart8<Fmt, Swz>(x)), x);
}

}  // namespace

// From the level itself, as levelTexels4 samples it.
template <u8 Fmt, bool Swz, bool Linear, int Blend>
QAL_AVX2 __attribute__((noinline)) int shadeLevel8(WriteState ws, const BatchTex& bt, const FragBatch& fb, int k, int end) {
    const TexLanes tl(bt);
    const LevelView view = bt.view;
    return shadeBatch8<Blend>(ws, bt, fb, k, end, [&](__m256 su, __m256 sv) QAL_AVX2 {
        if constexpr (Linear) {
            const __m256i fx = _mm256_sub_epi32(texFixed8(su, tl), tl.bias), fy = _mm256_sub_epi32(texFixed8(sv, tl), tl.bias);
            const __m256i x0 = _mm256_srai_epi32(fx, 8), y0 = _mm256_srai_epi32(fy, 8);
            const __m256i xa = wrap8(x0, bt.wm, bt.cu), xb = wrap8(_mm256_add_epi32(x0, tl.one), bt.wm, bt.cu);
            const __m256i ya = wrap8(y0, bt.hm, bt.cv), yb = wrap8(_mm256_add_epi32(y0, tl.one), bt.hm, bt.cv);
            const __m256i ax = _mm256_and_si256(fx, tl.wbits), ay = _mm256_and_si256(fy, tl.wbits);
            const __m256i ra = rowPart8<Swz>(view, ya), rb = rowPart8<Swz>(view, yb);
            const __m256i ca = colPart8<Fmt, Swz>(xa), cb = colPart8<Fmt, Swz>(xb);
            const __m256i top = lerpColour8(gatherAt8<Fmt>(view, _mm256_add_epi32(ra, ca), xa), gatherAt8<Fmt>(view, _mm256_add_epi32(ra, cb), xb), ax);
            const __m256i bot = lerpColour8(gatherAt8<Fmt>(view, _mm256_add_epi32(rb, ca), xa), gatherAt8<Fmt>(view, _mm256_add_epi32(rb, cb), xb), ax);
            return lerpColour8(top, bot, ay);
        } else {
            return gatherLevel8<Fmt, Swz>(view, wrap8(nearest8(su), bt.wm, bt.cu), wrap8(nearest8(sv), bt.hm, bt.cv));
        }
    });
}
#define QAL_GE_LEVEL8(F, S, L) template int shadeLevel8<F, S, L, 0>(WriteState, const BatchTex&, const FragBatch&, int, int); \
    template int shadeLevel8<F, S, L, 1>(WriteState, const BatchTex&, const FragBatch&, int, int)
#define QAL_GE_LEVEL8_ALL(F) QAL_GE_LEVEL8(F, false, false); QAL_GE_LEVEL8(F, false, true); QAL_GE_LEVEL8(F, true, false); \
    QAL_GE_LEVEL8(F, true, true)
QAL_GE_LEVEL8_ALL(T5551);
QAL_GE_LEVEL8_ALL(T8888);
QAL_GE_LEVEL8_ALL(TIdx4);
QAL_GE_LEVEL8_ALL(TIdx8);
#undef QAL_GE_LEVEL8_ALL
#undef QAL_GE_LEVEL8

namespace {

// Up to eight 16-bit values of a run, as 32-bit lanes (lanes past m read 0), and back.
// The first m (below 8) values from a to b, as constant-size moves.
inline void copyShort(u16* __restrict b, const u16* __restrict a, int m) {
    switch (m) {
    case 7: b[6] = a[6]; [[fallthrough]];
    case 6: b[5] = a[5]; [[fallthrough]];
    case 5: b[4] = a[4]; [[fallthrough]];
    case 4: b[3] = a[3]; [[fallthrough]];
    case 3: b[2] = a[2]; [[fallthrough]];
    case 2: b[1] = a[1]; [[fallthrough]];
    default: b[0] = a[0];
    }
}
QAL_AVX2 inline __m256i loadRun(const u16* p, int m) {
    if (m == 8) return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    alignas(16) u16 t[8] = {};
    copyShort(t, p, m);
    return _mm256_cvtepu16_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(t)));
}
QAL_AVX2 inline void storeRun(u16* p, __m256i v, int m) {
    const __m128i lo = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), 0x08));
    if (m == 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), lo);
        return;
    }
    alignas(16) u16 t[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(t), lo);
    copyShort(p, t, m);
}

// A test as the lanes that pass each outcome, eight at a time.
struct PassLanes8 {
    __m256i less, equal, greater;
    QAL_AVX2 explicit PassLanes8(u32 mask)
        : less(_mm256_set1_epi32(-s32(mask & 1))), equal(_mm256_set1_epi32(-s32((mask >> 1) & 1))),
          greater(_mm256_set1_epi32(-s32((mask >> 2) & 1))) {}
    QAL_AVX2 __m256i passing(__m256i a, __m256i b) const {
        return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi32(b, a), less), _mm256_and_si256(_mm256_cmpeq_epi32(a, b), equal)),
                               _mm256_and_si256(_mm256_cmpgt_epi32(a, b), greater));
    }
};

// The constants of finish8, as lanes: a loop over many groups builds them once.
struct BlendLanes {
    __m256i m255, m31, one, k512, top;
    QAL_AVX2 BlendLanes()
        : m255(_mm256_set1_epi32(255)), m31(_mm256_set1_epi32(31)), one(_mm256_set1_epi32(1)), k512(_mm256_set1_epi32(512)),
          top(_mm256_set1_epi32(0x8000)) {}
};

// A 5-bit channel widened to 8 bits as 2 e + 1, and blendTerm from the odd values 2c + 1 and 2f + 1, which sit in the
// lane's low half (the high half 0), so that the multiply-add gives their product whole.
QAL_AVX2 inline __m256i odd5(__m256i v5, const BlendLanes& c) {
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(v5, 4), _mm256_srli_epi32(v5, 1)), c.one);
}
QAL_AVX2 inline __m256i odd8(__m256i v, const BlendLanes& c) { return _mm256_or_si256(_mm256_slli_epi32(v, 1), c.one); }
QAL_AVX2 inline __m256i term(__m256i c2, __m256i f2) { return _mm256_srli_epi32(_mm256_madd_epi16(c2, f2), 10); }

// finish4 on eight pixels of a run: their new 5551 values from the old ones d (blend, dither offsets k).
template <int Blend, bool Dither>
QAL_AVX2 inline __m256i finish8(__m256i d, __m256i src, __m256i k, const BlendLanes& c) {
    const __m256i m255 = c.m255, m31 = c.m31;
    if constexpr (!Blend && !Dither) return _mm256_or_si256(bits5551(src), _mm256_and_si256(d, c.top));
    __m256i r = _mm256_and_si256(src, m255), g = _mm256_and_si256(_mm256_srli_epi32(src, 8), m255);
    __m256i b = _mm256_and_si256(_mm256_srli_epi32(src, 16), m255);
    if constexpr (Blend != 0) {
        const __m256i fa = _mm256_or_si256(_mm256_srli_epi32(src, 23), c.one);   // 2a + 1
        const __m256i fi = _mm256_sub_epi32(c.k512, fa);                          // 2 (255 - a) + 1
        r = _mm256_add_epi32(term(odd8(r, c), fa), term(odd5(_mm256_and_si256(d, m31), c), fi));
        g = _mm256_add_epi32(term(odd8(g, c), fa), term(odd5(_mm256_and_si256(_mm256_srli_epi32(d, 5), m31), c), fi));
        b = _mm256_add_epi32(term(odd8(b, c), fa), term(odd5(_mm256_and_si256(_mm256_srli_epi32(d, 10), m31), c), fi));
    }
    if constexpr (Dither) {
        const __m256i lo = _mm256_setzero_si256();
        r = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(r, k), lo), m255);
        g = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(g, k), lo), m255);
        b = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(b, k), lo), m255);
    }
    __m256i o = _mm256_or_si256(_mm256_srli_epi32(r, 3), _mm256_slli_epi32(_mm256_srli_epi32(g, 3), 5));
    o = _mm256_or_si256(o, _mm256_slli_epi32(_mm256_srli_epi32(b, 3), 10));
    return _mm256_or_si256(o, _mm256_and_si256(d, c.top));
}

// Eight colours with the dither offsets of their pixels added and clamped, as finish8 has them: an offset is added
// to r, g and b as its positive part (up) and taken away as its negative part (down), in saturating bytes.
QAL_AVX2 inline __m256i ditherBytes(__m256i o, __m256i up, __m256i down) { return _mm256_subs_epu8(_mm256_adds_epu8(o, up), down); }

// The rows of a triangle, each shaded and written in place eight pixels at a time, with the values
// emitRow and shadeDecoded8 give them. Depth is tested before texturing: a group whose pixels are all
// hidden is not shaded. A row's pixels are apart, so a group's reads and writes are runs.
// ZTest, ZWrite, Fog and Smooth are 0 or 1 where the common draws fix them, -1 where the draw decides.
template <bool Linear, int Blend, bool Dither, int ZTest, int ZWrite, int Fog, int Smooth>
QAL_AVX2 __attribute__((noinline)) int shadeRows8(const WriteState& ws, const BatchTex& level, const FragPlanes& p, const RowSpan* rows,
                                                  int count) {
    const BatchTex bt = level;   // copies that no pixel store can alias
    const TexLanes tl(bt);
    // each value's step across and, row by row, its start, spread over the lanes: a group reads them as operands
    alignas(32) float dx[9][8], rs[9][8] = {};
    for (int q = 0; q < 8; ++q) _mm256_store_ps(dx[q], _mm256_set1_ps(p.dx[q]));
    _mm256_store_ps(dx[8], _mm256_set1_ps(p.fogDx));
    const u32 flat = p.flat;
    // a test that always passes reads no depth
    const bool ztest = ZTest >= 0 ? ZTest != 0 : ws.ztest && ws.zPass != 7;
    const bool zwrite = ZWrite >= 0 ? ZWrite != 0 : ws.zwrite;
    // a fog factor of 1 and more everywhere (a plane without slope) leaves every colour as it is
    const bool fog = (Fog >= 0 ? Fog != 0 : ws.fog) && !(p.fogDx == 0.0f && p.fogDy == 0.0f && p.fogC >= 1.0f);
    const bool smooth = Smooth >= 0 ? Smooth != 0 : p.smooth;
    const PassLanes8 zLanes(ws.zPass), aLanes(ws.aPass);
    const __m256i atMask = _mm256_set1_epi32(ws.atMask), atRef = _mm256_set1_epi32(ws.atRef);
    const __m256 lw = _mm256_set1_ps(bt.lw), lh = _mm256_set1_ps(bt.lh), one = _mm256_set1_ps(1.0f);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), ones = _mm256_set1_epi32(-1);
    // Constants of every group's write, kept in memory: short of registers, the compiler would otherwise build
    // them through a general register in each group.
    struct {
        __m256i m31, top, rgb;
        BlendLanes blend;
    } wl{_mm256_set1_epi8(31), _mm256_set1_epi32(0x8000), _mm256_set1_epi32(0x00FFFFFF), BlendLanes()};
    asm("" : "+m"(wl));
    FogLanes fogLanes(ws.fogColour);
    WideColour flatWide(_mm256_set1_epi32(s32(flat)));   // an unshaded triangle's colour
    asm("" : "+m"(fogLanes), "+m"(flatWide));
    // One colour and one texel: every pixel's colour before fog is the same.
    const bool sameColour = !smooth && bt.flat;
    // Colours of alpha 255 on texels of alpha 255 modulate to alpha 255 (fog keeps it): no pixel blends, and the
    // alpha test has one answer for all.
    const bool opaque = bt.opaque && (smooth ? p.c[7] == 255.0f && p.dx[7] == 0.0f && p.dy[7] == 0.0f : flat >> 24 == 0xFF);
    const bool atest = ws.atest && !(opaque && passes(ws.aPass, 0xFF & ws.atMask, ws.atRef));
    const __m256i colour0 = sameColour ? modulate8(_mm256_set1_epi32(s32(flat)), _mm256_set1_epi32(s32(bt.img[0]))) : _mm256_setzero_si256();
    // The dither offsets of each matrix row along a row starting at column 0 (lane i at column i & 3), as they are,
    // as r, g, b bytes to add and as r, g, b bytes to take away; a row turns them to its first column.
    alignas(32) s32 kRow[4][8], upRow[4][8], downRow[4][8];
    if constexpr (Dither) {
        const __m256i rgb = _mm256_set1_epi32(0x010101), zero = _mm256_setzero_si256();
        for (int q = 0; q < 4; ++q) {
            const __m256i k = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p.dith + q * 4)));
            _mm256_store_si256(reinterpret_cast<__m256i*>(kRow[q]), k);
            _mm256_store_si256(reinterpret_cast<__m256i*>(upRow[q]), _mm256_mullo_epi32(_mm256_max_epi32(k, zero), rgb));
            _mm256_store_si256(reinterpret_cast<__m256i*>(downRow[q]),
                               _mm256_mullo_epi32(_mm256_max_epi32(_mm256_sub_epi32(zero, k), zero), rgb));
        }
    }
    // Where the last group of a row may read and write eight pixels whole (those past the row written back as read):
    // decided once for the rows' box when it allows it, else row by row.
    const u16* const edramEnd = mem::ptr<u16>(mem::kEdramBase) + (mem::kEdramEnd - mem::kEdramBase) / 2;
    auto wideRun = [&](const u16* f, const u16* z, int len) {
        return f + len <= edramEnd && (!(ztest || zwrite) || z + len <= edramEnd) && (!zwrite || f + len <= z || z + len <= f);
    };
    int yLo = rows[0].y, yHi = yLo, xLo = rows[0].xl, xHi = xLo;
    for (int r = 0; r < count; ++r) {
        yLo = std::min(yLo, rows[r].y), yHi = std::max(yHi, rows[r].y);
        xLo = std::min(xLo, rows[r].xl), xHi = std::max(xHi, rows[r].xl + ((rows[r].n + 7) & ~7));
    }
    const u32 fbw = u32(p.fbw), zbw = u32(p.zbw);
    const bool allWide = wideRun(ws.frame + u32(yLo) * fbw + xLo, ws.depth + u32(yLo) * zbw + xLo,
                                 int(u32(yHi - yLo) * std::max(fbw, zbw)) + (xHi - xLo));
    int written = 0;
    for (int r = 0; r < count; ++r) {
        const int y = rows[r].y, xl = rows[r].xl, n = rows[r].n;
        u16* const frow = ws.frame + u32(y) * fbw;
        u16* const zrow = ws.depth + u32(y) * zbw;
        const bool wide = allWide || wideRun(frow + xl, zrow + xl, (n + 7) & ~7);
        const __m128 fy = _mm_set1_ps(float(y) + 0.5f);
        alignas(16) float row[8];   // c + dy fy of each value, as emitRow has it
        for (int q = 0; q < 8; q += 4) _mm_store_ps(row + q, _mm_add_ps(_mm_load_ps(p.c + q), _mm_mul_ps(_mm_load_ps(p.dy + q), fy)));
        // only the values the groups read
        if (!sameColour && !bt.flat)
            for (int q = 0; q < 3; ++q) _mm256_store_ps(rs[q], _mm256_set1_ps(row[q]));
        if (ztest || zwrite) _mm256_store_ps(rs[3], _mm256_set1_ps(row[3]));
        if (smooth && !sameColour)
            for (int q = 4; q < 8; ++q) _mm256_store_ps(rs[q], _mm256_set1_ps(row[q]));
        if (fog) _mm256_store_ps(rs[8], _mm256_set1_ps(_mm_cvtss_f32(_mm_add_ss(_mm_set_ss(p.fogC), _mm_mul_ss(_mm_set_ss(p.fogDy), fy)))));
        // groups start eight pixels apart, so each lane keeps its dither column along the row
        __m256i k = _mm256_setzero_si256(), kUp = k, kDown = k;
        if constexpr (Dither) {
            const __m256i turn = _mm256_and_si256(_mm256_add_epi32(_mm256_set1_epi32(xl), lane), _mm256_set1_epi32(3));
            k = _mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(kRow[y & 3])), turn);
            kUp = _mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(upRow[y & 3])), turn);
            kDown = _mm256_permutevar8x32_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(downRow[y & 3])), turn);
        }
        // pixel centres x + 0.5 stay whole halves well inside a float's precision, so stepping them by 8 is exact
        __m256 fx = _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(xl), lane)), _mm256_set1_ps(0.5f));
        // One group at x0: its covered lanes and how many pixels its runs read and write.
        // whole: all eight lanes covered, run 8
        auto group = [&](int x0, __m256i live, int run, bool whole) QAL_AVX2 {
            auto at = [&](int q) QAL_AVX2 { return _mm256_add_ps(_mm256_load_ps(rs[q]), _mm256_mul_ps(_mm256_load_ps(dx[q]), fx)); };
            __m256i zi = _mm256_setzero_si256(), dz = zi;
            if (ztest || zwrite) zi = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(at(3), _mm256_setzero_ps()), _mm256_set1_ps(65535.0f)));
            if (ztest) {
                dz = loadRun(zrow + x0, run);
                live = _mm256_and_si256(live, zLanes.passing(zi, dz));
                if (_mm256_testz_si256(live, live)) return;
            } else if (zwrite && !(whole && !atest)) {   // pixels the alpha test drops keep their depth
                dz = loadRun(zrow + x0, run);
            }
            __m256i o;
            if (sameColour) {
                o = colour0;
            } else {
                __m256i tex;
                if (bt.flat) {
                    tex = _mm256_set1_epi32(s32(bt.img[0]));
                } else {
                    const __m256 iw = _mm256_div_ps(one, at(2));
                    tex = texels8<Linear>(bt, tl, _mm256_mul_ps(_mm256_mul_ps(at(0), iw), lw), _mm256_mul_ps(_mm256_mul_ps(at(1), iw), lh));
                }
                if (smooth) {
                    const __m256i rg = _mm256_packs_epi32(_mm256_cvttps_epi32(at(4)), _mm256_cvttps_epi32(at(5)));
                    const __m256i ba = _mm256_packs_epi32(_mm256_cvttps_epi32(at(6)), _mm256_cvttps_epi32(at(7)));
                    const __m256i rb = _mm256_unpacklo_epi16(rg, ba), ga = _mm256_unpackhi_epi16(rg, ba);
                    o = modulate8(_mm256_packus_epi16(_mm256_unpacklo_epi16(rb, ga), _mm256_unpackhi_epi16(rb, ga)), tex);
                } else {
                    o = modulate8(flatWide, tex);
                }
            }
            if (fog) o = fog8(o, at(8), fogLanes);
            if (atest) {
                live = _mm256_and_si256(live, aLanes.passing(_mm256_and_si256(_mm256_srli_epi32(o, 24), atMask), atRef));
                if (_mm256_testz_si256(live, live)) return;
            }
            const __m256i d = loadRun(frow + x0, run);
            __m256i px;
            // alpha 255 blends to the source colour itself
            if (Blend && !opaque && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_or_si256(o, wl.rgb), ones)) != -1)
                px = finish8<Blend, Dither>(d, o, k, wl.blend);
            else
                px = _mm256_or_si256(bits5551(Dither ? ditherBytes(o, kUp, kDown) : o, wl.m31), _mm256_and_si256(d, wl.top));
            if (whole && !ztest && !atest) {   // every lane passes
                storeRun(frow + x0, px, 8);
                if (zwrite) storeRun(zrow + x0, zi, 8);
                written += 8;
                return;
            }
            storeRun(frow + x0, _mm256_blendv_epi8(d, px, live), run);
            if (zwrite) storeRun(zrow + x0, _mm256_blendv_epi8(dz, zi, live), run);
            written += std::popcount(u32(_mm256_movemask_ps(_mm256_castsi256_ps(live))));
        };
        // whole groups, then the last, partly covered or not
        const int full = (n - 1) & ~7;
        for (int i = 0; i < full; i += 8) {
            group(xl + i, ones, 8, true);
            fx = _mm256_add_ps(fx, _mm256_set1_ps(8.0f));
        }
        const int m = n - full;
        group(xl + full, _mm256_cmpgt_epi32(_mm256_set1_epi32(m), lane), wide ? 8 : m, false);
    }
    return written;
}

}  // namespace

// The span road's writes (out5551) eight pixels at a time, from pixel i while eight remain; returns the pixels
// written and leaves i where it stopped. Each lane tests, blends and dithers as the four-lane form does.
template <bool AlphaTest, bool DepthTest, bool ZWrite, int Blend>
QAL_AVX2 int spanWrites8(const RasterCtx& c, u16* __restrict fb, u16* __restrict zb, int x0, int n, const u32* __restrict col, float z0,
                         float dz, const s8* dithRow, int& at) {
    const PassLanes8 aLanes(passMask(c.atFunc)), zLanes(passMask(c.zFunc));
    const __m256i vMask = _mm256_set1_epi32(c.atMask), vRef = _mm256_set1_epi32(u8(c.atRef & c.atMask));
    const __m256 vz0 = _mm256_set1_ps(z0), vdz = _mm256_set1_ps(dz);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const BlendLanes bl;
    // groups start eight pixels apart, so each lane keeps its dither column
    alignas(32) s32 dv[8];
    for (int k = 0; k < 8; ++k) dv[k] = dithRow[(x0 + k) & 3];
    const __m256i k8 = _mm256_load_si256(reinterpret_cast<const __m256i*>(dv));
    const bool dither = c.dither;
    int written = 0, i = at;
    for (; i + 8 <= n; i += 8) {
        const __m256i s8v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(col + i));
        __m256i live = _mm256_set1_epi32(-1), zi = _mm256_setzero_si256(), dz8 = zi;
        if constexpr (AlphaTest) live = aLanes.passing(_mm256_and_si256(_mm256_srli_epi32(s8v, 24), vMask), vRef);
        if constexpr (DepthTest) {
            const __m256 zf = _mm256_add_ps(vz0, _mm256_mul_ps(vdz, _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(i), lane))));
            zi = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(zf, _mm256_setzero_ps()), _mm256_set1_ps(65535.0f)));
            dz8 = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(zb + i)));
            live = _mm256_and_si256(live, zLanes.passing(zi, dz8));
        }
        const u32 mask = u32(_mm256_movemask_ps(_mm256_castsi256_ps(live)));
        if (!mask) continue;
        const __m256i d = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fb + i)));
        const __m256i px = dither ? finish8<Blend, true>(d, s8v, k8, bl) : finish8<Blend, false>(d, s8v, k8, bl);
        if constexpr (ZWrite) storeRun(zb + i, _mm256_blendv_epi8(dz8, zi, live), 8);
        storeRun(fb + i, _mm256_blendv_epi8(d, px, live), 8);
        written += std::popcount(mask);
    }
    at = i;
    return written;
}
#define QAL_GE_SPAN8(AT, ZT, ZW, B) \
    template int spanWrites8<AT, ZT, ZW, B>(const RasterCtx&, u16*, u16*, int, int, const u32*, float, float, const s8*, int&)
#define QAL_GE_SPAN8_BLENDS(AT, ZT, ZW) QAL_GE_SPAN8(AT, ZT, ZW, 0); QAL_GE_SPAN8(AT, ZT, ZW, 1)
QAL_GE_SPAN8_BLENDS(true, false, false);
QAL_GE_SPAN8_BLENDS(true, true, true);
QAL_GE_SPAN8_BLENDS(true, true, false);
QAL_GE_SPAN8_BLENDS(false, false, false);
QAL_GE_SPAN8_BLENDS(false, true, true);
QAL_GE_SPAN8_BLENDS(false, true, false);
#undef QAL_GE_SPAN8_BLENDS
#undef QAL_GE_SPAN8

// The row road for a draw's tests and a triangle's colours: the common cases with their choices made.
RowFn pickRow(bool linear, bool blend, bool dither, const WriteState& ws, bool smooth) {
    const bool ztest = ws.ztest && ws.zPass != 7;
    const int kind = ztest << 3 | ws.zwrite << 2 | ws.fog << 1 | smooth;
    auto pick = [&]<bool L, int B, bool D>() -> RowFn {
        switch (kind) {
        case 0b1110: return shadeRows8<L, B, D, 1, 1, 1, 0>;   // depth-tested, fogged models
        case 0b1111: return shadeRows8<L, B, D, 1, 1, 1, 1>;
        case 0b0110: return shadeRows8<L, B, D, 0, 1, 1, 0>;   // the ground: depth written, not tested
        case 0b0010: return shadeRows8<L, B, D, 0, 0, 1, 0>;
        case 0b0001: return shadeRows8<L, B, D, 0, 0, 0, 1>;   // the sky
        default: return shadeRows8<L, B, D, -1, -1, -1, -1>;
        }
    };
    // The filtered, blended and dithered draws of the match have more common forms: layers laid over what is
    // drawn (depth tested, not written) and the unfogged draws.
    auto pickMatch = [&]() -> RowFn {
        switch (kind) {
        case 0b1000: return shadeRows8<true, 1, true, 1, 0, 0, 0>;
        case 0b1010: return shadeRows8<true, 1, true, 1, 0, 1, 0>;
        case 0b1100: return shadeRows8<true, 1, true, 1, 1, 0, 0>;
        case 0b0100: return shadeRows8<true, 1, true, 0, 1, 0, 0>;
        default: return pick.template operator()<true, 1, true>();
        }
    };
    if (linear) {
        if (blend) return dither ? pickMatch() : pick.template operator()<true, 1, false>();
        return dither ? pick.template operator()<true, 0, true>() : pick.template operator()<true, 0, false>();
    }
    if (blend) return dither ? pick.template operator()<false, 1, true>() : pick.template operator()<false, 1, false>();
    return dither ? pick.template operator()<false, 0, true>() : pick.template operator()<false, 0, false>();
}

namespace {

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
    if (p.fog)
        _mm256_storeu_ps(fr.f + j, _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(p.fogC), _mm256_mul_ps(_mm256_set1_ps(p.fogDy), fy)),
                                                 _mm256_mul_ps(_mm256_set1_ps(p.fogDx), fx)));
    if (p.dither) {
        // the matrix's 16 words as two halves of eight, picked by a lane's place and its half by bit 3, which a
        // shift puts in the sign bit (two lane permutes cost less than a gather)
        const __m256i three = _mm256_set1_epi32(3);
        const __m256i at = _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(y, three), 2), _mm256_and_si256(x, three));
        const __m256i top = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.dith)), at);
        const __m256i bottom = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.dith + 8)), at);
        const __m256 half = _mm256_castsi256_ps(_mm256_slli_epi32(at, 28));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(fr.dv + j),
                            _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(top), _mm256_castsi256_ps(bottom), half)));
    }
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

// A vertex's (u/w, v/w, 1/w, z, r, g, b, a), what the planes interpolate.
QAL_AVX2 inline __m256 planeInputs8(const RVert* v) { return _mm256_set_m128(_mm_loadu_ps(&v->r), texPlanes(v)); }

}  // namespace

// batchSmallRows eight pixels at a time: coverage of a row chunk in one register. In a box up to
// eight wide the covered pixels of all rows are gathered into groups of eight; wider rows go out a
// group at a time.
QAL_AVX2 __attribute__((noinline)) void batchSmallRowsAvx2(const s32* vx, const s32* vy, int minX, int maxX, int minY,
                                                          int maxY, const RVert* const* v, FragPlanes& fp, const RowRoad* road) {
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
    RowSpan spans[64];
    int count = 0;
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
        if (road) {
            spans[count++] = {y, xl, n};
            continue;
        }
        const __m256i yv = _mm256_set1_epi32(y);
        for (int i = 0; i < n; i += 8) put(_mm256_add_epi32(_mm256_set1_epi32(xl + i), lane), yv, std::min(8, n - i));
    }
    fr.n = j;
    if (count) {   // after the fragments before it
        flushFrags();
        mutableStats().pixels += u64(road->fn(road->ws, g_pending.bt, fp, spans, count));
    }
}

}  // namespace ge::rast

#endif
