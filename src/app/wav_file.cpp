#include "app/wav_file.h"

#include <algorithm>
#include <cstdio>
#include <vector>

u64 wavSamplesForFrames(u64 frames) { return frames * kWavRate * 1001 / 60000; }

bool wavWriteSilence(const std::string& path, u64 samples, std::string& error) {
    constexpr u32 kChannels = 2, kBytesPerSample = 2;
    const u64 maxSamples = (0xFFFFFFFFull - 36) / (kChannels * kBytesPerSample);
    samples = std::min(samples, maxSamples);
    const u32 dataBytes = u32(samples * kChannels * kBytesPerSample);
    u8 h[44];
    auto put4 = [&](int at, const char* s) { std::copy(s, s + 4, h + at); };
    put4(0, "RIFF");
    wrU32(h + 4, 36 + dataBytes);
    put4(8, "WAVE");
    put4(12, "fmt ");
    wrU32(h + 16, 16);
    wrU16(h + 20, 1);  // PCM
    wrU16(h + 22, kChannels);
    wrU32(h + 24, kWavRate);
    wrU32(h + 28, kWavRate * kChannels * kBytesPerSample);
    wrU16(h + 32, kChannels * kBytesPerSample);
    wrU16(h + 34, 16);
    put4(36, "data");
    wrU32(h + 40, dataBytes);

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
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = path + ": write failed";
    return ok;
}
