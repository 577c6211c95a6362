// The scalar span forms: sampling, the texture function, fog and the writes of a span, the clear and the
// everyday sprite.
#include "console/ge/ge_raster_internal.h"

namespace ge::rast {

namespace {

// Gives the byte position of byte column bx in row y. The swizzled layout stores blocks of 16
// bytes by 8 rows, 128 bytes each, one block row after another. With rowBytes 64, bx 20 and y 9
// that is 512 for the block row, 128 for the block, 16 for the row within it and 4 for the byte,
// 660 in all.
template <bool Swz>
inline u32 byteOffset(u32 rowBytes, u32 bx, u32 y) {
    if constexpr (!Swz) return y * rowBytes + bx;
    else return (y >> 3) * 8 * rowBytes + (bx >> 4) * 128 + (y & 7) * 16 + (bx & 15);
}

// Reads one texel as a 32-bit colour. x and y must already be wrapped or clamped into the level,
// as there is no range check here. Formats without a branch of their own go to the general
// texel().
template <u8 Fmt, bool Swz>
inline u32 fetch(const TexCtx& t, const TexLevel& l, const LevelView& v, u32 x, u32 y) {
    if constexpr (Fmt == T5650) return expand5650(rdU16(v.data + byteOffset<Swz>(v.rowBytes, x * 2, y)));
    else if constexpr (Fmt == T5551) return expand5551(rdU16(v.data + byteOffset<Swz>(v.rowBytes, x * 2, y)));
    else if constexpr (Fmt == T4444) return expand4444(rdU16(v.data + byteOffset<Swz>(v.rowBytes, x * 2, y)));
    else if constexpr (Fmt == T8888) return rdU32(v.data + byteOffset<Swz>(v.rowBytes, x * 4, y));
    else if constexpr (Fmt == TIdx4) {
        // Two texels share a byte: the even column sits in the low four bits, the odd one in the
        // high four.
        const u8 b = v.data[byteOffset<Swz>(v.rowBytes, x >> 1, y)];
        return v.pal[(x & 1) ? (b >> 4) : (b & 15)];
    }
    else if constexpr (Fmt == TIdx8) return v.pal[v.data[byteOffset<Swz>(v.rowBytes, x, y)]];
    else return texel(t, l, x, y);
}

// The blocks of a DXT1 span's footprints, decoded once each: a 2 x 2 footprint touches at most four blocks, which
// land in four different entries (by the low bits of their block column and row).
struct Dxt1Blocks {
    // A null pointer marks an entry as not yet filled, so bits and colours need no initial value.
    // The cache lives for one sampleSpan call and is keyed by block address alone.
    const u8* at[4] = {nullptr, nullptr, nullptr, nullptr};
    u32 bits[4];
    u32 colours[4][4];
    u32 texel(const TexLevel& l, u32 x, u32 y) {
        const u8* blk = dxt1Block(l, x, y);
        // Bit 2 of x becomes bit 0 of the entry and bit 2 of y becomes bit 1. Texel (7, 4) lands
        // in entry 3, while its left neighbour block would use entry 2, so the blocks of one
        // footprint don't push each other out.
        const u32 e = ((x >> 2) & 1) | ((y >> 1) & 2);
        if (at[e] != blk) {
            at[e] = blk;
            bits[e] = rdU32(blk);
            dxt1Colours(blk, colours[e]);
        }
        return colours[e][dxt1Index(bits[e], x, y)];
    }
};

// Samples n texels at the coordinates tu and tv, which carry 8 fraction bits, into out. The vector
// form may take the front of the span; the scalar loops finish from wherever i stands.
template <u8 Fmt, bool Swz>
void sampleSpan(const TexCtx& t, const TexLevel& l, bool linear, const s32* __restrict tu, const s32* __restrict tv,
                u32* __restrict out, int n) {
    const LevelView v{l.data, l.rowBytes, t.pal};
    // The maxima double as masks when the texture repeats, which needs power-of-two sizes. At
    // width 64, x = -1 becomes 63 when repeating and 0 when clamping.
    const int wm = l.w - 1, hm = l.h - 1;
    const bool cu = t.clampU, cv = t.clampV;
    auto wx = [wm, cu](int x) { return u32(cu ? (x < 0 ? 0 : (x > wm ? wm : x)) : (x & wm)); };
    auto wy = [hm, cv](int y) { return u32(cv ? (y < 0 ? 0 : (y > hm ? hm : y)) : (y & hm)); };
    Dxt1Blocks blocks;
    auto at = [&](u32 x, u32 y) {
        if constexpr (Fmt == TDxt1) return blocks.texel(l, x, y);
        else return fetch<Fmt, Swz>(t, l, v, x, y);
    };
    int i = 0;
#if defined(__SSE2__)
    if constexpr (Fmt == T5551 || Fmt == T8888 || Fmt == TIdx4 || Fmt == TIdx8)
        if (!plainOnly()) i = sampleSpan4<Fmt, Swz>(t, l, linear, tu, tv, out, n);
#endif
    if (!linear) {
        // The arithmetic shift rounds down, so a coordinate just below zero falls in texel -1 and
        // is then wrapped or clamped, not folded into texel 0.
        for (; i < n; ++i) out[i] = at(wx(tu[i] >> 8), wy(tv[i] >> 8));
        return;
    }
    for (; i < n; ++i) {
        // Taking off half a texel measures the weights from texel centres. A tu of 640 (2.5) gives
        // x0 = 2 with weight 0, so texel 2 alone; 576 (2.25) gives 448, so x0 = 1 and a fraction
        // of 192 towards texel 2, before the kWeightBits mask.
        const s32 fx = tu[i] - 128, fy = tv[i] - 128;
        const int x0 = fx >> 8, y0 = fy >> 8;
        const u32 ax = u32(fx & kWeightBits), ay = u32(fy & kWeightBits);
        // Each neighbour is wrapped on its own: past the last column, xb returns to column 0 when
        // repeating and stays on the last one when clamping.
        const u32 xa = wx(x0), xb = wx(x0 + 1), ya = wy(y0), yb = wy(y0 + 1);
        const u32 top = lerpColour(at(xa, ya), at(xb, ya), ax);
        const u32 bot = lerpColour(at(xa, yb), at(xb, yb), ax);
        out[i] = lerpColour(top, bot, ay);
    }
}

}  // namespace

// Turns the run-time format and layout into one compiled loop, so the choice is made once and not
// per texel. Each macro use returns, hence no breaks. Any format not listed is sampled as DXT1,
// for which the scalar code ignores swz.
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

// Combines the texture colours with the span colours and leaves the result in col. The two arrays
// must not overlap, as both are declared __restrict.
void texFuncSpan(const TexCtx& t, u32* __restrict col, const u32* __restrict tex, int n) {
    if (t.func == 0 && t.useAlpha && !t.doubleColour) {   // modulate with alpha, the common case
        int i = 0;
#if defined(__SSE2__)
        if (!plainOnly()) {
            // four colours a time in 16-bit lanes: a x b + a + b is at most 65535
            const __m128i zero = _mm_setzero_si128();
            // The shift must be the logical one, since the sum can use all 16 bits. A factor of
            // 255 changes nothing: 255x + 255 + x is 256x + 255, which shifts down to x.
            auto half = [](__m128i a, __m128i b) { return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, b), _mm_add_epi16(a, b)), 8); };
            for (; i + 4 <= n; i += 4) {
                const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + i));
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tex + i));
                // Low and high halves are widened, multiplied and packed back in the same order,
                // so pixels stay in place. The lanes are at most 255 by now, so the saturating
                // pack alters none of them.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(col + i),
                                 _mm_packus_epi16(half(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(x, zero)),
                                                  half(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(x, zero))));
            }
        }
