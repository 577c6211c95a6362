/*
 * Mixes voices of 4-bit ADPCM blocks into 16-bit stereo, one grain per call of core. setVoice only
 * notes the data; setKeyOn takes it over and decodes the first block. core then works out how many
 * blocks each playing voice needs, decodes them side by side into stage_, lets mixVoice add every
 * voice to a 32-bit accumulator, and clamps the sum. The vector paths must give exactly the
 * samples of the plain ones, so a change to one belongs in the other. SasMixer takes no lock
 * itself; the exported functions share one mixer and hold gSasLock for the whole call.
 */
#include "console/sas.h"

#include "console/memory.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>
#include <mutex>

namespace {

// Weights, in 1/64, of the last sample and the one before it: filter 1 adds 60/64 of the last
// sample.
constexpr s32 kFilter[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};

enum EnvPhase { kOff = 0, kAttack = 1, kDecay = 2, kSustain = 3, kRelease = 4 };

// Bytes a voice may read from `data` when its size is 0: up to the end of the
// console memory range it lies in.
u32 readLimit(const u8* data, u32 size) {
    if (size > 0) return size;
    // With a limit of 0 no block fits, so a key-on with null data ends at once.
    if (!data) return 0;
    const u32 a = mem::addrOf(data);
    if (mem::contains(data) && a >= mem::kMainBase && a < mem::kMainEnd) return mem::kMainEnd - a;
    if (mem::contains(data) && a >= mem::kEdramBase && a < mem::kEdramEnd) return mem::kEdramEnd - a;
    return 0xfffffff0u;  // host memory: the data's own end flag ends it
}

bool validVoice(int v) { return v >= 0 && v < kSasVoices; }

}  // namespace

// Decodes one block: byte 0 holds the shift (low half) and the filter (high half), byte 1 the
// flags, which the callers read, and bytes 2-15 two samples each. `s1` and `s2` are the last two
// samples, newest first; they carry the filter from block to block and must be handed on in
// playing order.
void sasDecodeBlock(const u8* block, s32& s1, s32& s2, s16 out[kSasBlockSamples]) {
    int shift = block[0] & 0x0f;
    // Shifts above 12 decode as 9 and filters above 4 as 0; decodeLanes repeats both rules.
    if (shift > 12) shift = 9;
    int filter = (block[0] >> 4) & 0x07;
    if (filter > 4) filter = 0;
    const s32 f0 = kFilter[filter][0], f1 = kFilter[filter][1];
    s32 a = s1, b = s2;
    for (int i = 0; i < kSasBlockSamples; ++i) {
        const u8 byte = block[2 + i / 2];
        const int nibble = (i & 1) ? byte >> 4 : byte & 0x0f;
        // The nibble goes to the top of a 16-bit value so that its sign spreads on the way down:
        // 0xF becomes -4096 with shift 0 and -1 with shift 12.
        const s32 raw = s32(s16(u16(nibble << 12))) >> shift;
        // The division rounds toward zero: -65 / 64 is -1, while a shift by 6 would give -2.
        s32 s = raw + (f0 * a + f1 * b) / 64;
        // Clamped before it enters the history, so s1 and s2 always fit 16 bits; decodeLanes
        // stores them that way.
        s = std::clamp(s, -32768, 32767);
        out[i] = s16(s);
        b = a;
        a = s;
    }
    s1 = a;
    s2 = b;
}

namespace {

// The widest decode pass, and the number of lanes core spreads the blocks over.
constexpr int kLanes = 16;

// Eight rows of eight 16-bit values turned into eight columns.
inline void transpose8(__m128i* r) {
    // Interleaves by 16, 32 and then 64 bits. Transposing twice gives the input back, so the same
    // routine serves on the way in and on the way out.
    const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]), t1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]), t3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]), t5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]), t7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
    const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
    const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
    const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
    r[0] = _mm_unpacklo_epi64(u0, u4), r[1] = _mm_unpackhi_epi64(u0, u4), r[2] = _mm_unpacklo_epi64(u1, u5);
    r[3] = _mm_unpackhi_epi64(u1, u5), r[4] = _mm_unpacklo_epi64(u2, u6), r[5] = _mm_unpackhi_epi64(u2, u6);
    r[6] = _mm_unpacklo_epi64(u3, u7), r[7] = _mm_unpackhi_epi64(u3, u7);
}

