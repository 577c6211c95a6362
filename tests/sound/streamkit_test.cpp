// The stream kit: its state machine on a good stream and on one that cannot be
// opened, attenuation, and the two decoders, through the capture sink.
#include "console/audio.h"
#include "console/io.h"
#include "console/log.h"
#include "kits/fskit/fskit.h"
#include "kits/streamkit/streamkit.h"
#include "archive_writer.h"
#include "stream_files.h"
#include "support/console_rig.h"
#include "support/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

void le(std::vector<u8>& v, u32 x, int n) {
    for (int i = 0; i < n; ++i) v.push_back(u8(x >> (8 * i)));
}

// A mono 44.1 kHz WAV from the format's table: RIFF size, "WAVE", a "fmt "
// chunk (PCM 1, channels, rate, byte rate, block align, bits) and "data".
std::vector<u8> monoWav(const std::vector<s16>& pcm) {
    std::vector<u8> v = {'R', 'I', 'F', 'F'};
    le(v, u32(36 + 2 * pcm.size()), 4);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le(v, 16, 4);
    le(v, 1, 2);
    le(v, 1, 2);
    le(v, 44100, 4);
    le(v, 88200, 4);
    le(v, 2, 2);
    le(v, 16, 2);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    le(v, u32(2 * pcm.size()), 4);
    for (s16 s : pcm) le(v, u16(s), 2);
    return v;
}

struct Kit {
    Kit() {
        audio::reset();
        audio::openCapture();
        logCapture(true);
        logClearCaptured();
        skInit();
    }
    ~Kit() {
        skFinish();
        audio::close();
        audio::reset();
        logCapture(false);
    }
};

}  // namespace

