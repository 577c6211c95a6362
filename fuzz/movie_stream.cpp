// Fuzz target: a movie read through the MPEG library stand-in, header, packets,
// both streams and the decoders.
#include "console/codec/mpeg.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<u8> movie(data, data + size);
    size_t pixels = 0;
    qmov::WalkCalls calls;
    calls.picture = [&](s64, const u8* rgba) { pixels += rgba[qmov::kPictureBytes - 1]; };
    calls.sound = [&](s64, const s16* pcm) { pixels += u16(pcm[4095]); };
    qmov::walk(movie.data(), movie.size(), calls);
    return pixels == 1 ? 1 : 0;
}
