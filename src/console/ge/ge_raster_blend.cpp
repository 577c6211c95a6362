// The span road's writes under any blend equation and factors (out5551's general blend), eight pixels a group,
// sixteen with AVX2. Every value lives in a 16-bit lane: colours and factors are at most 510, a term at most 509
// and a sum or difference within -509..1018, and the depth is compared with its top bit flipped, so that the signed
// compares order it as unsigned. Each lane gives what blendColour and the scalar writes give, bit for bit.
#include "console/ge/ge_raster_internal.h"

#if defined(__SSE2__)

#include <bit>

namespace ge::rast {

namespace {

// The blend registers, with the fixed colours split into channels.
struct BlendSel {
    // src and dst hold factor codes as factor8 and factor16 switch on them, and op holds the
    // equation code channel8 and channel16 switch on.
    u8 src, dst, op;
    s16 fixA[3], fixB[3];
    explicit BlendSel(const RasterCtx& c) : src(c.bSrc), dst(c.bDst), op(c.bOp) {
        for (int ch = 0; ch < 3; ++ch) {
            // Red comes from the low byte, the same channel order Src8 unpacks, so one index ch
            // serves both. A fixA of 0xFF8040 gives 64, 128, 255.
            fixA[ch] = s16((c.fixA >> (8 * ch)) & 0xFF);
            fixB[ch] = s16((c.fixB >> (8 * ch)) & 0xFF);
        }
    }
};

// A test as the lanes that pass each outcome.
struct Pass16x8 {
    __m128i less, equal, greater;
    // Bit 0 of the mask lets "less" pass, bit 1 "equal" and bit 2 "greater". Negating the bit
    // turns 1 into an all-ones lane, so a mask of 6 passes equal and greater, 0 passes nothing and
    // 7 passes everything.
    explicit Pass16x8(u32 mask)
        : less(_mm_set1_epi16(s16(-s16(mask & 1)))), equal(_mm_set1_epi16(s16(-s16((mask >> 1) & 1)))),
          greater(_mm_set1_epi16(s16(-s16((mask >> 2) & 1)))) {}
    // Exactly one of the three compares holds in a lane, so the result is all ones or all zeros
    // and can serve directly as a write mask. The compares are signed, so callers pass values that
    // already order correctly that way.
    __m128i passing(__m128i a, __m128i b) const {
        return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi16(a, b), less), _mm_and_si128(_mm_cmpeq_epi16(a, b), equal)),
                            _mm_and_si128(_mm_cmpgt_epi16(a, b), greater));
    }
};

// blendFactor: `other` is the colour a colour factor takes (the destination's for the source term, and the reverse).
inline __m128i factor8(u8 f, __m128i other, __m128i sa, __m128i da, s16 fix) {
    // Results are plain integers in 0..510, not yet in the 2f + 1 form. The doubled factors are
    // left above 255 on purpose, since the term has room for them.
    const __m128i k255 = _mm_set1_epi16(255), zero = _mm_setzero_si128();
    switch (f) {
    case 0: return other;
    case 1: return _mm_sub_epi16(k255, other);
    case 2: return sa;
    case 3: return _mm_sub_epi16(k255, sa);
    case 4: return da;
    case 5: return _mm_sub_epi16(k255, da);
    case 6: return _mm_add_epi16(sa, sa);
    // Twice the alpha can exceed 255, and a negative factor would be read as a huge unsigned one
    // by the multiply. With sa = 200 the difference is -145 and the factor becomes 0.
    case 7: return _mm_max_epi16(_mm_sub_epi16(k255, _mm_add_epi16(sa, sa)), zero);
    case 8: return _mm_add_epi16(da, da);
    case 9: return _mm_max_epi16(_mm_sub_epi16(k255, _mm_add_epi16(da, da)), zero);
    // Every code from 10 up takes the fixed colour's channel.
    default: return _mm_set1_epi16(fix);
    }
}

