// Stream files of the stand-in kit (16-bit PCM WAV): the music, jingle and
// ambience streams 0-80 of the common sound archive, the silent stream 74403
// and the voice bank 74387 (both category 1, so in the common text archive),
// and spoken number phrases 135159-135168 in every language sound archive.
#include "disc.h"

#include "sound/crowd_chant.h"
#include "music_samples.h"
#include "sound_bank_writer.h"
#include "stream_files.h"
#include "wav_io.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr u32 kRate = 22050;   // the stream kit steps it up to the output rate through its filter
constexpr u32 kSilentStream = 74403;
constexpr u32 kVoiceBank = 74387;
constexpr u32 kNumberBase = 135159;

const char* const kNumbers[10] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

// A chant's words spoken by espeak-ng at the stream rate; the syllable
// synthesiser stands in where espeak-ng is missing.
std::vector<s16> chantWords(const std::string& words) {
    char path[] = "/tmp/qal-chant-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd >= 0) {
        ::close(fd);
        const std::string cmd = "espeak-ng -s 130 -p 40 -w " + std::string(path) + " '" + words + "' >/dev/null 2>&1";
        std::vector<s16> pcm;
        u32 rate = 0;
        std::string err;
        const bool ok = std::system(cmd.c_str()) == 0 && wavio::read(path, pcm, rate, err) && rate > 0 && !pcm.empty();
        ::unlink(path);
        if (ok) {
            std::vector<s16> out(size_t(double(pcm.size()) * kRate / rate));
            for (size_t i = 0; i < out.size(); ++i) out[i] = pcm[std::min(pcm.size() - 1, size_t(double(i) * rate / kRate))];
            return out;
        }
    }
    return streams::speech(words, kRate);
}

// A chant: the words sung by many voices (copies a little apart in time and
// pitch), hand claps on the beat, over a murmur.
std::vector<s16> chant(const std::string& words, u32 seed) {
    const std::vector<s16> voice = chantWords(words);
    const size_t n = size_t(kRate) * 4;
    std::vector<double> x(n, 0.0);
    u32 r = seed * 2654435761u + 1;
    auto rnd = [&r] { return (r = r * 1664525u + 1013904223u) >> 8 & 0xffff; };
    for (int v = 0; v < 12; ++v) {
        const size_t lag = rnd() % (kRate / 20);
        const double step = 0.94 + 0.12 * double(rnd()) / 65535.0;
        for (size_t rep = 0; rep < 2; ++rep)
            for (size_t i = 0; i < n; ++i) {
                const double src = double(i) * step;
                const size_t at = rep * n / 2 + lag + i;
                if (src >= double(voice.size()) || at >= n) break;
                x[at] += voice[size_t(src)] / 12.0;
            }
    }
    const size_t beat = kRate / 2;
    double lp = 0;
    for (size_t i = 0; i < n; ++i) {
        const double noise = double(rnd()) / 32768.0 - 1.0;
        lp += 0.05 * (noise - lp);
        const size_t inBeat = i % beat;
        const double clap = inBeat < kRate / 60 ? noise * std::exp(-double(inBeat) / 90.0) * 9000 : 0.0;
        x[i] += lp * 2500 + clap;
    }
    std::vector<s16> out(n);
    // Chants sit under the crowd's cheers.
    for (size_t i = 0; i < n; ++i) out[i] = s16(std::clamp(x[i] * 0.45, -30000.0, 30000.0));
    return out;
}

void addChants(mkdisc::Disc& disc) {
    struct Set {
        u32 first;
        const char* words[5];
    };
    static const Set kSets[] = {
        {kChantDefault, {"come on you blues", "we love you", "here we go", "ole ole", "stand up"}},
        {kChantShared, {"allez allez", "sing for the team", "we are here", "na na na", "go go go"}},
        {kChantOwnFirst, {"rovers rovers", "harbour harbour", "blue and white", "rovers till we die", "come on rovers"}},
        {kChantOwnFirst + 5, {"kestrel town", "fly kestrels", "town town town", "red army", "up the kestrels"}},
    };
    for (const Set& set : kSets)
        for (u32 k = 0; k < 5; ++k)
            disc.addCategory(0, set.first + k, streams::wavBytes(chant(set.words[k], set.first + k), 1, kRate),
                             "chant" + std::to_string(set.first + k) + ".wav");
}

void addStreams(mkdisc::Disc& disc) {
    addChants(disc);
    for (u32 i = 0; i <= 80; ++i) {
        // Menu music (74-80, the title's 72 among the jukebox's) and the
        // jukebox tunes (53-71) are 15 s long, eight bars that loop, so that
        // the playlists take turns; the ceremony and entrance streams (31-52)
        // are 3 s fanfares; the rest are short stings.
        const bool tune = i >= 53;
        const bool ceremony = i >= 31 && i <= 52;
        const std::vector<s16> pcm = tune ? music::tune(i, 8, 15.0, kRate, 0.35)
                                          : music::sting(i, ceremony ? 3.0 : 0.6, kRate, 0.35);
        disc.addCategory(0, i, streams::wavBytes(pcm, 1, kRate), "stream" + std::to_string(i) + ".wav");
    }
    disc.addCategory(1, kSilentStream & 0xffff, streams::wavBytes(std::vector<s16>(kRate / 4, 0), 1, kRate),
                     "silent.wav");
    sbw::HxBank bank;
    bank.sampleData = {{0, 44100}};
    bank.samples = {sbw::HxSample{}};
    bank.sampleSets = {{0, 127, {0}}};
    sbw::HxProgram p;
    p.regions = {sbw::HxRegion{}};
    bank.programs = {p};
    disc.addCategory(1, kVoiceBank & 0xffff, sbw::hxBuild(bank), "voice.hx");
    for (u32 n = 0; n < 10; ++n)
        disc.addCategory(2, (kNumberBase + n) & 0xffff, streams::wavBytes(streams::speech(kNumbers[n], kRate), 1, kRate),
                         std::string("num_") + kNumbers[n] + ".wav");
}

}  // namespace

MKDISC_CONTENT(streams, addStreams);