#endif
        // Takes the last pixels, up to three after the vector loop, or the whole span when that
        // loop did not run.
        for (; i < n; ++i) {
            const u32 c = col[i], x = tex[i];
            col[i] = packRgba(modulate(int(c & 0xFF), int(x & 0xFF)), modulate(int((c >> 8) & 0xFF), int((x >> 8) & 0xFF)),
                              modulate(int((c >> 16) & 0xFF), int((x >> 16) & 0xFF)), modulate(int(c >> 24), int(x >> 24)));
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const u32 c = col[i];
        // The other texture functions go through applyTexture one pixel at a time, which works on
        // the unpacked channels in place.
        int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF), a = int(c >> 24);
        applyTexture(t, tex[i], r, g, b, a);
        col[i] = packRgba(r, g, b, a);
    }
}

// Fog factor f (1 = none) interpolated from f0 by df per pixel, mixed towards the fog colour.
void fogSpan(const RasterCtx& c, u32* col, float f0, float df, int n) {
    const int fr = int(c.fogColour & 0xFF), fg = int((c.fogColour >> 8) & 0xFF), fb = int((c.fogColour >> 16) & 0xFF);
    float ff = f0;
    // The factor is stepped in the loop header so that the continue below still advances it;
    // otherwise the pixels after an unfogged one would use an old factor.
    for (int i = 0; i < n; ++i, ff += df) {
        // Interpolation can overshoot either end, so the factor is held to 0..255 before use. A
        // factor of 0.5 gives 127, as the cast truncates.
        const int f = ff >= 1.0f ? 255 : (ff <= 0.0f ? 0 : int(ff * 255.0f));
        // Without fog the pixel is left as it is. Below, only the three colour channels are mixed
        // and alpha is carried over.
        if (f == 255) continue;
        const u32 v = col[i];
        const int r = mixTerms(fr, int(v & 0xFF), f);
        const int g = mixTerms(fg, int((v >> 8) & 0xFF), f);
        const int b = mixTerms(fb, int((v >> 16) & 0xFF), f);
        col[i] = packRgba(r, g, b, int(v >> 24));
    }
}

