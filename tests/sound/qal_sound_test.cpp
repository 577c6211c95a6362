// qal-sound, run as a program on files of our writers and on the sample disc.
#include "sound/sound_bank.h"
#include "wav_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string tool(const char* name) { return std::string(QAL_BINARY_DIR) + "/" + name; }

// Returns the program's exit code, or -1 if it did not exit normally, so a crash cannot pass for
// the expected refusal codes 1 and 2.
int run(const std::string& cmd) {
    const int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class QalSound : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/qal-sound-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string at(const char* name) const { return (dir / name).string(); }
};

}  // namespace

TEST_F(QalSound, EncodesAndDecodesAWav) {
    std::vector<s16> sine(5000);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = s16(15000 * std::sin(2 * M_PI * 300 * double(i) / 22050));
    std::string err;
    ASSERT_TRUE(wavio::write(at("in.wav"), sine, 1, 22050, err)) << err;
    ASSERT_EQ(run(tool("qal-sound") + " adpcm-encode " + at("in.wav") + " " + at("x.adpcm")), 0);
    // Each block of 16 bytes holds 28 samples, and a part block is rounded up: 5,027 / 28 gives
    // 179 blocks, 2,864 bytes. That leaves no room for a header.
    EXPECT_EQ(fs::file_size(at("x.adpcm")), (5000u + 27) / 28 * 16);
    // The encoded file is blocks only and carries no rate, so the decoder has to be told it.
    ASSERT_EQ(run(tool("qal-sound") + " adpcm-decode " + at("x.adpcm") + " " + at("out.wav") + " --rate 22050"), 0);
    std::vector<s16> back;
    u32 rate = 0;
    ASSERT_TRUE(wavio::read(at("out.wav"), back, rate, err)) << err;
    EXPECT_EQ(rate, 22050u);
    // 179 blocks decode to 5,012 samples; the last 12 are padding, and only the first 5,000 are
    // compared.
    ASSERT_GE(back.size(), sine.size());
    double e = 0;
    for (size_t i = 0; i < sine.size(); ++i) e += std::fabs(double(back[i] - sine[i]));
    // The coding is lossy, so the mean error is bounded instead, at 1 % of the 15,000 peak.
    EXPECT_LT(e / double(sine.size()), 150.0);
}

TEST_F(QalSound, RefusesBadInputAndLeavesNoOutput) {
    std::FILE* f = std::fopen(at("bad.wav").c_str(), "wb");
    // The RIFF and WAVE tags are in place, but the file ends inside the first chunk's header, so a
    // look at the tags alone would not refuse it.
    std::fputs("RIFF....WAVEjunk", f);
    std::fclose(f);
    EXPECT_EQ(run(tool("qal-sound") + " adpcm-encode " + at("bad.wav") + " " + at("o.adpcm")), 1);
    EXPECT_FALSE(fs::exists(at("o.adpcm")));
    EXPECT_EQ(run(tool("qal-sound") + " adpcm-decode " + at("none") + " " + at("o.wav")), 1);
    EXPECT_EQ(run(tool("qal-sound") + " adpcm-decode a b --rate 5"), 1);
    // A command line without its arguments exits with 2, apart from the 1 for input that cannot be
    // used.
    EXPECT_EQ(run(tool("qal-sound") + " play"), 2);
    EXPECT_EQ(run(tool("qal-sound") + " --help"), 0);
    EXPECT_FALSE(fs::exists(at("o.wav")));
}

TEST_F(QalSound, PlaysTheSampleDiscsSounds) {
    const std::string archive = std::string(QAL_BINARY_DIR) + "/disc/PSP_GAME/USRDIR/0TEXT.cpk";
    ASSERT_TRUE(fs::exists(archive));
    ASSERT_EQ(run(tool("qal-archive") + " extract " + archive + " " + at("banks")), 0);
    for (const char* id : {"0x8c008001", "0x8c028000", "0x84087833", "0x861478c9"}) {
        const std::string out = at("p.wav");
        ASSERT_EQ(run(tool("qal-sound") + " play " + at("banks") + " " + id + " " + out + " --seconds 1"), 0) << id;
        std::vector<s16> pcm;
        u32 rate = 0;
        std::string err;
        ASSERT_TRUE(wavio::read(out, pcm, rate, err)) << err;
        EXPECT_EQ(rate, 44100u);
        // One second at 44,100 Hz, as asked for with --seconds.
        EXPECT_EQ(pcm.size(), 44100u);
        int peak = 0;
        for (s16 v : pcm) peak = std::max(peak, std::abs(int(v)));
        // Silence of the right length would pass the checks above; the peak shows that something
        // is heard.
        EXPECT_GT(peak, 1000) << id;
        // Removed so that the next id cannot pass on this one's file.
        fs::remove(out);
    }
    EXPECT_EQ(run(tool("qal-sound") + " play " + at("banks") + " 0x8c0083ff " + at("q.wav")), 1);  // no entry 1023
    EXPECT_EQ(run(tool("qal-sound") + " play " + at("banks") + " 0x82000005 " + at("q.wav")), 1);  // a control code
    EXPECT_FALSE(fs::exists(at("q.wav")));
}

TEST_F(QalSound, SampleDiscBanksFitTheirSlotsAndTheBuiltInTable) {
    const std::string archive = std::string(QAL_BINARY_DIR) + "/disc/PSP_GAME/USRDIR/0TEXT.cpk";
    ASSERT_EQ(run(tool("qal-archive") + " extract " + archive + " " + at("banks")), 0);
    struct { const char* name; u32 slot; } slots[] = {
        {"00_SYSTEM.tx", 1488}, {"01_PLAY.tx", 13936}, {"02_CL_GAME.tx", 30048}, {"05_CZ_GAME.tx", 9008},
        {"06_RDC_YAJI.tx", 5216}, {"bank00.hx", 2576}, {"bank01.hx", 10512}, {"bank00.bx", 53088},
        {"bank01.bx", 844592},
    };
    // The slot sizes are upper limits; a smaller file fits.
    for (auto s : slots) EXPECT_LE(fs::file_size(dir / "banks" / s.name), s.slot) << s.name;
    for (u32 body = 0; body < 2; ++body) {
        const std::string n = body ? "bank01" : "bank00";
        std::vector<u8> hx, bx;
        for (auto [path, out] : {std::pair{n + ".hx", &hx}, std::pair{n + ".bx", &bx}}) {
            std::ifstream in(dir / "banks" / path, std::ios::binary);
            out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        u32 count = 0;
        const SampleInfo* table = sdrvBuiltinSamples(body, &count);
        const BankView v = bankView(hx.data(), u32(hx.size()));
        u32 end = 0;
        for (u32 k = 0; k < count; ++k) {
            const u32 rec = hxRecord(v, HxTable::SampleData, k, kHxSampleDataSize);
            ASSERT_NE(rec, 0u) << n << " " << k;
            const u32 off = v.u32at(rec);
            // The samples lie end to end in table order: each must start where the one before
            // stopped, with no gap or overlap.
            EXPECT_EQ(off, end) << n << " " << k;
            end = off + table[k].size;
            // Stops the test before the next line could read past the body.
            ASSERT_LE(end, bx.size());
            // The last 16-byte block starts at end - 16 and its flags are the second byte, hence
            // end - 15. The low two bits are 3 for a looping sample and 1 for one that just ends.
            EXPECT_EQ(bx[end - 15] & 3, table[k].loop ? 3 : 1) << n << " sample " << k;  // last block's flags
        }
        // Together with the offsets this shows that the built-in table accounts for every byte of
        // the body.
        EXPECT_EQ(end, bx.size());
    }
}