// Sixteen (or eight) blocks side by side, vectors of four: their sample chains
// are independent, so they overlap. Same arithmetic as sasDecodeBlock: the
// filter sum by 16-bit multiply-adds, divided toward zero, clamped by a
// saturating pack.
template <int kLanes>
void decodeLanes(const u8* const* blocks, s32* s1, s32* s2, s16* const* out) {
    // The filter sums need 32 bits, so a vector holds four lanes.
    constexpr int kVecs = kLanes / 4;
    // Each block's nibbles as s16(nibble << 12) >> shift, low nibble first, then turned to rows of lanes.
    alignas(16) s16 byLane[kLanes][32];
    // 32 rows although a block has 28 samples, because the transposes work on groups of eight.
    alignas(16) s16 raw[32][kLanes];
    alignas(16) s16 coef[kLanes * 2], hist[kLanes * 2], prev[kLanes];
    const __m128i m15 = _mm_set1_epi8(15), zero = _mm_setzero_si128();
    for (int l = 0; l < kLanes; ++l) {
        const int shift = blocks[l][0] & 0x0f, sh = shift > 12 ? 9 : shift;
        int filter = (blocks[l][0] >> 4) & 0x07;
        if (filter > 4) filter = 0;
        // Coefficients and history are interleaved in the same order, so one multiply-add gives f0
        // * s1 + f1 * s2 per lane.
        coef[2 * l] = s16(kFilter[filter][0]);
        coef[2 * l + 1] = s16(kFilter[filter][1]);
        hist[2 * l] = s16(s1[l]);
        hist[2 * l + 1] = s16(s2[l]);
        // Kept on its own because this step's s1 is the next step's s2.
        prev[l] = s16(s1[l]);
        const __m128i b = _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks[l])), 2);   // bytes 2..15
        // The shift works on 16-bit units, so bits of the neighbouring byte slide in; the mask
        // removes them.
        const __m128i lo = _mm_and_si128(b, m15), hi = _mm_and_si128(_mm_srli_epi16(b, 4), m15);
        // Low and high halves alternate again, which restores playing order: samples 0-15 in the
        // first vector, the rest and four zeros in the second.
        const __m128i nib[2] = {_mm_unpacklo_epi8(lo, hi), _mm_unpackhi_epi8(lo, hi)};
        const __m128i count = _mm_cvtsi32_si128(sh);
        for (int k = 0; k < 4; ++k) {
            // Placing a zero byte below the nibble shifts it by 8; the further 4 make the nibble
            // << 12 of the plain decoder, and the arithmetic shift then spreads the sign.
            const __m128i w = (k & 1) ? _mm_unpackhi_epi8(zero, nib[k >> 1]) : _mm_unpacklo_epi8(zero, nib[k >> 1]);
            _mm_store_si128(reinterpret_cast<__m128i*>(byLane[l] + 8 * k), _mm_sra_epi16(_mm_slli_epi16(w, 4), count));
        }
    }
    // After these 8 x 8 tiles raw[i] holds sample i of every lane, ready to be loaded as a vector.
    for (int half = 0; half < kLanes; half += 8)
        for (int base = 0; base < 32; base += 8) {
            __m128i r[8];
            for (int k = 0; k < 8; ++k) r[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(byLane[half + k] + base));
            transpose8(r);
            for (int k = 0; k < 8; ++k) _mm_store_si128(reinterpret_cast<__m128i*>(raw[base + k] + half), r[k]);
        }
    __m128i c[kVecs], ab[kVecs], pv[kVecs];
    for (int q = 0; q < kVecs; ++q) {
        c[q] = _mm_load_si128(reinterpret_cast<const __m128i*>(coef + 8 * q));
        ab[q] = _mm_load_si128(reinterpret_cast<const __m128i*>(hist + 8 * q));
        pv[q] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(prev + 4 * q));
    }
    const __m128i m63 = _mm_set1_epi32(63);
    alignas(16) s16 res[32][kLanes];
    // Rows 28-31 are never computed, yet the transpose at the end reads them, so they are cleared
    // first.
    std::memset(res[kSasBlockSamples], 0, sizeof res - sizeof res[0] * kSasBlockSamples);
    for (int i = 0; i < kSasBlockSamples; ++i) {
        __m128i x[kVecs];
        for (int q = 0; q < kVecs; ++q) {
            x[q] = _mm_madd_epi16(ab[q], c[q]);
            // Adding 63 to negative sums makes the shift round toward zero like the plain
            // division: -65 + 63 = -2, and -2 >> 6 = -1.
            x[q] = _mm_srai_epi32(_mm_add_epi32(x[q], _mm_and_si128(_mm_srai_epi32(x[q], 31), m63)), 6);
        }
        for (int q = 0; q < kVecs; q += 2) {   // the raw values of lanes 4q..4q + 7, widened
            const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(raw[i] + 4 * q));
            // A value paired with itself and shifted right by 16 is its sign-extended 32-bit form.
            x[q] = _mm_add_epi32(x[q], _mm_srai_epi32(_mm_unpacklo_epi16(r, r), 16));
            x[q + 1] = _mm_add_epi32(x[q + 1], _mm_srai_epi32(_mm_unpackhi_epi16(r, r), 16));
        }
        for (int q = 0; q < kVecs; q += 2) {
            const __m128i v = _mm_packs_epi32(x[q], x[q + 1]);  // eight lanes, saturated
            _mm_store_si128(reinterpret_cast<__m128i*>(res[i] + 4 * q), v);
            const __m128i v1 = _mm_unpackhi_epi64(v, v);
            // The next history pairs are the new sample and the one before it. Only the low four
            // values of pv are used, so v can be stored there whole.
            ab[q] = _mm_unpacklo_epi16(v, pv[q]);
            ab[q + 1] = _mm_unpacklo_epi16(v1, pv[q + 1]);
            pv[q] = v;
            pv[q + 1] = v1;
        }
    }
    // Rows of lanes into each lane's samples, eight by eight.
    for (int half = 0; half < kLanes; half += 8)
    for (int base = 0; base < 32; base += 8) {
        __m128i c[8];
        for (int k = 0; k < 8; ++k) c[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(res[base + k] + half));
        transpose8(c);
        for (int l = 0; l < 8; ++l) {
            s16* o = out[half + l] + base;
            // The last group has only four samples of the block; a full store would write past the
            // 28 that the caller set aside.
            if (base + 8 <= kSasBlockSamples) _mm_storeu_si128(reinterpret_cast<__m128i*>(o), c[l]);
            else _mm_storel_epi64(reinterpret_cast<__m128i*>(o), c[l]);
        }
    }
    for (int l = 0; l < kLanes; ++l) {
        // The last two rows are the history for the next block, as in the plain decoder.
        s1[l] = res[kSasBlockSamples - 1][l];
        s2[l] = res[kSasBlockSamples - 2][l];
    }
}