namespace {

// The writes for the main case: a 5551 buffer without stencil or write masks.
template <bool AlphaTest, bool DepthTest, bool ZWrite, int Blend>
int out5551(const RasterCtx& c, int y, int x0, int n, const u32* __restrict col, float z0, float dz) {
    u16* __restrict fb = reinterpret_cast<u16*>(c.fb) + u32(y) * u32(c.fbw) + u32(x0);
    // The depth pointer exists only with DepthTest, so ZWrite must not be chosen without it;
    // pickOut keeps to that.
    u16* __restrict zb = DepthTest ? c.zb + u32(y) * u32(c.zbw) + u32(x0) : nullptr;
    s8 dithRow[4] = {0, 0, 0, 0};
    const bool dither = c.dither;
    if (dither) std::memcpy(dithRow, &c.dith[(y & 3) * 4], 4);
    // the tests as outcome masks: no switch per pixel
    const u32 atPass = passMask(c.atFunc), zPass = passMask(c.zFunc);
    // The reference is masked once here and the alpha per pixel, so both sides of the comparison
    // have lost the same bits.
    const u8 atMask = c.atMask, atRef = u8(c.atRef & c.atMask);
    int written = 0;
    int i = 0;
#if defined(__SSE2__)
    // The helpers get i as the shared cursor: it must stand past the pixels they dealt with,
    // because the next loop resumes there. written counts only pixels that were stored, so the two
    // can differ.
    if (Blend == 2 && !plainOnly()) written += blendSpanWrites(c, fb, zb, x0, n, col, z0, dz, dithRow, i);
    if (Blend != 2 && !plainOnly()) {
#if defined(QAL_GE_AVX2)
        if (cpuHasAvx2()) written += spanWrites8<AlphaTest, DepthTest, ZWrite, Blend>(c, fb, zb, x0, n, col, z0, dz, dithRow, i);
#endif
        // Four pixels at a time: tests side by side, blended and dithered together, stored where they pass.
        const PassLanes4 aLanes(atPass), zLanes(zPass);
        const __m128i vMask = _mm_set1_epi32(atMask), vRef = _mm_set1_epi32(atRef);
        const __m128 vz0 = _mm_set1_ps(z0), vdz = _mm_set1_ps(dz);
        alignas(16) u32 src[4], px[4];
        alignas(16) s32 zi[4], dv[4];
        // The four offsets are fixed for the whole loop, which holds only while i is a multiple of
        // four. With x0 = 6 they are entries 2, 3, 0 and 1 of the row.
        for (int k = 0; k < 4; ++k) dv[k] = dithRow[(x0 + k) & 3];   // groups start four pixels apart
        for (; i + 4 <= n; i += 4) {
            const __m128i s4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + i));
            // Bit k of live stands for pixel i + k. Each enabled test clears the bits of the
            // pixels that fail it.
            u32 live = 15;
            if constexpr (AlphaTest) live &= aLanes.passing(_mm_and_si128(_mm_srli_epi32(s4, 24), vMask), vRef);
            if constexpr (DepthTest) {
                // depthOf per lane: z0 + dz i, within 0..65535, truncated
                const __m128 zf = _mm_add_ps(vz0, _mm_mul_ps(vdz, _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(i), _mm_setr_epi32(0, 1, 2, 3)))));
                // The clamp has to come before the conversion, which gives a negative value for
                // floats too large for an int. Depth is computed from i afresh, as in the scalar
                // loop, so no error builds up along the span.
                const __m128i z4 = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(zf, _mm_setzero_ps()), _mm_set1_ps(65535.0f)));
                _mm_store_si128(reinterpret_cast<__m128i*>(zi), z4);
                live &= zLanes.passing(z4, _mm_setr_epi32(zb[i], zb[i + 1], zb[i + 2], zb[i + 3]));
            }
            // With no pixel left, neither colour nor depth is touched, and the read and blend of
            // the old pixels are skipped.
            if (!live) continue;
            _mm_store_si128(reinterpret_cast<__m128i*>(src), s4);
            // the four pixels are a run: read, and where all pass written, as one
            finishOld4<Blend>(_mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(fb + i)), _mm_setzero_si128()), src,
                              dither ? dv : nullptr, px);
            // The pack saturates at 32767, so a pixel such as 0xFC00 would come out as 0x7FFF.
            // Sign-extended it is -1024, which fits and keeps its bits.
            if (live == 15) {
                // the low halves of the lanes, sign-extended so that the signed pack keeps them whole
                auto low16 = [](__m128i v) { v = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); return _mm_packs_epi32(v, v); };
                if constexpr (ZWrite)
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(zb + i), low16(_mm_load_si128(reinterpret_cast<const __m128i*>(zi))));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(fb + i), low16(_mm_load_si128(reinterpret_cast<const __m128i*>(px))));
                written += 4;
                continue;
            }
            // In a mixed group only the passing pixels are stored, one at a time, leaving the
            // depth and colour of the others alone.
            for (int k = 0; k < 4; ++k) {
                if (!((live >> k) & 1)) continue;
                if constexpr (ZWrite) zb[i + k] = u16(zi[k]);
                fb[i + k] = u16(px[k]);
                ++written;
            }
        }
    }