// blendTerm: ((2c + 1) << 6) fits 16 bits, and the high half of its product with 2f + 1 is the product >> 10.
// termOdd8 takes the factor as 2f + 1 already.
inline __m128i termOdd8(__m128i c, __m128i f1) {
    // The largest left operand is 511 * 64 = 32704. The high half drops 16 bits, 6 of which the
    // shift put in, leaving >> 10. With c = 255 and f = 255 that is 511 * 511 = 261121, >> 10 =
    // 255, so full times full stays full; c = 128 and f = 128 give 66049 >> 10 = 64.
    return _mm_mulhi_epu16(_mm_slli_epi16(_mm_or_si128(_mm_add_epi16(c, c), _mm_set1_epi16(1)), 6), f1);
}
inline __m128i term8(__m128i c, __m128i f) { return termOdd8(c, _mm_or_si128(_mm_add_epi16(f, f), _mm_set1_epi16(1))); }

// Which factors read the destination: the source's reads its colour or alpha, the destination's only its alpha.
inline bool srcFactorReadsDst(u8 f) { return f <= 1 || (f >= 4 && f <= 5) || (f >= 8 && f <= 9); }
// Codes 0 and 1 are absent here because for the destination's factor the "other" colour is the
// source's, which is known beforehand.
inline bool dstFactorReadsDst(u8 f) { return (f >= 4 && f <= 5) || (f >= 8 && f <= 9); }

// Eight sources (8888) as channels, one 16-bit lane a pixel; for a flat span whose factors read nothing of the
// destination (settled), also each channel's source term and the destination's factor as the term takes it (2f + 1).
struct Src8 {
    // Each lane holds 0..255, in pixel order.
    __m128i r, g, b, a;
    // Both arrays are unset until settle has run, so only the Known variants, which follow a
    // settle, may read them.
    __m128i st[3], df[3];
    Src8(__m128i s0, __m128i s1) {
        const __m128i m255 = _mm_set1_epi32(255);
        // The mask keeps each value within 0..255, so the signed saturating pack changes nothing.
        // s0 fills lanes 0 to 3 and s1 lanes 4 to 7.
        auto byte = [&](int k) { return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(s0, k), m255), _mm_and_si128(_mm_srli_epi32(s1, k), m255)); };
        r = byte(0); g = byte(8); b = byte(16); a = byte(24);
    }
    void settle(const BlendSel& bs);
};

// One channel blended, clamped, offset by the dither and clamped again.
template <bool Known>
inline __m128i channel8(const BlendSel& bs, int ch, const Src8& s, __m128i sc, __m128i dc, __m128i da, __m128i dv) {
    // sc and dc are the source and destination values of this channel, and dv the dither offsets.
    // Known replaces the two factor lookups and the source's multiply with what Src8::settle
    // stored; the destination's multiply remains, since dc changes with each group.
    const __m128i sa = s.a;
    auto srcTerm = [&] {
        if constexpr (Known) return s.st[ch];
        else return term8(sc, factor8(bs.src, dc, sa, da, bs.fixA[ch]));
    };
    auto dstTerm = [&] {
        if constexpr (Known) return termOdd8(dc, s.df[ch]);
        else return term8(dc, factor8(bs.dst, sc, sa, da, bs.fixB[ch]));
    };
    __m128i v;
    // The terms are lambdas so that the minimum, maximum and difference equations, which ignore
    // the factors, never compute them.
    switch (bs.op) {
    case 0: v = _mm_add_epi16(srcTerm(), dstTerm()); break;
    case 1: v = _mm_sub_epi16(srcTerm(), dstTerm()); break;
    // The reverse subtraction. A negative result is kept in the signed lane and becomes 0 in the
    // clamp below.
    case 2: v = _mm_sub_epi16(dstTerm(), srcTerm()); break;
    case 3: v = _mm_min_epi16(sc, dc); break;
    case 4: v = _mm_max_epi16(sc, dc); break;
    default: {
        const __m128i x = _mm_sub_epi16(sc, dc);
        // SSE2 has no 16-bit absolute value, so the larger of x and -x stands in for it; x is
        // within -255..255, so the negation cannot overflow.
        v = _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
        break;
    }
    }
    const __m128i zero = _mm_setzero_si128(), k255 = _mm_set1_epi16(255);
    // Clamping before the dither matters. A sum of 300 with an offset of -8 gives 255 and then
    // 247, stored as 30 in five bits; adding the offset first would give 292, clamped to 255 and
    // stored as 31.
    v = _mm_min_epi16(_mm_max_epi16(v, zero), k255);
    return _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(v, dv), zero), k255);
}

