// qal-stadium, run as a program: info on good and damaged scene files, and
// the day and night renders of the sample stadiums.
#include "scene_writer.h"
#include "texture_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What one run of the tool left: its exit code, or -1 without a normal exit, and its output and
// error text together.
struct ToolRun {
    int rc;
    std::string out;
};

ToolRun run(const std::string& args) {
    const std::string cmd = std::string(QAL_BINARY_DIR) + "/qal-stadium " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    const int rc = p ? ::pclose(p) : -1;
    // When popen fails rc is -1, whose low seven bits are not zero, so WIFEXITED is false and the
    // caller sees -1 with empty text.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, out};
}

// The stream closes on return, so the tool can read the whole file straight after.
void writeFile(const fs::path& p, const std::vector<u8>& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Each test works in a new temporary folder, removed with all the renders and scene files in it.
struct StadiumTool : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/qal-stadium-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(StadiumTool, InfoTellsTheMembersAndRefusesDamage) {
    writeFile(dir / "base.bin", scnw::sampleBaseFile(0, false));
    ToolRun r = run("info " + (dir / "base.bin").string());
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("scene container: 7 members"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("model table of 26 entries, 14 models"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("texture set of"), std::string::npos);
    std::vector<u8> bad = scnw::sampleBaseFile(0, false);
    // The block starts after 32 bytes and holds its member table's offset at byte 4, hence index
    // 36. Only the low byte is read, which holds while that offset is under 256. Entries are four
    // bytes, so table + 4 is member 1's.
    const u32 table = 32 + bad[36];
    bad[table + 4] = 0xff, bad[table + 5] = 0xff, bad[table + 6] = 0xff;   // member 1 points far past the end
    writeFile(dir / "bad.bin", bad);
    r = run("info " + (dir / "bad.bin").string());
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.out.find("member 1 lies outside the file"), std::string::npos) << r.out;
    writeFile(dir / "short.bin", {1, 2, 3});
    r = run("info " + (dir / "short.bin").string());
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.out.find("too short"), std::string::npos) << r.out;
    // A folder given in place of a file must be refused as well.
    EXPECT_EQ(run("info " + dir.string()).rc, 1);
}

TEST_F(StadiumTool, RenderDrawsTheNightDarkerThanTheDay) {
    ASSERT_EQ(run("render --stadium 1 --out " + (dir / "day").string()).rc, 0);
    // Two frames are asked for so that the second, frame_001, can be compared below.
    const ToolRun r = run("render --stadium 1 --night --frames 2 --out " + (dir / "night").string());
    ASSERT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("base file 74454"), std::string::npos) << r.out;
    texw::Picture day, night;
    ASSERT_TRUE(texw::readPng((dir / "day" / "frame_000.png").string(), &day));
    ASSERT_TRUE(texw::readPng((dir / "night" / "frame_001.png").string(), &night));
    // Adds the three colour bytes of every eighth pixel along row 8: 60 pixels, so at most 60 *
    // 765 = 45900.
    auto sum = [](const texw::Picture& p) {
        long s = 0;
        for (int x = 0; x < 480; x += 8) {
            const u32 c = p.at(x, 8);
            s += (c & 255) + (c >> 8 & 255) + (c >> 16 & 255);
        }
        return s;
    };
    // The night row must have less than half the day's light; being merely darker is not enough.
    EXPECT_LT(sum(night) * 2, sum(day));
    // A stadium number the tool refuses must fail before the output folder is made.
    EXPECT_EQ(run("render --stadium 24 --out " + (dir / "x").string()).rc, 1);
    EXPECT_FALSE(fs::exists(dir / "x"));
}

}  // namespace