#endif
    // Finishes the span after the vector loops, or does all of it when they are off, so its
    // results must agree with theirs pixel for pixel.
    for (; i < n; ++i) {
        const u32 s = col[i];
        const int a = int(s >> 24);
        // The alpha test comes first, so a pixel that fails it does not write its depth either.
        if constexpr (AlphaTest)
            if (!passes(atPass, a & atMask, atRef)) continue;
        if constexpr (DepthTest) {
            const u16 zi = depthOf(z0 + dz * float(i));
            if (!passes(zPass, zi, zb[i])) continue;
            if constexpr (ZWrite) zb[i] = zi;
        }
        const u32 d = fb[i];
        int r = int(s & 0xFF), g = int((s >> 8) & 0xFF), b = int((s >> 16) & 0xFF);
        // Mode 1 is the usual source alpha and inverse alpha mix, written out here; mode 2 leaves
        // factors and operation to blendColour. In mode 0 the source colour stands as it is.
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
        // Keeps the top five bits of each channel, red lowest, and the destination's own top bit.
        // Red 255, green 128 and blue 8 pack to 31 + 512 + 1024 = 0x61F.
        fb[i] = u16((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10 | (d & 0x8000));
        ++written;
    }
    return written;
}

// The fallback for every state out5551 does not cover. fragment handles each pixel, and its return
// values are summed as the written count.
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

}  // namespace

OutFn pickOut(const RasterCtx& c) {
    // out5551 knows only the 5551 layout and preserves the top bit, so clear mode, stencil, write
    // masks and other formats must be turned away here.
    if (c.fpf != 1 || c.clear || c.stencil || c.maskRgb || c.maskA) return outGeneric;
    // Sorts blending into off (0), the common alpha mix (1) and everything else (2). pickSprite
    // tests for the same three register values, so the two should change together.
    const int blend = !c.blend ? 0 : (c.bSrc == 2 && c.bDst == 3 && c.bOp == 0) ? 1 : 2;
    if (c.alphaTest) {
        if (!c.depthTest) return pickBlend<true, false, false>(blend);
        return c.zWrite ? pickBlend<true, true, true>(blend) : pickBlend<true, true, false>(blend);
    }
    // Without a depth test zWrite is ignored and depth stays unwritten.
    if (!c.depthTest) return pickBlend<false, false, false>(blend);
    return c.zWrite ? pickBlend<false, true, true>(blend) : pickBlend<false, true, false>(blend);
}