// Eight pixels: their sources and old 5551 values in, their new 5551 values out.
template <bool Known>
inline __m128i blend8(const BlendSel& bs, const Src8& s, __m128i d, __m128i dv) {
    const __m128i m31 = _mm_set1_epi16(31);
    const __m128i sr = s.r, sg = s.g, sb = s.b;
    auto wide = [&](int k) {
        // Masking after the shift also removes the alpha bit, which would otherwise come along
        // with blue at k = 10.
        const __m128i v5 = _mm_and_si128(_mm_srli_epi16(d, k), m31);
        // The top bits are repeated at the bottom so that the range is filled: 31 becomes 248 | 7
        // = 255, 16 becomes 128 | 4 = 132, and 0 stays 0.
        return _mm_or_si128(_mm_slli_epi16(v5, 3), _mm_srli_epi16(v5, 2));
    };
    // The arithmetic shift spreads bit 15 over the lane, so the destination's alpha is either 0 or
    // 255.
    const __m128i da = _mm_and_si128(_mm_srai_epi16(d, 15), _mm_set1_epi16(255));
    const __m128i r = channel8<Known>(bs, 0, s, sr, wide(0), da, dv);
    const __m128i g = channel8<Known>(bs, 1, s, sg, wide(5), da, dv);
    const __m128i b = channel8<Known>(bs, 2, s, sb, wide(10), da, dv);
    // Each channel drops its low three bits and moves to its field. Red 132, green 64 and blue 255
    // give 16 | 8 << 5 | 31 << 10 = 32016.
    __m128i o = _mm_or_si128(_mm_srli_epi16(r, 3), _mm_slli_epi16(_mm_srli_epi16(g, 3), 5));
    o = _mm_or_si128(o, _mm_slli_epi16(_mm_srli_epi16(b, 3), 10));
    // The destination's top bit is carried over unchanged; the source's alpha takes part in
    // factors but is not stored.
    return _mm_or_si128(o, _mm_and_si128(d, _mm_set1_epi16(s16(0x8000))));
}

// Zeros stand in for the destination's colour and alpha, so the result is right only for factors
// that read neither. blendSpanWrites checks this before it picks a Known variant.
void Src8::settle(const BlendSel& bs) {
    const __m128i none = _mm_setzero_si128(), one = _mm_set1_epi16(1), sc[3] = {r, g, b};
    for (int ch = 0; ch < 3; ++ch) {
        st[ch] = term8(sc[ch], factor8(bs.src, none, a, none, bs.fixA[ch]));
        const __m128i f = factor8(bs.dst, sc[ch], a, none, bs.fixB[ch]);
        // Storing 2f + 1 saves doing it for each group: a factor of 255 is kept as 511, and the
        // largest, 510, as 1021.
        df[ch] = _mm_or_si128(_mm_add_epi16(f, f), one);
    }
}