// The samples of a grain: sample i lies at phase + i x pitch (in 1/4096) past st[0], between st[k] and st[k + 1].
// Each position comes from i itself, so that no sample waits for the one before.
void interpolatePlain(const s16* st, u32 phase, u32 pitch, int n, s16* out) {
    for (int i = 0; i < n; ++i) {
        // With phase 0 and pitch 6144, sample 1 lies at 6144: index 1 and fraction 2048, halfway
        // between st[1] and st[2].
        const u32 at = phase + pitch * u32(i);
        const s32 p0 = st[at >> 12], p1 = st[(at >> 12) + 1];
        out[i] = s16(p0 + (((p1 - p0) * s32(at & 4095)) >> 12));
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same samples scaled by both sides' gains into the stereo accumulator,
// eight frames at a time: x = (p0 (4096 - f) + p1 f) >> 12 is
// p0 + ((p1 - p0) f >> 12) in one multiply-add, and each side's (x g) >> 15
// another, x in the low half of a word and the gain beside a zero.
__attribute__((target("avx2"))) void mixAvx2(const s16* st, u32 phase, u32 pitch, int n, s16 gl, s16 gr, s32* acc) {
    __m256i at = _mm256_add_epi32(_mm256_set1_epi32(s32(phase)),
                                  _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(s32(pitch))));
    const __m256i step = _mm256_set1_epi32(s32(pitch * 8)), frac = _mm256_set1_epi32(4095), unity = _mm256_set1_epi32(4096);
    // Each 32-bit word holds a gain in its low half and zero above, left and right in turn; the
    // multiply-add thus ignores the upper half of x.
    const __m256i g = _mm256_setr_epi32(u16(gl), u16(gr), u16(gl), u16(gr), u16(gl), u16(gr), u16(gl), u16(gr));
    const int* base = reinterpret_cast<const int*>(st);
    for (int i = 0; i < n; i += 8) {
        // The scale of 2 makes the index count samples, and each 32-bit read fetches two
        // neighbours, p0 in the low half and p1 in the high half.
        const __m256i pair = _mm256_i32gather_epi32(base, _mm256_srli_epi32(at, 12), 2);
        const __m256i f = _mm256_and_si256(at, frac);
        // The weights beside p0 and p1: a fraction of 1024 gives 3072 and 1024, in sum always
        // 4096.
        const __m256i w = _mm256_or_si256(_mm256_sub_epi32(unity, f), _mm256_slli_epi32(f, 16));
        const __m256i x = _mm256_srai_epi32(_mm256_madd_epi16(pair, w), 12);
        // frames 0 1 4 5 and 2 3 6 7, each twice
        const __m256i lo = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi32(x, x), g), 15);
        const __m256i hi = _mm256_srai_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi32(x, x), g), 15);
        __m256i* a = reinterpret_cast<__m256i*>(acc + 2 * i);
        // The unpacks work within 128-bit halves, so the permutes put the frames back in order,
        // 0-3 and then 4-7.
        _mm256_storeu_si256(a, _mm256_add_epi32(_mm256_loadu_si256(a), _mm256_permute2x128_si256(lo, hi, 0x20)));
        _mm256_storeu_si256(a + 1, _mm256_add_epi32(_mm256_loadu_si256(a + 1), _mm256_permute2x128_si256(lo, hi, 0x31)));
        at = _mm256_add_epi32(at, step);
    }
}

// The processor is asked once and the answer kept.
bool hasAvx2() {
    static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return yes;
}
#endif

}  // namespace

SasMixer::SasMixer() = default;

// All arguments are checked before any field changes, so a refused call leaves the mixer closed.
// An open mixer must go through exit first.
int SasMixer::init(int grain, int maxVoices, int outputMode, int sampleRate) {
    if (open_) return SCE_SAS_ERROR_BUSY;
    // The vector loops take eight frames at a time and have no code for a remainder, so the grain
    // must be a multiple of 32.
    if (grain < 64 || grain > kSasMaxGrain || grain % 32 != 0) return SCE_SAS_ERROR_INVALID_GRAIN;
    if (maxVoices < 1 || maxVoices > kSasVoices) return SCE_SAS_ERROR_INVALID_MAX_VOICES;
    if (outputMode != 0) return SCE_SAS_ERROR_INVALID_OUTPUT_MODE;
    if (sampleRate != 44100) return SCE_SAS_ERROR_INVALID_SAMPLE_RATE;
    grain_ = grain;
    voices_ = maxVoices;
    // The samples one grain can take at the highest pitch, and the block before.
    stageStride_ = size_t(kSasBlockSamples + 1) + size_t((grain * 4 + kSasBlockSamples) / kSasBlockSamples + 1) * kSasBlockSamples;
    // For a grain of 64 the stride is 29 + 11 x 28 = 337 samples. There is room for kSasVoices
    // voices whatever maxVoices says.
    stage_.assign(stageStride_ * kSasVoices, 0);
    voice_ = {};
    pendingData_ = {};
    // A set bit means the voice is silent, so all of them start set.
    endFlags_ = 0xffffffffu;
    dry_ = true;
    open_ = true;
    return 0;
}