namespace {

#if defined(QAL_GE_AVX2)
// Sixteen pixels a store: (p & keep) | pattern, whose eight values repeat; returns how many were done.
QAL_AVX2 int maskedFill32(u16* p, int n, u16 keep, __m128i pattern) {
    const __m256i pat = _mm256_broadcastsi128_si256(pattern), kv = _mm256_set1_epi16(s16(keep));
    int i = 0;
    // With nothing to keep, the old pixels need not be read. Steps of 16 are a multiple of the
    // pattern's eight, so the caller can go on with the same pattern from the returned count.
    if (keep == 0)
        for (; i + 16 <= n; i += 16) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), pat);
    else
        for (; i + 16 <= n; i += 16) {
            __m256i* q = reinterpret_cast<__m256i*>(p + i);
            _mm256_storeu_si256(q, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(q), kv), pat));
        }
    return i;
}
#endif

// Works down through the widths, each loop starting where the last stopped: with AVX2, 29 pixels
// go as 16, then 8, then 5 single ones. A count of zero writes nothing.
inline void fill16(u16* p, u16 v, int n) {
    int i = 0;
#if defined(QAL_GE_AVX2)
    if (cpuHasAvx2()) i = maskedFill32(p, n, 0, _mm_set1_epi16(s16(v)));
#endif
#if defined(__SSE2__)
    const __m128i vv = _mm_set1_epi16(s16(v));
    for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), vv);
#endif
    for (; i < n; ++i) p[i] = v;
}

}  // namespace

// Clear mode on a 5551 buffer: the selected parts of each pixel, directly.
u64 clearFast(const RasterCtx& c, int px0, int px1, int py0, int py1, u32 colour, u16 z) {
    auto bits = [](int r, int g, int b) { return u16((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10); };
    const int cr = int(colour & 0xFF), cg = int((colour >> 8) & 0xFF), cb = int((colour >> 16) & 0xFF);
    // The buffer has one bit for alpha, set from 128 upwards.
    const u16 abit = (colour >> 24) >= 0x80 ? 0x8000 : 0;
    // Flag 1 selects colour, 2 the top bit and 4 depth. keep holds the bits to preserve and put
    // the new ones, and they don't overlap: with flag 1 alone keep is 0x8000 and put holds just
    // the 15 colour bits.
    const u16 keep = u16(((c.clearFlags & 1) ? 0 : 0x7FFF) | ((c.clearFlags & 2) ? 0 : 0x8000));
    const u16 put = u16(((c.clearFlags & 1) ? bits(cr, cg, cb) : 0) | ((c.clearFlags & 2) ? abit : 0));
    // The colour dithered at each place of the 4 x 4 matrix.
    const bool dither = c.dither && (c.clearFlags & 1);
    u16 dithered[16];
    // Dithering is applied before the cut to five bits, where it can still tip a channel to the
    // next step. The clamp stops 255 plus an offset from spilling into the neighbouring channel.
    for (int k = 0; dither && k < 16; ++k) {
        const int dv = c.dith[k];
        dithered[k] = u16(bits(clamp255(cr + dv), clamp255(cg + dv), clamp255(cb + dv)) | (put & 0x8000));
    }
    for (int y = py0; y <= py1; ++y) {
        u16* fb = reinterpret_cast<u16*>(c.fb) + u32(y) * u32(c.fbw);
        if (dither) {
            const u16* row = dithered + (y & 3) * 4;
            int x = px0;
#if defined(__SSE2__)
            // the matrix repeats every four pixels, so eight pixels on from any place take the same eight values
            const __m128i pat = _mm_setr_epi16(s16(row[x & 3]), s16(row[(x + 1) & 3]), s16(row[(x + 2) & 3]), s16(row[(x + 3) & 3]),
                                               s16(row[x & 3]), s16(row[(x + 1) & 3]), s16(row[(x + 2) & 3]), s16(row[(x + 3) & 3]));
            const __m128i kv = _mm_set1_epi16(s16(keep));
#if defined(QAL_GE_AVX2)
            // px1 is inclusive, hence the + 1 in the count. The fill advances x by a multiple of
            // 16, so pat still starts at the right matrix column for the loop after it.
            if (cpuHasAvx2()) x += maskedFill32(fb + x, px1 + 1 - x, keep, pat);
#endif
            for (; x + 8 <= px1 + 1; x += 8) {
                __m128i* q = reinterpret_cast<__m128i*>(fb + x);
                _mm_storeu_si128(q, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(q), kv), pat));
            }
#endif
            for (; x <= px1; ++x) fb[x] = u16((fb[x] & keep) | row[x & 3]);
        } else if (keep == 0) {
            fill16(fb + px0, put, px1 - px0 + 1);
        } else {
            for (int x = px0; x <= px1; ++x) fb[x] = u16((fb[x] & keep) | put);
        }
        // Depth is cleared on its own flag, whatever happened to the colour, and only if there is
        // a depth buffer.
        if ((c.clearFlags & 4) && c.zb) {
            u16* zb = c.zb + u32(y) * u32(c.zbw);
            fill16(zb + px0, z, px1 - px0 + 1);
        }
    }
    return u64(px1 - px0 + 1) * u64(py1 - py0 + 1);
}