// Flat: every pixel from at on has the colour of the first and dz is 0, so the source lanes, the alpha test and the
// depth are the first group's throughout; Known: so are the blend's source terms (Src8::settle).
template <bool Flat, bool Known>
int blendGroups8(const RasterCtx& c, u16* __restrict fb, u16* __restrict zb, int x0, int n, const u32* __restrict col, float z0,
                 float dz, const s8* dithRow, int& at) {
    // Works on whole groups from at while eight pixels remain, then leaves at on the first pixel
    // not handled. fb, zb and col are all indexed from the span's start, and the return value
    // counts pixels that passed the tests, not pixels visited.
    const BlendSel bs(c);
    const bool atest = c.alphaTest, ztest = c.depthTest, zwrite = c.zWrite;
    const Pass16x8 aLanes(passMask(c.atFunc)), zLanes(passMask(c.zFunc));
    // Both sides of the alpha test are masked. With a mask of 0xF0, a reference of 0x85 and an
    // alpha of 0x8F both become 0x80 and compare equal.
    const __m128i aMask = _mm_set1_epi16(c.atMask), aRef = _mm_set1_epi16(u8(c.atRef & c.atMask));
    // Flipping the top bit of a 16-bit depth is the same as subtracting 32768 and reading it as
    // signed, so the loaded depths (flip) and the computed ones (half) end up in one form.
    const __m128i flip = _mm_set1_epi16(s16(0x8000)), half = _mm_set1_epi32(32768);
    const __m128 vz0 = _mm_set1_ps(z0), vdz = _mm_set1_ps(dz);
    int i = at, written = 0;
    alignas(16) s16 dv[8];
    for (int k = 0; k < 8; ++k) dv[k] = dithRow[(x0 + i + k) & 3];   // groups start a multiple of four apart
    const __m128i dv8 = _mm_load_si128(reinterpret_cast<const __m128i*>(dv));
    // the source lanes, what passes the alpha test and the depth of the group at i
    auto source = [&](int k, __m128i& s0, __m128i& s1, __m128i& live) {
        s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + k));
        s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + k + 4));
        // Without an alpha test every lane starts live.
        live = _mm_set1_epi16(-1);
        if (atest) {
            // The logical shift leaves only the alpha, 0..255, so no mask is needed before the
            // pack.
            const __m128i a = _mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24));
            live = aLanes.passing(_mm_and_si128(a, aMask), aRef);
        }
    };
    // depthOf per lane, then flipped: z - 32768 packs exactly
    auto depth = [&](int k) {
        auto depth4 = [&](int j) {
            // The depth is multiplied out from the pixel's index in the span, not stepped from
            // group to group, so no rounding error builds up. k counts from the span's start,
            // where the depth is z0, and not from at.
            const __m128 zf = _mm_add_ps(vz0, _mm_mul_ps(vdz, _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(k + j), _mm_setr_epi32(0, 1, 2, 3)))));
            // The clamp comes before the conversion so that the integer fits 16 bits. A depth of
            // 40000.7 truncates to 40000 and becomes 7232, the value 40000 has once flipped;
            // packed without the subtraction it would saturate to 32767.
            return _mm_sub_epi32(_mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(zf, _mm_setzero_ps()), _mm_set1_ps(65535.0f))), half);
        };
        return _mm_packs_epi32(depth4(0), depth4(4));
    };
    // The zeros matter only to the variants that are not Flat, which replace them for each group.
    __m128i fs0 = _mm_setzero_si128(), fs1 = fs0, flive = fs0, fzi = fs0;
    if constexpr (Flat) {
        // This must come before source, which reads eight colours. It is also the way out when the
        // sixteen-pixel groups have left fewer than eight pixels; at stays as it was.
        if (i + 8 > n) return 0;
        source(i, fs0, fs1, flive);
        if (ztest) fzi = depth(i);
    }
    Src8 fsrc(fs0, fs1);
    // settle needs the channels that the constructor has just unpacked.
    if constexpr (Known) fsrc.settle(bs);
    for (; i + 8 <= n; i += 8) {
        __m128i s0 = fs0, s1 = fs1, live = flive, zi = fzi, zold = _mm_setzero_si128();
        if constexpr (!Flat) source(i, s0, s1, live);
        if (ztest) {
            if constexpr (!Flat) zi = depth(i);
            zold = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(zb + i)), flip);
            // A pixel must pass both tests; one that fails alpha changes neither colour nor depth.
            live = _mm_and_si128(live, zLanes.passing(zi, zold));
        }
        // Each lane contributes two equal bits, one a byte, which is why the count below is
        // halved: three live lanes give six set bits and count as 3.
        const u32 mask = u32(_mm_movemask_epi8(live));
        // A group with no live pixel is skipped before its framebuffer values are loaded or
        // blended.
        if (!mask) continue;
        __m128i* p = reinterpret_cast<__m128i*>(fb + i);
        const __m128i d = _mm_loadu_si128(p);
        __m128i px;
        if constexpr (Flat) px = blend8<Known>(bs, fsrc, d, dv8);
        else px = blend8<false>(bs, Src8(s0, s1), d, dv8);
        // All eight pixels are stored, the failing lanes with the value just read, so a whole
        // group has to lie within the span.
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(live, px), _mm_andnot_si128(live, d)));
        // zi and zold are both in flipped form, so the merged result is flipped once more before
        // it is stored.
        if (zwrite)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(zb + i), _mm_xor_si128(_mm_or_si128(_mm_and_si128(live, zi), _mm_andnot_si128(live, zold)), flip));
        written += std::popcount(mask) / 2;
    }
    // Skipped groups count as handled too, so at moves past them.
    at = i;
    return written;
}