int SasMixer::exit() {
    if (!open_) return SCE_SAS_ERROR_NOT_INIT;
    open_ = false;
    voice_ = {};
    endFlags_ = 0xffffffffu;
    return 0;
}

int SasMixer::setVoice(int voice, const void* data, int size, int loop) {
    if (!open_) return SCE_SAS_ERROR_NOT_INIT;
    if (!validVoice(voice) || voice >= voices_) return SCE_SAS_ERROR_INVALID_VOICE;
    // Size 0 is allowed: setKeyOn then takes the limit from where the data lies.
    if (size < 0) return SCE_SAS_ERROR_INVALID_SIZE;
    if (loop != 0 && loop != 1) return SCE_SAS_ERROR_INVALID_PARAMETER;
    // Taken at the next key-on; a playing voice goes on with what it has.
    pendingData_[voice] = {static_cast<const u8*>(data), u32(size), loop == 1};
    return 0;
}

int SasMixer::setPitch(int voice, int pitch) {
    if (!open_) return SCE_SAS_ERROR_NOT_INIT;
    if (!validVoice(voice) || voice >= voices_) return SCE_SAS_ERROR_INVALID_VOICE;
    if (pitch < 1 || pitch > kSasPitchMax) return SCE_SAS_ERROR_INVALID_PITCH;
    voice_[voice].pitch = pitch;
    return 0;
}

int SasMixer::setVolume(int voice, int left, int right, int wetLeft, int wetRight) {
    if (!open_) return SCE_SAS_ERROR_NOT_INIT;
    if (!validVoice(voice) || voice >= voices_) return SCE_SAS_ERROR_INVALID_VOICE;
    // The wet levels are checked but not stored; the mix uses only left and right.
    for (int l : {left, right, wetLeft, wetRight})
        if (l < 0 || l > kSasLevelMax) return SCE_SAS_ERROR_INVALID_VOLUME;
    voice_[voice].left = left;
    voice_[voice].right = right;
    return 0;
}

int SasMixer::setSimpleADSR(int voice, u32 env1, u32 env2) {
    if (!open_) return SCE_SAS_ERROR_NOT_INIT;
    if (!validVoice(voice) || voice >= voices_) return SCE_SAS_ERROR_INVALID_VOICE;
    Voice& v = voice_[voice];
    v.env1 = env1 & 0xffff;
    v.env2 = env2 & 0xffff;
    // The current phase is entered again to take the new rate, which restarts its counter but
    // keeps the level. A voice in release goes on with the rate it has.
    if (v.playing && v.envPhase != kRelease) envEnter(v, v.envPhase);
    return 0;
}

// Starts the voice from the beginning even when it is playing: history, phase and level return to
// 0 and the pending data replaces the old.
int SasMixer::setKeyOn(int voice) {
    if (!open_) return SCE_SAS_ERROR_NOT_INIT;
    if (!validVoice(voice) || voice >= voices_) return SCE_SAS_ERROR_INVALID_VOICE;
    Voice& v = voice_[voice];
    const Pending& p = pendingData_[voice];
    v.data = p.data;
    v.size = p.size;
    v.limit = readLimit(p.data, p.size);
    v.loop = p.loop;
    v.loopStart = 0;
    v.s1 = v.s2 = 0;
    // decodeAt moves this entry to buf[0] as the sample before the block, so the interpolation
    // starts from silence.
    v.buf[kSasBlockSamples] = 0;
    v.phase = 0;
    v.level = 0;
    v.playing = true;
    endFlags_ &= ~(1u << voice);
    // Missing data or a first block that does not fit is no error for the caller: the call returns
    // 0 and the end flag is set again.
    if (!v.data || !decodeAt(v, 0)) {
        stop(voice);
        return 0;
    }
    // buf[0] is the sample before the block, so 1 is the block's first own sample.
    v.index = 1;
    envEnter(v, kAttack);
    return 0;
}

int SasMixer::setKeyOff(int voice) {
    if (!open_) return SCE_SAS_ERROR_NOT_INIT;
    if (!validVoice(voice) || voice >= voices_) return SCE_SAS_ERROR_INVALID_VOICE;
    Voice& v = voice_[voice];
    // The voice keeps sounding until its level reaches 0; a second key-off does not restart the
    // release.
    if (v.playing && v.envPhase != kRelease) envEnter(v, kRelease);
    return 0;
}

int SasMixer::getEnvelopeHeight(int voice) const {
    if (!open_) return SCE_SAS_ERROR_NOT_INIT;
    if (!validVoice(voice) || voice >= voices_) return SCE_SAS_ERROR_INVALID_VOICE;
    const Voice& v = voice_[voice];
    return v.playing ? v.level : 0;
}

