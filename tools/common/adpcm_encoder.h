// The mixer's ADPCM: an encoder that picks, for every 16-byte block, the
// predictor filter and shift with the smallest error, decoding as the mixer
// does so that rounding never drifts.
#pragma once

#include "console/types.h"

#include <vector>

namespace adpcm {

struct Options {
    bool loop = false;     // the last block repeats to the loop start
    u32 loopStart = 0;     // sample where the loop begins (its block is marked)
    bool shapeNoise = false;   // the rounding noise moved out of the band above 16 kHz
};

// 28 samples a block; the tail is padded with silence and its block carries
// the end flag.
std::vector<u8> encode(const s16* pcm, size_t count, const Options& opt = {});
inline std::vector<u8> encode(const std::vector<s16>& pcm, const Options& opt = {}) {
    return encode(pcm.data(), pcm.size(), opt);
}

// Decodes blocks with the mixer's decoder until an end flag or the end of the data.
std::vector<s16> decode(const u8* data, size_t size);

}  // namespace adpcm