#if defined(QAL_GE_AVX2)

// The same sixteen pixels a group.
struct Pass16x16 {
    // The lanes and mask bits mean the same as in Pass16x8. Everything here that works on 256-bit
    // registers carries QAL_AVX2, the lambdas included.
    __m256i less, equal, greater;
    QAL_AVX2 explicit Pass16x16(u32 mask)
        : less(_mm256_set1_epi16(s16(-s16(mask & 1)))), equal(_mm256_set1_epi16(s16(-s16((mask >> 1) & 1)))),
          greater(_mm256_set1_epi16(s16(-s16((mask >> 2) & 1)))) {}
    QAL_AVX2 __m256i passing(__m256i a, __m256i b) const {
        // AVX2 has only "greater" and "equal" compares for integers, so "less" is the greater
        // compare with its operands swapped.
        return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi16(b, a), less), _mm256_and_si256(_mm256_cmpeq_epi16(a, b), equal)),
                               _mm256_and_si256(_mm256_cmpgt_epi16(a, b), greater));
    }
};

// The codes must stay in step with factor8, because one span can be blended partly by sixteens and
// then by eights, and a difference would show as a seam.
QAL_AVX2 inline __m256i factor16(u8 f, __m256i other, __m256i sa, __m256i da, s16 fix) {
    const __m256i k255 = _mm256_set1_epi16(255), zero = _mm256_setzero_si256();
    switch (f) {
    case 0: return other;
    case 1: return _mm256_sub_epi16(k255, other);
    case 2: return sa;
    case 3: return _mm256_sub_epi16(k255, sa);
    case 4: return da;
    case 5: return _mm256_sub_epi16(k255, da);
    case 6: return _mm256_add_epi16(sa, sa);
    case 7: return _mm256_max_epi16(_mm256_sub_epi16(k255, _mm256_add_epi16(sa, sa)), zero);
    case 8: return _mm256_add_epi16(da, da);
    case 9: return _mm256_max_epi16(_mm256_sub_epi16(k255, _mm256_add_epi16(da, da)), zero);
    default: return _mm256_set1_epi16(fix);
    }
}

// The same arithmetic as termOdd8, with f1 again in the 2f + 1 form.
QAL_AVX2 inline __m256i termOdd16(__m256i c, __m256i f1) {
    return _mm256_mulhi_epu16(_mm256_slli_epi16(_mm256_or_si256(_mm256_add_epi16(c, c), _mm256_set1_epi16(1)), 6), f1);
}
QAL_AVX2 inline __m256i term16(__m256i c, __m256i f) { return termOdd16(c, _mm256_or_si256(_mm256_add_epi16(f, f), _mm256_set1_epi16(1))); }