u32 SasMixer::getEndFlag() const { return open_ ? endFlags_ : 0xffffffffu; }

int SasMixer::setEffectType(int type) {
    if (!open_) return SCE_SAS_ERROR_NOT_INIT;
    if (type < -1 || type > 7) return SCE_SAS_ERROR_INVALID_PARAMETER;
    return 0;
}

int SasMixer::setEffect(int dryOn, int wetOn) {
    if (!open_) return SCE_SAS_ERROR_NOT_INIT;
    if ((dryOn != 0 && dryOn != 1) || (wetOn != 0 && wetOn != 1)) return SCE_SAS_ERROR_INVALID_PARAMETER;
    // Only the dry switch has an effect: when it is off, core writes silence while the voices
    // still advance.
    dry_ = dryOn == 1;
    return 0;
}

int SasMixer::setEffectVolume(int left, int right) {
    if (!open_) return SCE_SAS_ERROR_NOT_INIT;
    if (left < 0 || left > kSasLevelMax || right < 0 || right > kSasLevelMax) return SCE_SAS_ERROR_INVALID_VOLUME;
    return 0;
}

bool SasMixer::decodeAt(Voice& v, u32 offset) {
    // Added in 64 bits, because the sum could wrap near the largest limits. It returns before
    // anything of the voice is changed.
    if (u64(offset) + kSasBlockBytes > v.limit) return false;
    const u8* b = v.data + offset;
    v.block = offset;
    v.flags = b[1];
    // Bit 4 marks the block a loop returns to; without one, loopStart stays at 0 from the key-on.
    if (b[1] & 4) v.loopStart = offset;
    // buf[0] keeps the sample before the block, for the interpolation.
    s16 pcm[kSasBlockSamples];
    sasDecodeBlock(b, v.s1, v.s2, pcm);
    v.buf[0] = v.buf[kSasBlockSamples];
    for (int i = 0; i < kSasBlockSamples; ++i) v.buf[i + 1] = pcm[i];
    return true;
}

// Finds the offset of the block to play after the current one, or -1 at the end, without changing
// the voice. An end flag (bit 1) or the end of the data leads to loopStart when the voice was set
// to loop or the block has both low bits set: flags 3 loops by itself, flags 1 only with `loop`.
s64 SasMixer::nextBlock(const Voice& v) const {
    u32 next = v.block + kSasBlockBytes;
    if ((v.flags & 1) || u64(next) + kSasBlockBytes > v.limit) {
        if (!v.loop && (v.flags & 3) != 3) return -1;
        next = v.loopStart;
    }
    // Checked again because `next` may now be the loop start.
    if (u64(next) + kSasBlockBytes > v.limit) return -1;
    return next;
}

bool SasMixer::decodeNext(Voice& v) {
    u32 next = v.block + kSasBlockBytes;
    if ((v.flags & 1) || u64(next) + kSasBlockBytes > v.limit) {
        if (!v.loop && (v.flags & 3) != 3) return false;
        next = v.loopStart;
    }
    return decodeAt(v, next);
}

// Rate r: shift r >> 2 and step 7 - (r & 3) (up) or -(8 - (r & 3)) (down).
void SasMixer::envEnter(Voice& v, int phase) {
    auto rate = [&v](int r, bool down) {
        const int shift = r >> 2;
        s32 step = down ? -(8 - (r & 3)) : 7 - (r & 3);
        // Fast rates take large steps every sample, slow ones small steps at longer periods.
        // Rising with r = 4: shift 1, step 7 x 1024 = 7168 each sample. Rising with r = 50: shift
        // 12, step 5, every 2 samples.
        if (shift < 11) {
            v.step = step * (1 << (11 - shift));
            v.basePeriod = 1;
        } else {
            v.step = step;
            v.basePeriod = 1u << std::min(shift - 11, 24);
        }
        v.period = v.basePeriod;
    };
    v.envPhase = phase;
    v.counter = 0;
    switch (phase) {
    case kAttack: rate(int(v.env1 >> 8) & 0x7f, false); break;
    // Decay and release rates are multiples of 4, so their base step is always -8 and only the
    // shift varies.
    case kDecay: rate(int((v.env1 >> 4) & 0x0f) * 4, true); break;
    case kSustain:
        // The slowest rate means hold: the step is 0 and the period so long that mixVoice can use
        // its fast path.
        if (((v.env2 >> 6) & 0x7f) == 0x7f) {
            v.step = 0;
            v.period = v.basePeriod = 0xffffffffu;
        } else {
            rate(int(v.env2 >> 6) & 0x7f, (v.env2 & 0x4000) != 0);
        }
        break;
    case kRelease: rate(int(v.env2 & 0x1f) * 4, true); break;
    default: v.step = 0; v.period = v.basePeriod = 0xffffffffu; break;
    }
}

