// qal-movie: movies in our container, for people.
//
//   qal-movie make PNGDIR WAV OUT
//   qal-movie dump MOVIE OUTDIR
#include "movie_writer.h"
#include "texture_writer.h"
#include "wav_io.h"

#include "console/codec/mpeg.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Packs a folder of PNG pictures and a WAV file into a movie, or takes a movie apart again. Making
// reads all pictures and the sound into memory, brings the sound to 44.1 kHz stereo and builds the
// movie in one go. Dumping walks the movie with two callbacks: pictures are written as they
// arrive, while sound is gathered and written after the walk.
const char* kUsage =
    "usage: qal-movie make PNGDIR WAV OUT\n"
    "       qal-movie dump MOVIE OUTDIR\n"
    "\n"
    "make  packs the PNG pictures of PNGDIR (480 x 272, in name order, 29.97 a\n"
    "      second) and the sound of a 16-bit WAV file (mixed down to mono, played\n"
    "      on both sides at 44.1 kHz) into a movie\n"
    "dump  writes a movie's pictures as OUTDIR/frame_NNN.png and its sound as\n"
    "      OUTDIR/sound.wav (44.1 kHz stereo, the priming unit left out)\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "qal-movie: %s\n", message.c_str());
    return 1;
}

// Linear resampling to 44.1 kHz, then the same sample on both sides.
std::vector<s16> toStereo(const std::vector<s16>& mono, u32 rate) {
    std::vector<s16> out;
    if (mono.empty() || rate == 0) return out;
    // Output length in sample pairs: 1000 samples at 22050 Hz give 2000 pairs, 4000 values. The
    // product is taken in 64 bits so that long sounds don't overflow it.
    const size_t n = size_t(u64(mono.size()) * qmov::kAudioRate / rate);
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        const double at = double(i) * rate / qmov::kAudioRate;
        // The position splits into a sample and a fraction: at 22050 Hz, i = 3 falls at 1.5,
        // halfway between samples 1 and 2. Both indexes are held to the last sample, which is
        // repeated at the end.
        const size_t k = std::min(size_t(at), mono.size() - 1);
        const double f = at - double(k);
        const double v = mono[k] * (1 - f) + mono[std::min(k + 1, mono.size() - 1)] * f;
        out.push_back(s16(v));
        out.push_back(s16(v));
    }
    return out;
}

int make(const std::string& dir, const std::string& wav, const std::string& out) {
    std::error_code ec;
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".png") names.push_back(e.path());
    // A folder that can't be opened gives an empty loop, so the error is looked at after it.
    if (ec) return fail(dir + ": " + ec.message());
    // Folder order is not defined, so the names set the picture order. They compare as text:
    // 10.png comes before 2.png unless the numbers are padded.
    std::sort(names.begin(), names.end());
    if (names.empty()) return fail(dir + ": no PNG pictures");
    std::vector<std::vector<u8>> pictures;
    for (const fs::path& p : names) {
        texw::Picture pic;
        std::string why;
        if (!texw::readPng(p.string(), &pic, &why)) return fail(p.string() + ": " + why);
        if (pic.w != qmov::kWidth || pic.h != qmov::kHeight) return fail(p.string() + ": not 480 x 272");
        pictures.push_back(std::move(pic.rgba));
    }
    std::vector<s16> mono;
    u32 rate = 0;
    std::string err;
    if (!wavio::read(wav, mono, rate, err)) return fail(err);
    const std::vector<u8> movie = movw::build(pictures, toStereo(mono, rate));
    if (!wavio::writeFile(out, movie, err)) return fail(err);
    std::printf("%s: %zu pictures, %.2f s of sound, %zu bytes\n", out.c_str(), pictures.size(),
                double(mono.size()) / rate, movie.size());
    return 0;
}

int dump(const std::string& in, const std::string& dir) {
    std::ifstream f(in, std::ios::binary);
    if (!f) return fail(in + ": cannot be read");
    const std::vector<u8> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail(dir + ": " + ec.message());
    int pictures = 0, units = 0;
    bool wrote = true;
    std::vector<s16> sound;
    qmov::WalkCalls calls;
    calls.picture = [&](s64, const u8* rgba) {
        texw::Picture p;
        p.w = qmov::kWidth;
        p.h = qmov::kHeight;
        p.rgba.assign(rgba, rgba + qmov::kPictureBytes);
        char name[32];
        std::snprintf(name, sizeof name, "frame_%03d.png", pictures++);
        // Writing comes first in the expression, so later pictures are still tried after a
        // failure, and the failure is kept until the walk ends.
        wrote = texw::writePng((fs::path(dir) / name).string(), p) && wrote;
    };
    calls.sound = [&](s64, const s16* pcm) {
        // Skips the first unit, the priming one; each later one adds kUnitSamples left and right
        // pairs.
        if (units++ > 0) sound.insert(sound.end(), pcm, pcm + qmov::kUnitSamples * 2);
    };
    // A movie cut short fails here, but the pictures written up to that point stay in the folder
    // and no sound file is made.
    if (!qmov::walk(bytes.data(), bytes.size(), calls)) return fail(in + ": not a movie, or cut short");
    std::string err;
    if (!wrote) return fail(dir + ": a picture could not be written");
    if (!wavio::write((fs::path(dir) / "sound.wav").string(), sound, 2, qmov::kAudioRate, err)) return fail(err);
    // The skipped priming unit is taken off the count, and a movie without sound reports 0 instead
    // of -1.
    std::printf("%s: %d pictures, %d sound units\n", in.c_str(), pictures, units > 0 ? units - 1 : 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "make" && argc == 5) return make(argv[2], argv[3], argv[4]);
    if (cmd == "dump" && argc == 4) return dump(argv[2], argv[3]);
    std::fputs(kUsage, stderr);
    return 2;
}