// Two registers of eight 32-bit values as sixteen 16-bit lanes in order (the pack works within halves).
QAL_AVX2 inline __m256i pack16(__m256i lo, __m256i hi) { return _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8); }

// The sixteen-pixel counterpart of Src8, with the same rule: st and df hold nothing until settle
// has run.
struct Src16 {
    __m256i r, g, b, a;
    __m256i st[3], df[3];
    QAL_AVX2 Src16(__m256i s0, __m256i s1) {
        const __m256i m255 = _mm256_set1_epi32(255);
        auto byte = [&](int k) QAL_AVX2 {
            // The raw pack gives pixels 0-3, 8-11, 4-7, 12-15; pack16 swaps the two middle
            // quarters, so that the lanes line up with the framebuffer and depth values loaded in
            // plain order.
            return pack16(_mm256_and_si256(_mm256_srli_epi32(s0, k), m255), _mm256_and_si256(_mm256_srli_epi32(s1, k), m255));
        };
        r = byte(0); g = byte(8); b = byte(16); a = byte(24);
    }
    // Valid under the same condition as Src8::settle: neither factor may read the destination.
    QAL_AVX2 void settle(const BlendSel& bs) {
        const __m256i none = _mm256_setzero_si256(), one = _mm256_set1_epi16(1), sc[3] = {r, g, b};
        for (int ch = 0; ch < 3; ++ch) {
            st[ch] = term16(sc[ch], factor16(bs.src, none, a, none, bs.fixA[ch]));
            const __m256i f = factor16(bs.dst, sc[ch], a, none, bs.fixB[ch]);
            df[ch] = _mm256_or_si256(_mm256_add_epi16(f, f), one);
        }
    }
};

template <bool Known>
QAL_AVX2 inline __m256i channel16(const BlendSel& bs, int ch, const Src16& s, __m256i sc, __m256i dc, __m256i da, __m256i dv) {
    const __m256i sa = s.a;
    auto srcTerm = [&]() QAL_AVX2 {
        if constexpr (Known) return s.st[ch];
        else return term16(sc, factor16(bs.src, dc, sa, da, bs.fixA[ch]));
    };
    auto dstTerm = [&]() QAL_AVX2 {
        if constexpr (Known) return termOdd16(dc, s.df[ch]);
        else return term16(dc, factor16(bs.dst, sc, sa, da, bs.fixB[ch]));
    };
    __m256i v;
    switch (bs.op) {
    case 0: v = _mm256_add_epi16(srcTerm(), dstTerm()); break;
    case 1: v = _mm256_sub_epi16(srcTerm(), dstTerm()); break;
    case 2: v = _mm256_sub_epi16(dstTerm(), srcTerm()); break;
    case 3: v = _mm256_min_epi16(sc, dc); break;
    case 4: v = _mm256_max_epi16(sc, dc); break;
    // AVX2 has the absolute value as one instruction, so the max of x and -x is not needed.
    default: v = _mm256_abs_epi16(_mm256_sub_epi16(sc, dc)); break;
    }
    const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255);
    v = _mm256_min_epi16(_mm256_max_epi16(v, zero), k255);
    return _mm256_min_epi16(_mm256_max_epi16(_mm256_add_epi16(v, dv), zero), k255);
}

