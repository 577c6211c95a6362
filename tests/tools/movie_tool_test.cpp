// qal-movie make and dump, run as programs.
#include "texture_writer.h"
#include "wav_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

int run(const std::string& args) {
    // Both output streams are dropped, so the tests judge the program by its exit status and the
    // files it leaves.
    const int rc = std::system((std::string(QAL_BINARY_DIR) + "/qal-movie " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

TEST(MovieTool, MakeThenDumpGivesThePicturesAndTheSoundBack) {
    char tmpl[] = "/tmp/qal-movie-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    fs::create_directories(dir / "in");
    for (int i = 0; i < 3; ++i) {
        texw::Picture p;
        p.w = 480, p.h = 272;
        // Every byte of picture i, alpha included, is 40 * i, so the pictures differ and a frame
        // out of order would show.
        p.rgba.assign(480 * 272 * 4, u8(40 * i));
        // One odd pixel in the last column of the last row shows that the far corner survives the
        // trip.
        p.set(479, 271, 0xff0000ffu);
        ASSERT_TRUE(texw::writePng((dir / "in" / ("p" + std::to_string(i) + ".png")).string(), p));
    }
    std::string err;
    // 22.05 kHz in, twice the samples out.
    ASSERT_TRUE(wavio::write((dir / "s.wav").string(), std::vector<s16>(3000, 5000), 1, 22050, err)) << err;
    // Without the word make, the folder's path stands where the command belongs, and the status is
    // 2.
    ASSERT_EQ(run((dir / "in").string() + " " + (dir / "s.wav").string() + " " + (dir / "m.mov").string()), 2);
    ASSERT_EQ(run("make " + (dir / "in").string() + " " + (dir / "s.wav").string() + " " + (dir / "m.mov").string()), 0);
    ASSERT_EQ(run("dump " + (dir / "m.mov").string() + " " + (dir / "out").string()), 0);
    for (int i = 0; i < 3; ++i) {
        texw::Picture p;
        ASSERT_TRUE(texw::readPng((dir / "out" / ("frame_00" + std::to_string(i) + ".png")).string(), &p));
        // All four bytes are equal, so picture 2 reads 80 * 0x01010101 = 0x50505050.
        EXPECT_EQ(p.at(0, 0), u32(40 * i) * 0x01010101u);
        EXPECT_EQ(p.at(479, 271), 0xff0000ffu);
    }
    EXPECT_FALSE(fs::exists(dir / "out" / "frame_003.png"));
    std::vector<s16> mono;
    u32 rate = 0;
    ASSERT_TRUE(wavio::read((dir / "out" / "sound.wav").string(), mono, rate, err)) << err;
    EXPECT_EQ(rate, 44100u);
    // 3000 samples doubled are 6000, which need 2.93 units and so fill three, 6144 samples.
    EXPECT_EQ(mono.size(), 6144u);  // three whole units of 2048
    EXPECT_EQ(mono[100], 5000);
    // Sample 6100 lies past the 6000 real ones, in the silent padding.
    EXPECT_EQ(mono[6100], 0);
    EXPECT_EQ(run("dump " + (dir / "s.wav").string() + " " + (dir / "x").string()), 1);
    fs::remove_all(dir);
}