// One step of the envelope, when its counter has reached the period.
void SasMixer::envTick(Voice& v) {
    v.counter = 0;
    switch (v.envPhase) {
    case kAttack:
        v.level += v.step;
        if (v.level >= kSasEnvelopeMax) {
            v.level = kSasEnvelopeMax;
            envEnter(v, kDecay);
            // The low four bits choose the sustain level in steps of 0x800: 0 gives 0x800, 7 gives
            // 0x4000. When that is no lower than the maximum there is nothing to decay, so the
            // sustain phase follows at once.
            const s32 sustain = s32((v.env1 & 0x0f) + 1) * 0x800;
            if (sustain >= kSasEnvelopeMax) envEnter(v, kSustain);
            return;
        }
        break;
    case kDecay: {
        // The fall is in proportion to the level: step -8 at level 0x4000 takes off 4. The shift
        // rounds down, so even level 1 still loses 1 and the fall cannot stall.
        v.level += (v.step * v.level) >> 15;
        const s32 sustain = s32((v.env1 & 0x0f) + 1) * 0x800;
        if (v.level <= sustain) {
            v.level = sustain;
            envEnter(v, kSustain);
        }
        return;
    }
    case kSustain:
        // Bit 0x4000 makes the sustain fall and 0x8000 makes it exponential. An exponential rise
        // still adds plain steps here; its curve comes from the longer period set at the end.
        if (v.env2 & 0x4000) v.level += (v.env2 & 0x8000) ? (v.step * v.level) >> 15 : v.step;
        else v.level += v.step;
        v.level = std::clamp(v.level, 0, kSasEnvelopeMax);
        break;
    case kRelease:
        v.level += (v.env2 & 0x20) ? (v.step * v.level) >> 15 : v.step;
        // mixVoice stops the voice when it sees level 0 in this phase.
        if (v.level <= 0) v.level = 0;
        return;
    default: return;
    }
    // Exponential rises go four times slower in the top quarter.
    const bool expUp = v.envPhase == kAttack ? (v.env1 & 0x8000) != 0 : (v.env2 & 0xc000) == 0x8000;
    // 0x6000 is three quarters of 0x8000. The test of basePeriod keeps the product within 32 bits
    // and leaves the endless hold period alone.
    v.period = expUp && v.level > 0x6000 && v.basePeriod < 0x40000000u ? v.basePeriod * 4 : v.basePeriod;
}

// Sets the voice's end flag, which stays until the next key-on clears it.
void SasMixer::stop(int voice) {
    Voice& v = voice_[voice];
    v.playing = false;
    v.envPhase = kOff;
    v.level = 0;
    endFlags_ |= 1u << voice;
}

// Mixes one voice from its staged samples: st[0] is the sample before the
// current one, `last` the last staged index, `more` whether the data goes on.
// A sample reaches the mix as (s * g) >> 15, g = (envelope * level) >> 12.
void SasMixer::mixVoice(int voice, s32* __restrict acc, const s16* __restrict st, int last, bool more) {
    Voice& v = voice_[voice];
    const s32 left = v.left, right = v.right;
    const u32 pitch = u32(v.pitch);
    s32 level = v.level;
    u32 phase = v.phase, counter = v.counter, period = v.period;
    int p = 1;
    const int n = grain_;
    // The loop below ticks when the raised counter reaches the period, so no tick falls in this
    // grain if the period is larger than counter + n: with counter 10 and 256 frames, from 267 on.
    // The sum is taken in 64 bits. `more` means enough samples are staged, so the end need not be
    // tested.
    if (more && u64(period) > u64(counter) + u64(n)) {
        // The envelope holds for the whole grain and the data does not run out:
        // interpolate, then scale both sides eight samples at a time.
        const u32 end = phase + pitch * u32(n);   // below 2^26: phase < 4096, pitch < 2^14, n <= 2048
        const s16 gl = s16((level * left) >> 12), gr = s16((level * right) >> 12);
#if defined(__x86_64__) && defined(__GNUC__)
        if (hasAvx2()) {
            mixAvx2(st + p - 1, phase, pitch, n, gl, gr, acc);   // a grain is a multiple of 32 frames
            // Leaves the position where the loop below would: phase 0, pitch 6144 and 64 frames
            // give end 393216, which is 96 samples and phase 0.
            p += int(end >> 12);
            phase = end & u32(kSasPitchUnity - 1);
            counter += u32(n);
            v.level = level;
            v.phase = phase;
            v.counter = counter;
            v.index = p - (last + 1 - (kSasBlockSamples + 1));
            return;
        }
#endif
        alignas(16) s16 smp[kSasMaxGrain];
        interpolatePlain(st + p - 1, phase, pitch, n, smp);
        p += int(end >> 12);
        phase = end & u32(kSasPitchUnity - 1);
        const __m128i g = _mm_setr_epi16(gl, gr, gl, gr, gl, gr, gl, gr);
        for (int i = 0; i < n; i += 8) {
            const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(smp + i));
            const __m128i halves[2] = {_mm_unpacklo_epi16(x, x), _mm_unpackhi_epi16(x, x)};  // s, s per frame
            for (int h = 0; h < 2; ++h) {
                // The low and high halves of the products are computed apart; interleaving them
                // gives the full 32-bit products.
                const __m128i lo = _mm_mullo_epi16(halves[h], g), hi = _mm_mulhi_epi16(halves[h], g);
                // A half holds four frames, which are eight accumulator entries.
                s32* a = acc + 2 * i + 8 * h;
                const __m128i a0 = _mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 15);
                const __m128i a1 = _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 15);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(a),
                                 _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)), a0));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(a + 4),
                                 _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4)), a1));
            }
        }
        counter += u32(n);
    } else {
        s32 gl = (level * left) >> 12, gr = (level * right) >> 12;
        for (int i = 0; i < n; ++i) {
            // The envelope moves before the frame is mixed, so a new level counts from this frame
            // on.
            if (++counter >= period) {
                // envTick works on the voice's own fields, so the local copy is written back first
                // and all three are read again after it.
                v.level = level;
                envTick(v);
                level = v.level;
                counter = v.counter;
                period = v.period;
                // What the voice has added so far stays in the mix; its position need not be
                // saved, since only a key-on can start it again.
                if (v.envPhase == kRelease && level == 0) {
                    stop(voice);
                    return;
                }
                gl = (level * left) >> 12;
                gr = (level * right) >> 12;
            }
            const s32 p0 = st[p - 1], p1 = st[p];
            const s32 x = p0 + (((p1 - p0) * s32(phase)) >> 12);
            acc[2 * i] += (x * gl) >> 15;
            acc[2 * i + 1] += (x * gr) >> 15;
            phase += pitch;
            p += int(phase >> 12);
            phase &= u32(kSasPitchUnity - 1);
            // Reached only when the data has ended: for a voice with `more`, core stages enough
            // samples for the whole grain.
            if (p > last) {
                stop(voice);
                return;
            }
        }
    }
    v.level = level;
    v.phase = phase;
    v.counter = counter;
    // The staged samples end with the voice's block: its index in buf.
    v.index = p - (last + 1 - (kSasBlockSamples + 1));
}