template <bool Known>
QAL_AVX2 inline __m256i blend16(const BlendSel& bs, const Src16& s, __m256i d, __m256i dv) {
    const __m256i m31 = _mm256_set1_epi16(31);
    const __m256i sr = s.r, sg = s.g, sb = s.b;
    auto wide = [&](int k) QAL_AVX2 {
        const __m256i v5 = _mm256_and_si256(_mm256_srli_epi16(d, k), m31);
        return _mm256_or_si256(_mm256_slli_epi16(v5, 3), _mm256_srli_epi16(v5, 2));
    };
    const __m256i da = _mm256_and_si256(_mm256_srai_epi16(d, 15), _mm256_set1_epi16(255));
    const __m256i r = channel16<Known>(bs, 0, s, sr, wide(0), da, dv);
    const __m256i g = channel16<Known>(bs, 1, s, sg, wide(5), da, dv);
    const __m256i b = channel16<Known>(bs, 2, s, sb, wide(10), da, dv);
    __m256i o = _mm256_or_si256(_mm256_srli_epi16(r, 3), _mm256_slli_epi16(_mm256_srli_epi16(g, 3), 5));
    o = _mm256_or_si256(o, _mm256_slli_epi16(_mm256_srli_epi16(b, 3), 10));
    return _mm256_or_si256(o, _mm256_and_si256(d, _mm256_set1_epi16(s16(0x8000))));
}

template <bool Flat, bool Known>
QAL_AVX2 int blendGroups16(const RasterCtx& c, u16* __restrict fb, u16* __restrict zb, int x0, int n, const u32* __restrict col,
                           float z0, float dz, const s8* dithRow, int& at) {
    // Runs the steps of blendGroups8 on sixteen pixels at a time and leaves up to fifteen for it,
    // through at.
    const BlendSel bs(c);
    const bool atest = c.alphaTest, ztest = c.depthTest, zwrite = c.zWrite;
    const Pass16x16 aLanes(passMask(c.atFunc)), zLanes(passMask(c.zFunc));
    const __m256i aMask = _mm256_set1_epi16(c.atMask), aRef = _mm256_set1_epi16(u8(c.atRef & c.atMask));
    const __m256i flip = _mm256_set1_epi16(s16(0x8000)), half = _mm256_set1_epi32(32768);
    // The offsets of eight neighbouring pixels, added to the group's index to give each its own
    // depth.
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 vz0 = _mm256_set1_ps(z0), vdz = _mm256_set1_ps(dz);
    int i = at, written = 0;
    alignas(32) s16 dv[16];
    // The four-entry dither row repeats four times here, and as groups advance by sixteen the same
    // offsets fit each of them.
    for (int k = 0; k < 16; ++k) dv[k] = dithRow[(x0 + i + k) & 3];
    const __m256i dv16 = _mm256_load_si256(reinterpret_cast<const __m256i*>(dv));
    auto source = [&](int k, __m256i& s0, __m256i& s1, __m256i& live) QAL_AVX2 {
        s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(col + k));
        s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(col + k + 8));
        live = _mm256_set1_epi16(-1);
        if (atest) live = aLanes.passing(_mm256_and_si256(pack16(_mm256_srli_epi32(s0, 24), _mm256_srli_epi32(s1, 24)), aMask), aRef);
    };
    auto depth = [&](int k) QAL_AVX2 {
        auto depth8 = [&](int j) QAL_AVX2 {
            const __m256 zf = _mm256_add_ps(vz0, _mm256_mul_ps(vdz, _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(k + j), lane))));
            return _mm256_sub_epi32(_mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(zf, _mm256_setzero_ps()), _mm256_set1_ps(65535.0f))), half);
        };
        return pack16(depth8(0), depth8(8));
    };
    __m256i fs0 = _mm256_setzero_si256(), fs1 = fs0, flive = fs0, fzi = fs0;
    if constexpr (Flat) {
        // A flat span of 8 to 15 pixels ends here untouched and goes to blendGroups8 whole.
        if (i + 16 > n) return 0;
        source(i, fs0, fs1, flive);
        if (ztest) fzi = depth(i);
    }
    Src16 fsrc(fs0, fs1);
    if constexpr (Known) fsrc.settle(bs);
    for (; i + 16 <= n; i += 16) {
        __m256i s0 = fs0, s1 = fs1, live = flive, zi = fzi, zold = _mm256_setzero_si256();
        if constexpr (!Flat) source(i, s0, s1, live);
        if (ztest) {
            if constexpr (!Flat) zi = depth(i);
            zold = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(zb + i)), flip);
            live = _mm256_and_si256(live, zLanes.passing(zi, zold));
        }
        const u32 mask = u32(_mm256_movemask_epi8(live));
        if (!mask) continue;
        __m256i* p = reinterpret_cast<__m256i*>(fb + i);
        const __m256i d = _mm256_loadu_si256(p);
        __m256i px;
        if constexpr (Flat) px = blend16<Known>(bs, fsrc, d, dv16);
        else px = blend16<false>(bs, Src16(s0, s1), d, dv16);
        // The byte blend looks at the top bit of each byte, which is enough because live lanes are
        // all ones or all zeros.
        _mm256_storeu_si256(p, _mm256_blendv_epi8(d, px, live));
        if (zwrite) _mm256_storeu_si256(reinterpret_cast<__m256i*>(zb + i), _mm256_xor_si256(_mm256_blendv_epi8(zold, zi, live), flip));
        written += std::popcount(mask) / 2;
    }
    at = i;
    return written;
}