namespace {

#if defined(__SSE2__)
// Scratch shared by both sprite forms and refilled for each sprite, so two sprites must not be
// drawn at the same time. A sprite may be at most kMaxSpan pixels wide; the extra entry in
// g_spanRuns holds the end of the last run.
BlendSrc g_blendSrc;
s16 g_spanTx[kMaxSpan];
int g_spanRuns[kMaxSpan + 1];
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
    // Texture columns run in 16.16 fixed point with 16384 texels added, which keeps slightly
    // negative starts positive so that the cast rounds down. A u0 of -0.25 becomes 16383.75,
    // shifts to 16383 and gives column -1 once the bias is taken off.
    const s64 ubase = s64((double(u0) + 16384.0) * 65536.0);
    const s8* dith = c.dither ? c.dith : nullptr;
    // White leaves the texel's colour unchanged, so its modulation can be skipped. Alpha is not
    // part of this test; the blending paths multiply it by ca in any case.
    const bool white = (colour & 0xFFFFFF) == 0xFFFFFF;
#if defined(__SSE2__)
    const int n = px1 - px0 + 1;
    BlendSrc& src = g_blendSrc;
    s16* txCol = g_spanTx;
    int* runAt = g_spanRuns;   // first pixel of each run of one texel column
    int runs = 0;
    // Wrapped rows are zero or more, so -1 matches none and the first row builds its terms.
    int lastTy = -1;
    bool reuseRows = false;
    BlendRowFn blendRow = nullptr;
    if constexpr (Blend) {
        blendRow = pickBlendRow();   // per sprite, so that limitToSse2 reaches it
        // The texel column of every pixel is the same in every row.
        s64 uf = ubase;
        for (int i = 0; i < n; ++i, uf += ustep) {
            const int tx = int(uf >> 16) - 16384;
            txCol[i] = s16(cu ? std::clamp(tx, 0, wm) : (tx & wm));
            // Neighbouring pixels with the same column form one run and need one fetch. Columns 5,
            // 5, 6, 6 give runs starting at 0 and 2, and the 4 stored after the loop closes the
            // last one.
            if (i == 0 || txCol[i] != txCol[i - 1]) runAt[runs++] = i;
        }
        runAt[runs] = n;
        // Rows of one texel row share their source terms, unless the sprite draws over its own texture.
        const u8* fbLo = c.fb + u32(py0) * u32(c.fbw) * 2;
        const u8* fbHi = c.fb + u32(py1 + 1) * u32(c.fbw) * 2;
        const u8* txLo = l.data;
        const u8* txHi = l.data + u64(l.rowBytes) * u64(l.h);
        // Compares the bytes of the touched buffer rows with those of the texture level. If they
        // overlap, a row just drawn may have changed the texels, so the terms are rebuilt for each
        // row.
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
                    // The inverse alpha is stored as 2 * (255 - a) + 1, so a = 255 gives 1 and a =
                    // 0 gives 511. spriteFlatBlend must fill ia the same way for the shared row
                    // function.
                    const __m128i r0 = term(0), g0 = term(8), b0 = term(16), i0 = _mm_set1_epi16(s16(511 - 2 * a));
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
            // Blended rows are finished here in SSE2 builds. The per-pixel loop below serves
            // unblended sprites, and blended ones only where SSE2 is absent.
            continue;
        }
#endif
        // A magnified sprite repeats each texel over several pixels: keep the last one's source terms.
        int lastTx = -1;
        u32 srb = 0, sg = 0, ia = 255, a = 0;
        for (int x = px0; x <= px1; ++x, uf += ustep) {
            int tx = int(uf >> 16) - 16384;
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
                    ia = 255 - a;
                    srb = u32(blendTerm(int(t & 0xFF), int(a))) | u32(blendTerm(int((t >> 16) & 0xFF), int(a))) << 16;
                    sg = u32(blendTerm(int(sg), int(a)));
                }
            }
            const u32 d = fb[x];
            u32 rb = srb, g = sg;
            if constexpr (Blend) {
                // With dithering the destination must still be processed, since the offset changes
                // even a pixel the source does not cover.
                if (a == 0 && !dith) continue;   // the destination stays as it is
                // Widens five bits to eight by repeating the top ones, so 31 becomes 255 and 16
                // becomes 132.
                auto e = [](u32 v5) { return int((v5 << 3) | (v5 >> 2)); };
                rb += u32(blendTerm(e(d & 31), int(ia))) | u32(blendTerm(e((d >> 10) & 31), int(ia))) << 16;
                g += u32(blendTerm(e((d >> 5) & 31), int(ia)));
            }
            // Red is cut out with a mask, so source and destination terms together must not exceed
            // 255, or red would wrap round.
            int r = int(rb & 0xFF), b = int(rb >> 16), gi = int(g);
            if (dith) {
                const int dv2 = dith[(y & 3) * 4 + (x & 3)];
                r = clamp255(r + dv2); gi = clamp255(gi + dv2); b = clamp255(b + dv2);
            }
            fb[x] = u16((r >> 3) | (gi >> 3) << 5 | (b >> 3) << 10 | (d & 0x8000));
        }
    }
    // Returns the area of the rectangle, including transparent pixels that were skipped.
    return u64(px1 - px0 + 1) * u64(py1 - py0 + 1);
}