// Writes one grain, 2 x grain_ samples with left and right in turn, so `out` must have that much
// room.
int SasMixer::core(s16* out) {
    if (!open_) return SCE_SAS_ERROR_NOT_INIT;
    s32* acc = acc_.data();
    // Summed in 32 bits, so loud voices can cancel each other before the single clamp at the end.
    std::fill(acc, acc + 2 * grain_, 0);
    // Every voice's blocks for this grain are decoded first, many voices in
    // each pass, so that the decodes of different voices overlap.
    int len[kSasVoices] = {}, need[kSasVoices] = {};
    bool more[kSasVoices] = {};
    int longest = 0, total = 0;
    for (int i = 0; i < voices_; ++i) {
        Voice& v = voice_[i];
        if (!v.playing) continue;
        s16* st = stage_.data() + size_t(i) * stageStride_;
        int n = 0;
        // The unplayed rest of the last block goes first, beginning with the sample before the
        // current one, as mixVoice expects.
        for (int k = v.index - 1; k <= kSasBlockSamples; ++k) st[n++] = s16(v.buf[k]);
        len[i] = n;
        const u64 advance = (u64(v.phase) + u64(v.pitch) * u64(grain_)) >> 12;
        // Index 1, phase 0, pitch 4096 and 64 frames advance 64 samples and need 64 / 28 = 2
        // blocks. Staged are then 29 + 56 = 85 samples, and the last position used is 65.
        need[i] = int((u64(v.index) + advance - 1) / kSasBlockSamples);
        more[i] = true;
        longest = std::max(longest, need[i]);
        total += need[i];
    }
    // The blocks go into passes of sixteen lanes, as few passes as the longest
    // voice and the lanes allow: the voices fill lane after lane, and one that
    // runs over a lane's end begins at the start of the next lane and ends at
    // the end of this one, so that its blocks still come one after another.
    struct Run {
        int voice, from, to;   // passes [from, to)
    };
    // Blocks of one voice depend on each other, so the longest voice sets a lower limit: 40 blocks
    // with a longest of 2 take 3 passes, with a longest of 5 they take 5.
    const int passes = std::max(longest, (total + kLanes - 1) / kLanes);
    Run runs[kLanes][kSasVoices + 1];
    int count[kLanes] = {}, lanes = 0, at = 0;
    for (int i = 0; i < voices_ && passes > 0; ++i) {
        if (!voice_[i].playing || need[i] == 0) continue;
        if (at + need[i] <= passes) {
            runs[lanes][count[lanes]++] = {i, at, at + need[i]};
            at += need[i];
        } else {
            // With 5 passes, 3 of them used, a voice of 4 blocks gets passes 0-1 in the next lane
            // and 3-4 in this one. As no voice needs more than `passes`, the two parts never
            // overlap.
            const int head = need[i] - (passes - at);
            runs[lanes + 1][count[lanes + 1]++] = {i, 0, head};
            runs[lanes][count[lanes]++] = {i, at, passes};
            ++lanes;
            at = head;
        }
        if (at == passes) ++lanes, at = 0;
    }
    // A lane filled only in part counts too.
    if (at > 0) ++lanes;
    static const u8 kSilentBlock[kSasBlockBytes] = {};
    s16 spare[kSasBlockSamples];
    int cursor[kLanes] = {};
    for (int t = 0; t < passes; ++t) {
        const u8* blk[kLanes];
        s32 s1[kLanes], s2[kLanes];
        s16* dst[kLanes];
        int lane[kLanes], n = 0;
        // The runs of a lane are stored in rising pass order, so its cursor only moves forward.
        for (int l = 0; l < lanes; ++l) {
            while (cursor[l] < count[l] && runs[l][cursor[l]].to <= t) ++cursor[l];
            if (cursor[l] == count[l] || runs[l][cursor[l]].from > t) continue;
            const int i = runs[l][cursor[l]].voice;
            // A voice that ran out leaves its remaining places idle; its shorter len tells
            // mixVoice where to end.
            if (!more[i]) continue;
            Voice& v = voice_[i];
            const s64 next = nextBlock(v);
            if (next < 0) {
                more[i] = false;
                continue;
            }
            // Updated before the decode, because nextBlock reads these fields for the voice's next
            // pass. The steps match those of decodeAt.
            v.block = u32(next);
            v.flags = v.data[next + 1];
            if (v.flags & 4) v.loopStart = u32(next);
            blk[n] = v.data + next;
            s1[n] = v.s1;
            s2[n] = v.s2;
            dst[n] = stage_.data() + size_t(i) * stageStride_ + len[i];
            lane[n++] = i;
        }
        if (n == 0) continue;
        const int width = n <= 8 ? 8 : kLanes;
        // The decoder works on 8 or 16 lanes, so unused ones get a silent block and a shared
        // buffer that nobody reads.
        for (int l = n; l < width; ++l) blk[l] = kSilentBlock, s1[l] = s2[l] = 0, dst[l] = spare;
        if (width == 8) decodeLanes<8>(blk, s1, s2, dst);
        else decodeLanes<kLanes>(blk, s1, s2, dst);
        for (int l = 0; l < n; ++l) {
            // The filter history must be back in the voice before its next pass; a voice has at
            // most one block in a pass.
            voice_[lane[l]].s1 = s1[l];
            voice_[lane[l]].s2 = s2[l];
            len[lane[l]] += kSasBlockSamples;
        }
    }
    // The last block staged is the voice's block from now on.
    for (int i = 0; i < voices_; ++i) {
        // A voice without more data needs no new buf, because mixVoice stops it within this grain.
        if (!voice_[i].playing || need[i] == 0 || !more[i]) continue;
        const s16* st = stage_.data() + size_t(i) * stageStride_ + len[i] - (kSasBlockSamples + 1);
        // The last 29 staged samples are the newest block and the sample before it, the layout
        // that decodeAt leaves too.
        for (int k = 0; k <= kSasBlockSamples; ++k) voice_[i].buf[k] = st[k];
    }
    for (int i = 0; i < voices_; ++i)
        if (voice_[i].playing) mixVoice(i, acc, stage_.data() + size_t(i) * stageStride_, len[i] - 1, more[i]);
    // Clamped to 16 bits by the saturating pack, eight at a time (a grain is a multiple of 32 frames).
    for (int i = 0; i < 2 * grain_; i += 8) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc + i + 4));
        // With dry off the output is silence, but the voices have been mixed and moved on as
        // usual.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), dry_ ? _mm_packs_epi32(lo, hi) : _mm_setzero_si128());
    }
    return 0;
}

