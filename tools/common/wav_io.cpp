/*
 * Reads and writes 16-bit PCM WAV data held whole in memory. Reading walks the RIFF chunks until
 * sound data turns up, then hands back interleaved samples, which the mono reader averages frame
 * by frame. Writing builds header and samples in one buffer and passes it to the routine that puts
 * bytes on disk under a temporary name and renames them into place. Failures return false with a
 * message that starts with the path.
 */
#include "wav_io.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace wavio {

bool readInterleaved(const std::string& path, std::vector<s16>& pcm, u32& channels, u32& rate, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::vector<u8> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        error = path + ": not a WAV file";
        return false;
    }
    u32 bits = 0, format = 0;
    channels = 0;
    rate = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const u32 size = rdU32(b.data() + at + 4);
        const size_t body = at + 8;
        // The loop condition guarantees at + 8 <= b.size(), so this subtraction cannot wrap.
        // Comparing this way also avoids adding an untrusted size to an offset.
        if (size > b.size() - body) {
            error = path + ": chunk '" + id + "' runs past the end of the file";
            return false;
        }
        if (id == "fmt " && size >= 16) {
            format = rdU16(b.data() + body);
            channels = rdU16(b.data() + body + 2);
            rate = rdU32(b.data() + body + 4);
            bits = rdU16(b.data() + body + 14);
        } else if (id == "data") {
            // The format fields stay 0 until a "fmt " chunk is met, so a data chunk that comes
            // first is refused here. The channel check also protects the division below, and the
            // one in read().
            if (format != 1 || bits != 16 || channels == 0) {
                error = path + ": only 16-bit PCM WAV files are read";
                return false;
            }
            // Rounds down to whole frames: 10 bytes of stereo give 10 / 4 = 2 frames, so 4
            // samples, and the last 2 bytes are dropped.
            const size_t frames = size / (2 * channels);
            pcm.resize(frames * channels);
            for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = s16(rdU16(b.data() + body + 2 * i));
            return true;
        }
        // RIFF chunks are padded to an even length that the size field leaves out: a 5-byte chunk
        // with its body at 20 puts the next header at 26.
        at = body + size + (size & 1);
    }
    error = path + ": no sound data";
    return false;
}

bool read(const std::string& path, std::vector<s16>& mono, u32& rate, std::string& error) {
    std::vector<s16> pcm;
    u32 channels = 0;
    if (!readInterleaved(path, pcm, channels, rate, error)) return false;
    mono.resize(pcm.size() / channels);
    for (size_t f = 0; f < mono.size(); ++f) {
        // The sum is 32-bit because two s16 values can already exceed s16. Division truncates
        // toward zero: 100 and -51 give 24.
        s32 sum = 0;
        for (u32 c = 0; c < channels; ++c) sum += pcm[f * channels + c];
        mono[f] = s16(sum / s32(channels));
    }
    return true;
}

bool writeFile(const std::string& path, const std::vector<u8>& bytes, std::string& error) {
    const std::string tmp = path + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush()) {
            std::remove(tmp.c_str());
            error = path + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::remove(tmp.c_str());
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

bool write(const std::string& path, const std::vector<s16>& samples, u32 channels, u32 rate, std::string& error) {
    // Samples are counted over all channels, not in frames. Four stereo samples at 22050 Hz give 8
    // data bytes, a RIFF size of 44, 88200 bytes a second and 4 bytes a frame.
    const u32 data = u32(samples.size() * 2);
    std::vector<u8> b(44 + data);
    auto tag = [&](size_t at, const char* t) { std::copy(t, t + 4, b.begin() + long(at)); };
    tag(0, "RIFF");
    wrU32(&b[4], 36 + data);
    tag(8, "WAVE");
    tag(12, "fmt ");
    wrU32(&b[16], 16);
    wrU16(&b[20], 1);
    wrU16(&b[22], u16(channels));
    wrU32(&b[24], rate);
    wrU32(&b[28], rate * channels * 2);
    wrU16(&b[32], u16(channels * 2));
    wrU16(&b[34], 16);
    tag(36, "data");
    wrU32(&b[40], data);
    for (size_t i = 0; i < samples.size(); ++i) wrU16(&b[44 + 2 * i], u16(samples[i]));
    return writeFile(path, b, error);
}

}  // namespace wavio