#endif

}  // namespace

namespace {

// Every colour of col[0, n) is col[0] (n > 0).
bool oneColour(const u32* col, int n) {
    // Differences from the first colour are gathered by OR, so a single differing bit anywhere
    // leaves a non-zero result.
    const __m128i first = _mm_set1_epi32(s32(col[0]));
    __m128i diff = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) diff = _mm_or_si128(diff, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(col + i)), first));
    u32 rest = 0;
    // The last one to three colours go one by one; for n below 4 this loop decides alone, as diff
    // is still zero.
    for (; i < n; ++i) rest |= col[i] ^ col[0];
    // All sixteen bytes of the compare must be set, meaning that none of the four columns saw a
    // difference.
    return rest == 0 && _mm_movemask_epi8(_mm_cmpeq_epi32(diff, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace

// Picks the cheapest variant that fits and returns how many pixels were written. On return fewer
// than eight pixels remain in [at, n); they are not drawn here.
int blendSpanWrites(const RasterCtx& c, u16* fb, u16* zb, int x0, int n, const u32* col, float z0, float dz, const s8* dithRow, int& at) {
    // A flat-coloured span at one depth (an untextured sprite) takes its source once, and where the factors read
    // no destination colour, its source terms too.
    const bool flat = dz == 0.0f && n - at >= 8 && oneColour(col + at, n - at);
    // Only equations 0 to 2 use the terms, so for the others there is nothing to settle.
    const bool known = flat && c.bOp <= 2 && !srcFactorReadsDst(c.bSrc) && !dstFactorReadsDst(c.bDst);
    int written = 0;
#if defined(QAL_GE_AVX2)
    // at is passed by reference, so the eight-pixel call below starts where this one stopped. With
    // 30 pixels, one group of sixteen and one of eight are handled and six remain. flat and known
    // still hold for the rest, as they were checked over the whole range.
    if (cpuHasAvx2())
        written += known  ? blendGroups16<true, true>(c, fb, zb, x0, n, col, z0, dz, dithRow, at)
                   : flat ? blendGroups16<true, false>(c, fb, zb, x0, n, col, z0, dz, dithRow, at)
                          : blendGroups16<false, false>(c, fb, zb, x0, n, col, z0, dz, dithRow, at);
#endif
    return written + (known  ? blendGroups8<true, true>(c, fb, zb, x0, n, col, z0, dz, dithRow, at)
                      : flat ? blendGroups8<true, false>(c, fb, zb, x0, n, col, z0, dz, dithRow, at)
                             : blendGroups8<false, false>(c, fb, zb, x0, n, col, z0, dz, dithRow, at));
}

}  // namespace ge::rast

#endif