// ---- the shared mixer

namespace {
std::mutex gSasLock;
SasMixer& shared() {
    // Built on first use, so it does not depend on the order in which other statics are set up.
    static SasMixer m;
    return m;
}
}  // namespace

// Expands to two statements, the lock and the return, so it has to be the whole body of a
// function. A setter called from another thread waits until a running core has finished its grain.
#define SAS_CALL(expr)                        \
    std::lock_guard<std::mutex> g(gSasLock);  \
    return shared().expr

int __sceSasInit(int grain, int maxVoices, int outputMode, int sampleRate) { SAS_CALL(init(grain, maxVoices, outputMode, sampleRate)); }
int __sceSasExit() { SAS_CALL(exit()); }
int __sceSasSetVoice(int voice, const void* data, int size, int loop) { SAS_CALL(setVoice(voice, data, size, loop)); }
int __sceSasSetPitch(int voice, int pitch) { SAS_CALL(setPitch(voice, pitch)); }
int __sceSasSetVolume(int voice, int left, int right, int wetLeft, int wetRight) {
    SAS_CALL(setVolume(voice, left, right, wetLeft, wetRight));
}
int __sceSasSetSimpleADSR(int voice, u32 env1, u32 env2) { SAS_CALL(setSimpleADSR(voice, env1, env2)); }
int __sceSasSetKeyOn(int voice) { SAS_CALL(setKeyOn(voice)); }
int __sceSasSetKeyOff(int voice) { SAS_CALL(setKeyOff(voice)); }
int __sceSasGetEnvelopeHeight(int voice) { SAS_CALL(getEnvelopeHeight(voice)); }
u32 __sceSasGetEndFlag() { SAS_CALL(getEndFlag()); }
int __sceSasSetEffectType(int type) { SAS_CALL(setEffectType(type)); }
int __sceSasSetEffect(int dryOn, int wetOn) { SAS_CALL(setEffect(dryOn, wetOn)); }
int __sceSasSetEffectVolume(int left, int right) { SAS_CALL(setEffectVolume(left, right)); }
int __sceSasCore(void* out) { SAS_CALL(core(static_cast<s16*>(out))); }

#undef SAS_CALL