TEST(StreamKit, PlaysAWavOnceThenEnds) {
    Kit k;
    std::vector<s16> pcm(2000);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = s16(8000 * std::sin(double(i) * 0.05));
    const std::vector<u8> wav = monoWav(pcm);
    const SkHandle h = skCreate(nullptr, 170490, 2, 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(skGetStat(h), SK_STATE_IDLE);
    skStartMem(h, wav.data(), u32(wav.size()));
    EXPECT_EQ(skGetStat(h), SK_STATE_STARTING);
    skServer();  // opens it and plays one frame
    EXPECT_EQ(skGetStat(h), SK_STATE_PLAYING);
    skPump(2000);
    EXPECT_EQ(skGetStat(h), SK_STATE_ENDED);
    const std::vector<s16> out = audio::captured();
    ASSERT_GE(out.size(), 2 * pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        ASSERT_EQ(out[2 * i], pcm[i]) << i;
        ASSERT_EQ(out[2 * i + 1], pcm[i]) << i;
    }
    // Stop returns it to idle; a new start plays again, 6 dB down.
    skStop(h);
    EXPECT_EQ(skGetStat(h), SK_STATE_IDLE);
    audio::clearCaptured();
    skSetOutVol(h, -60);
    skStartMem(h, wav.data(), u32(wav.size()));
    skServer();
    const std::vector<s16> quiet = audio::captured();
    ASSERT_GE(quiet.size(), 200u);
    const double g = std::pow(10.0, -0.3);
    for (size_t i = 0; i < 100; ++i) EXPECT_NEAR(quiet[2 * i], pcm[i] * g, 2.0) << i;
    // Paused, nothing plays.
    skSetPause(h, 1);
    audio::clearCaptured();
    skPump(1000);
    EXPECT_TRUE(audio::captured().empty() || std::all_of(audio::captured().begin(), audio::captured().end(),
                                                         [](s16 v) { return v == 0; }));
    skDestroy(h);
}

TEST(StreamKit, AStreamThatCannotBeOpenedEnds) {
    Kit k;
    const SkHandle h = skCreate(nullptr, 207354, 2, 2);
    const u8 junk[16] = {'R', 'I', 'F', 'F', 0xff, 0xff, 0xff, 0xff, 'W', 'A', 'V', 'E'};
    struct Case {
        const char* what;
        void (*start)(SkHandle, const u8*);
    } cases[] = {
        {"member", [](SkHandle x, const u8*) { skStartAfs(x, 0, 4242); }},
        {"host0:/none.wav", [](SkHandle x, const u8*) { skStartFname(x, "host0:/none.wav"); }},
        {"memory block", [](SkHandle x, const u8* j) { skStartMem(x, j, 16); }},
    };
    for (const Case& c : cases) {
        logClearCaptured();
        c.start(h, junk);
        skServer();
        EXPECT_EQ(skGetStat(h), SK_STATE_ENDED) << c.what;
        std::string log;
        for (const std::string& l : logCaptured()) log += l + "\n";
        EXPECT_NE(log.find("streamkit: cannot open"), std::string::npos) << c.what;
        EXPECT_NE(log.find(c.what), std::string::npos) << log;
    }
}

// Archive members play whether stored plain (read a chunk at a time) or
// compressed (loaded whole): neither asks the file kit for what it refuses.
TEST(StreamKit, ArchiveMembersPlayStoredAndCompressed) {
    Kit k;
    char tmpl[] = "/tmp/qal-skcpk-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    io::reset();
    io::setRoot("disc0:", dir);
    const u32 config[kFsCfgWords] = {0, 6, 6, 0, 2, 0, 6, 10, 256};
    std::vector<u8> work(size_t(fsWorkSize(config)));
    ASSERT_EQ(fsInit(config, work.data(), u32(work.size())), 0);
    std::vector<s16> pcm(6000);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = s16((i / 50) % 2 ? 3000 : -3000);   // compresses well
    const std::vector<u8> wav = monoWav(pcm);
    const std::vector<u8> cpk = cpkBuild({{7, "", "packed.wav", wav, true, ""}, {8, "", "plain.wav", wav, false, ""}});
    std::ofstream(dir + "/S.cpk", std::ios::binary).write(reinterpret_cast<const char*>(cpk.data()), std::streamsize(cpk.size()));
    std::vector<u8> table(16384);
    const FsBinder b = fsBinderCreate();
    ASSERT_NE(fsBindCpk(b, "disc0:/S.cpk", table.data(), u32(table.size())), 0);
    fsServer();
    EXPECT_EQ(fsIsCompressedById(b, 7), 1);
    EXPECT_EQ(fsIsCompressedById(b, 8), 0);
    EXPECT_EQ(fsIsCompressedById(b, 9), 0);
    const SkHandle h = skCreate(nullptr, 170490, 2, 1);
    for (u32 id : {7u, 8u}) {
        logClearCaptured();
        audio::clearCaptured();
        skStartAfs(h, b, id);
        skServer();
        EXPECT_EQ(skGetStat(h), SK_STATE_PLAYING) << id;
        skPump(6000);
        EXPECT_EQ(skGetStat(h), SK_STATE_ENDED) << id;
        const std::vector<s16> out = audio::captured();
        ASSERT_GE(out.size(), 2 * pcm.size()) << id;
        for (size_t i = 0; i < pcm.size(); ++i) ASSERT_EQ(out[2 * i], pcm[i]) << id << " at " << i;
        for (const std::string& l : logCaptured()) EXPECT_EQ(l.find("fskit:"), std::string::npos) << id << ": " << l;
        skStop(h);
    }
    skDestroy(h);
    fsBinderDestroy(b);
    fsFinish();
    io::setRoot("disc0:", "");
    std::filesystem::remove_all(dir);
}

TEST(StreamKit, DecodersConvertToTheOutputRate) {
    // 22.05 kHz stereo WAV: every input frame becomes two output frames, the
    // even ones the input frames themselves.
    std::vector<s16> st = {100, -100, 200, -200, 300, -300};
    std::vector<s16> out;
    ASSERT_TRUE(skDecode(streams::wavBytes(st, 2, 22050).data(), u32(streams::wavBytes(st, 2, 22050).size()), out));
    ASSERT_EQ(out.size(), 2 * st.size());
    for (size_t f = 0; f < 3; ++f) EXPECT_EQ(out[4 * f], st[2 * f]) << f;
    EXPECT_GT(out[2], 100);
    EXPECT_LT(out[2], 200);

    // A tone at each rate keeps its level at 44.1 kHz, and no mirror image of
    // it (nor a fold from above 22.05 kHz) lands above 16 kHz; stepped up
    // frame by frame, the 22.05 kHz tone's image at 19.05 kHz is loud.
    struct Case {
        u32 rate;
        double hz;
        bool heard;   // at -6 dBFS; else nothing at all above -76
    } cases[] = {{22050, 3000, true}, {8000, 1000, true}, {32000, 5000, true}, {48000, 7000, true}, {48000, 23500, false}};
    for (const Case& c : cases) {
        std::vector<s16> in(size_t(c.rate) * 2 / 5 * 2);
        for (size_t i = 0; i < in.size() / 2; ++i)
            in[2 * i] = in[2 * i + 1] = s16(std::lround(16384 * std::sin(2 * M_PI * c.hz * double(i) / c.rate)));
        const std::vector<u8> wav = streams::wavBytes(in, 2, c.rate);
        ASSERT_TRUE(skDecode(wav.data(), u32(wav.size()), out)) << c.rate;
        EXPECT_EQ(out.size() / 2, u64(in.size() / 2) * 44100 / c.rate) << c.rate;
        const size_t at = 4000;
        if (c.heard) {
            EXPECT_NEAR(spectrum::binLevel(out, at, spectrum::binOf(c.hz, 44100), 2, 1), -6.0, 1.5) << c.rate;
        }
        EXPECT_LT(spectrum::loudestAbove(out, at, c.heard ? 16000 : 0, 44100, 2, 0), -76.0) << c.rate << " " << c.hz;
    }
    std::vector<s16> tone(22050), stepped(2 * tone.size());
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = s16(std::lround(16384 * std::sin(2 * M_PI * 3000 * double(i) / 22050)));
    for (size_t i = 0; i < stepped.size(); ++i) stepped[i] = tone[i / 2];
    EXPECT_GT(spectrum::binLevel(stepped, 4000, spectrum::binOf(19050, 44100)), -30.0);

    // 8-bit and truncated headers are refused.
    std::vector<u8> bad = streams::wavBytes(st, 2, 22050);
    bad[34] = 8;
    EXPECT_FALSE(skDecode(bad.data(), u32(bad.size()), out));
    EXPECT_FALSE(skDecode(bad.data(), 20, out));

    // An MP3 made by the encoder of the tool set decodes to about its length.
    if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "no lame";
    const auto dir = std::filesystem::temp_directory_path() / ("qal_sk_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<u8> wav = streams::wavBytes(streams::tune({440}, 1.0, 44100, 0.5), 1, 44100);
    std::ofstream((dir / "a.wav").string(), std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                                    std::streamsize(wav.size()));
    const std::string cmd = "lame --quiet -b 64 " + (dir / "a.wav").string() + " " + (dir / "a.mp3").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in((dir / "a.mp3").string(), std::ios::binary);
    const std::vector<u8> mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(skDecode(mp3.data(), u32(mp3.size()), out));
    EXPECT_NEAR(double(out.size()) / 2, 44100, 3000);
}

// Twenty minutes of an 8 kHz mono WAV file play to their last frame while the
// kit holds only a few chunks of it at a time.
TEST(StreamKit, ALongStreamPlaysInConstantMemory) {
    rig::ScratchDir dir{"sklong"};
    ASSERT_TRUE(dir.ok());
    constexpr u32 kRate = 8000, kSeconds = 20 * 60;
    std::vector<s16> pcm(size_t(kRate) * kSeconds);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = s16((i % 80) * 400 - 16000);
    dir.write("long.wav", streams::wavBytes(pcm, 1, kRate));
    pcm = {};
    io::setRoot("host0:", dir.str());
    const u32 config[kFsCfgWords] = {0, 6, 6, 0, 2, 0, 6, 10, 256};
    std::vector<u8> work(fsWorkSize(config));
    ASSERT_EQ(fsInit(config, work.data(), u32(work.size())), 0);
    Kit k;
    audio::openNull();
    const SkHandle h = skCreate(nullptr, 170490, 2, 1);
    ASSERT_GE(h, 0);
    skStartFname(h, "host0:/long.wav");
    skServer();   // opens it and plays the first grain
    ASSERT_EQ(skGetStat(h), SK_STATE_PLAYING);
    u64 grains = 1;
    while (skGetStat(h) == SK_STATE_PLAYING && grains < 60000) {
        skPump(1024);
        ++grains;
    }
    EXPECT_EQ(skGetStat(h), SK_STATE_ENDED);
    const u64 frames = u64(kSeconds) * 44100;
    EXPECT_EQ(grains, (frames + 1023) / 1024);
    EXPECT_GT(skDecoderHighWater(h), 0u);
    EXPECT_LT(skDecoderHighWater(h), 128u * 1024);   // the whole file is 19 MB, its output 211 MB
    skDestroy(h);
    fsFinish();
    io::setRoot("host0:", "");
}

