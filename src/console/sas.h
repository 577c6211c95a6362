// The hardware mixer: 32 voices of 16-byte ADPCM blocks, mixed in grains of
// 44.1 kHz stereo s16.
//
// ADPCM block (16 bytes): byte 0 bits 0-3 shift (13-15 act as 9), bits 4-6
// predictor filter (0-4; 5-7 act as 0); byte 1 flags: bit 0 end of data, bit 1
// repeat (jump to the loop start at the end), bit 2 loop start; bytes 2-15 hold
// 28 signed nibbles, low nibble first. A sample is (nibble << 12) >> shift plus
// (f0 * s1 + f1 * s2) / 64, divided as C divides, clamped to s16.
//
// A voice ends its data at an end flag or, when its size is not 0, after `size`
// bytes; it then loops to the last loop-start block it passed (the first block
// when none) if its loop flag or the block's repeat flag is set, and stops
// otherwise (level 0, end flag set).
//
// Envelope words (levels 0..0x7fff; a rate r has shift r >> 2 and step 7 - (r & 3)
// up or -(8 - (r & 3)) down, scaled by 2^(11 - shift) per sample or applied every
// 2^(shift - 11) samples; exponential up is four times slower above 0x6000,
// exponential down scales the step by the level):
//   word 1: bit 15 attack exponential, bits 8-14 attack rate, bits 4-7 decay
//           rate (x 4, exponential down), bits 0-3 sustain level ((n + 1) x 0x800);
//   word 2: bit 15 sustain exponential, bit 14 sustain down, bits 6-12 sustain
//           rate (127 holds), bit 5 release exponential, bits 0-4 release rate (x 4).
//
// Pitch: 4096 is one source sample per output sample (1..16383; 0 refused).
// Levels: 0..4096 (4096 full). Every call is thread-safe; the output is a pure
// function of the call sequence.
#pragma once

#include "console/types.h"

#include <array>
#include <vector>

inline constexpr int kSasVoices = 32;
inline constexpr int kSasMaxGrain = 2048;
inline constexpr int kSasBlockBytes = 16;
inline constexpr int kSasBlockSamples = 28;
inline constexpr int kSasPitchUnity = 4096;
inline constexpr int kSasPitchMax = 0x3fff;
inline constexpr int kSasLevelMax = 4096;
inline constexpr int kSasEnvelopeMax = 0x7fff;

enum : s32 {
    SCE_SAS_ERROR_INVALID_GRAIN = s32(0x80420001),
    SCE_SAS_ERROR_INVALID_MAX_VOICES = s32(0x80420002),
    SCE_SAS_ERROR_INVALID_OUTPUT_MODE = s32(0x80420003),
    SCE_SAS_ERROR_INVALID_SAMPLE_RATE = s32(0x80420004),
    SCE_SAS_ERROR_INVALID_VOICE = s32(0x80420010),
    SCE_SAS_ERROR_INVALID_PITCH = s32(0x80420016),
    SCE_SAS_ERROR_INVALID_VOLUME = s32(0x80420018),
    SCE_SAS_ERROR_INVALID_PARAMETER = s32(0x80420019),
    SCE_SAS_ERROR_INVALID_SIZE = s32(0x8042001A),
    SCE_SAS_ERROR_BUSY = s32(0x80420030),
    SCE_SAS_ERROR_NOT_INIT = s32(0x80420100),
};

// One block's 28 samples; s1 and s2 are the two previous samples, updated.
void sasDecodeBlock(const u8* block, s32& s1, s32& s2, s16 out[kSasBlockSamples]);

// The mixer itself, usable on its own (tests, tools, benchmarks).
class SasMixer {
public:
    SasMixer();
    int init(int grain, int maxVoices, int outputMode, int sampleRate);
    int exit();
    bool open() const { return open_; }
    int grain() const { return grain_; }

    int setVoice(int voice, const void* data, int size, int loop);
    int setPitch(int voice, int pitch);
    int setVolume(int voice, int left, int right, int wetLeft, int wetRight);
    int setSimpleADSR(int voice, u32 env1, u32 env2);
    int setKeyOn(int voice);
    int setKeyOff(int voice);
    int getEnvelopeHeight(int voice) const;
    u32 getEndFlag() const;
    int setEffectType(int type);
    int setEffect(int dryOn, int wetOn);
    int setEffectVolume(int left, int right);
    // One grain of interleaved stereo s16 into out.
    int core(s16* out);

private:
    struct Voice {
        const u8* data = nullptr;
        u32 size = 0;       // 0: up to the end flag
        u32 limit = 0;      // bytes that may be read
        bool loop = false;
        bool playing = false;
        u32 block = 0;      // byte offset of the decoded block
        u32 loopStart = 0;
        u8 flags = 0;       // flags of the decoded block
        int index = 1;      // buf[index] is the newest source sample
        s32 s1 = 0, s2 = 0;
        u32 phase = 0;
        int pitch = kSasPitchUnity;
        int left = 0, right = 0;
        u32 env1 = 0, env2 = 0;
        int envPhase = 0;   // 0 off, 1 attack, 2 decay, 3 sustain, 4 release
        s32 level = 0;
        u32 counter = 0;
        s32 step = 0;
        u32 period = 1;
        u32 basePeriod = 1;
        s32 buf[kSasBlockSamples + 1] = {};  // the sample before the block, then the block
    };
    struct Pending {
        const u8* data = nullptr;
        u32 size = 0;
        bool loop = false;
    };
    bool decodeAt(Voice& v, u32 offset);
    bool decodeNext(Voice& v);
    s64 nextBlock(const Voice& v) const;  // offset of the block after v's, or -1
    void envEnter(Voice& v, int phase);
    void envTick(Voice& v);
    void stop(int voice);
    void mixVoice(int voice, s32* __restrict acc, const s16* __restrict staged, int last, bool more);

    bool open_ = false;
    bool dry_ = true;
    int grain_ = 256;
    int voices_ = kSasVoices;
    u32 endFlags_ = 0xffffffffu;
    std::array<Voice, kSasVoices> voice_;
    std::array<Pending, kSasVoices> pendingData_{};
    std::array<s32, 2 * kSasMaxGrain> acc_{};
    std::vector<s16> stage_;  // each voice's samples for one grain
    size_t stageStride_ = 0;
};

// The console's entry points over one shared mixer.
int __sceSasInit(int grain, int maxVoices, int outputMode, int sampleRate);
int __sceSasExit();
int __sceSasSetVoice(int voice, const void* data, int size, int loop);
int __sceSasSetPitch(int voice, int pitch);
int __sceSasSetVolume(int voice, int left, int right, int wetLeft, int wetRight);
int __sceSasSetSimpleADSR(int voice, u32 env1, u32 env2);
int __sceSasSetKeyOn(int voice);
int __sceSasSetKeyOff(int voice);
int __sceSasGetEnvelopeHeight(int voice);
u32 __sceSasGetEndFlag();
int __sceSasSetEffectType(int type);
int __sceSasSetEffect(int dryOn, int wetOn);
int __sceSasSetEffectVolume(int left, int right);
int __sceSasCore(void* out);