#if defined(__SSE2__)
// An untextured sprite blended into 5551 (a fade over the screen): every pixel takes the same source terms.
u64 spriteFlatBlend(const RasterCtx& c, const TexLevel&, int px0, int px1, int py0, int py1, float, float, float, float,
                    u32 colour) {
    const int n = px1 - px0 + 1;
    const int a = int(colour >> 24);
    BlendSrc& src = g_blendSrc;
    const __m128i r0 = _mm_set1_epi16(s16(blendTerm(int(colour & 0xFF), a))), g0 = _mm_set1_epi16(s16(blendTerm(int((colour >> 8) & 0xFF), a)));
    const __m128i b0 = _mm_set1_epi16(s16(blendTerm(int((colour >> 16) & 0xFF), a))), i0 = _mm_set1_epi16(s16(511 - 2 * a));
    // One row of terms serves the whole sprite, as no texture is read. The count is rounded up to
    // blocks of eight, which again needs room past n.
    for (int i = 0; i < n; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(src.r + i), r0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(src.g + i), g0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(src.b + i), b0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(src.ia + i), i0);
    }
    const BlendRowFn blendRow = pickBlendRow();
    for (int y = py0; y <= py1; ++y) {
        u16* fb = reinterpret_cast<u16*>(c.fb) + u32(y) * u32(c.fbw);
        alignas(16) s16 dd[8] = {};
        if (c.dither)
            for (int k = 0; k < 8; ++k) dd[k] = c.dith[(y & 3) * 4 + ((px0 + k) & 3)];
        blendRow(fb + px0, src, n, c.dither ? dd : nullptr);
    }
    return u64(n) * u64(py1 - py0 + 1);
}
#endif

}  // namespace

// Picks a whole-sprite loop for the state, or returns null when none fits and the caller has to
// draw the sprite another way.
SpriteFn pickSprite(const RasterCtx& c, const Sampler& smp) {
    if (plainOnly()) return nullptr;
    // The sprite loops make no per-pixel tests and keep the top bit, so any state that asks for
    // more is refused.
    if (c.fpf != 1 || c.clear || c.stencil || c.maskRgb || c.maskA || c.alphaTest || c.depthTest || c.fog) return nullptr;
#if defined(__SSE2__)
    // This must precede the next check, which turns away everything untextured.
    if (!c.tex && c.blend && c.bSrc == 2 && c.bDst == 3 && c.bOp == 0) return spriteFlatBlend;
#endif
    // What remains is nearest sampling with plain modulation including alpha, the only texture
    // function spriteFast carries out.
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
    // The remaining formats have a span sampler in pickSampler but no sprite loop.
    default: return nullptr;
    }
#undef QAL_GE_SPRITE
}

}  // namespace ge::rast
