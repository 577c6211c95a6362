/*
 * Converts display frames to a sound length and writes silent WAV files of a given length.
 */
#include "app/wav_file.h"

#include "console/audio.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// Multiplying first keeps the fraction until the end: 60 frames give 44144, where 735 a frame
// would give 44100.
u64 wavSamplesForFrames(u64 frames) { return frames * kWavRate * 1001 / 60000; }

bool wavWriteSilence(const std::string& path, u64 samples, std::string& error) {
    // The RIFF size field has 32 bits and counts 36 header bytes besides the data, so longer
    // requests are cut to this.
    constexpr u64 maxSamples = (0xFFFFFFFFull - 36) / 4;
    samples = std::min(samples, maxSamples);
    const u32 dataBytes = u32(samples * 4);
    u8 h[44];
    audio::wavHeader(h, samples);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = path + ": cannot be written";
        return false;
    }
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
    std::vector<u8> zeros(65536, 0);
    for (u64 left = dataBytes; ok && left > 0;) {
        std::size_t n = std::size_t(std::min<u64>(left, zeros.size()));
        ok = std::fwrite(zeros.data(), 1, n, f) == n;
        left -= n;
    }
    // fclose comes first so that it runs even after a failed write; it can itself report a failed
    // flush.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = path + ": write failed";
    return ok;
}
