// Stream files of the stand-in kit (16-bit PCM WAV): the music, jingle and
// ambience streams 0-80 of the common sound archive, the silent stream 74403
// and the voice bank 74387 (both category 1, so in the common text archive),
// and spoken number phrases 135159-135168 in every language sound archive.
#include "disc.h"

#include "sound_bank_writer.h"
#include "stream_files.h"

#include <cmath>
#include <string>

namespace {

constexpr u32 kRate = 22050;
constexpr u32 kSilentStream = 74403;
constexpr u32 kVoiceBank = 74387;
constexpr u32 kNumberBase = 135159;

const char* const kNumbers[10] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

double note(int semitones) { return 220.0 * std::pow(2.0, semitones / 12.0); }

void addStreams(mkdisc::Disc& disc) {
    for (u32 i = 0; i <= 80; ++i) {
        // Menu music (74-80) runs longer; the rest are short stings.
        const bool menu = i >= 74;
        const int root = int(i % 12);
        const std::vector<s16> pcm =
            streams::tune({note(root), note(root + 4), note(root + 7)}, menu ? 3.0 : 0.6, kRate, 0.35);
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
