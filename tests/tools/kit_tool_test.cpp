// qal-kit dump: every sample kit file gives its three members as pictures,
// member 0 as the writer's source picture; glyph and small-picture files dump
// as plain files; bad input fails cleanly and leaves nothing. qal-kit compose:
// sample clubs' kits composed by the program, and its refusals.
#include "kit_samples.h"
#include "texture_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string tool() { return std::string(QAL_BINARY_DIR) + "/qal-kit"; }

int runStatus(const std::string& cmd) {
    const int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class KitTool : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "qal-kittool-XXXXXX").string();
        ASSERT_NE(::mkdtemp(t.data()), nullptr);
        dir = t;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path put(const std::string& name, const std::vector<u8>& bytes) {
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    int dump(const fs::path& file, const std::string& out, const std::string& opt = "") {
        return runStatus(tool() + " dump " + file.string() + " " + (dir / out).string() + " " + opt);
    }
    static size_t pictures(const fs::path& d) {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(d)) n += e.path().extension() == ".png";
        return n;
    }
};

TEST_F(KitTool, EverySampleKitFileGivesThreePicturesAndItsSourceFirst) {
    for (int kit = 0; kit < 4; ++kit) {
        SCOPED_TRACE(kit);
        const std::string out = "kit" + std::to_string(kit);
        ASSERT_EQ(dump(put(out + ".kit", kits::wholeKitFile(kit)), out), 0);
        EXPECT_EQ(pictures(dir / out), 3u);
        texw::Picture p;
        ASSERT_TRUE(texw::readPng((dir / out / "0.png").string(), &p));
        const kitw::Indexed src = kits::wholeKit(kit);
        ASSERT_EQ(p.w, 512);
        ASSERT_EQ(p.h, 256);
        EXPECT_EQ(p.rgba, kitw::toRgba(src));
    }
    for (int k = 0; k < 8; ++k) {
        const std::string out = "part" + std::to_string(k);
        ASSERT_EQ(dump(put(out + ".kit", kits::partFile(k)), out), 0) << k;
        EXPECT_EQ(pictures(dir / out), 3u) << k;
    }
    // a scrambled file read as plain only is refused
    EXPECT_NE(dump(dir / "kit0.kit", "plainonly", "--plain"), 0);
    EXPECT_FALSE(fs::exists(dir / "plainonly"));
}

TEST_F(KitTool, GlyphAndSmallPictureFilesArePlain) {
    ASSERT_EQ(dump(put("numbers.gly", kits::numberGlyphFile(0)), "numbers", "--plain"), 0);
    EXPECT_EQ(pictures(dir / "numbers"), 3u);   // the sheet and its two palettes
    texw::Picture strip;
    ASSERT_TRUE(texw::readPng((dir / "numbers" / "1.png").string(), &strip));
    EXPECT_EQ(strip.w, 16);
    EXPECT_EQ(strip.h, 1);
    ASSERT_EQ(dump(put("small.tex", kits::smallPictureFile(1)), "small"), 0);
    texw::Picture p;
    ASSERT_TRUE(texw::readPng((dir / "small" / "0.png").string(), &p));
    EXPECT_EQ(p.rgba, kitw::toRgba(kits::smallPicture(1)));
}

TEST_F(KitTool, BadInputFailsAndLeavesNothing) {
    std::vector<u8> cut = kits::wholeKitFile(0);
    cut.resize(cut.size() / 2);
    const std::vector<u8> junk(100, 0x5A);
    for (const auto& [name, bytes] : {std::pair{"cut.kit", cut}, {"junk.kit", junk}, {"tiny.kit", std::vector<u8>(10, 0)}}) {
        EXPECT_EQ(dump(put(name, bytes), std::string(name) + ".out"), 1) << name;
        EXPECT_FALSE(fs::exists(dir / (std::string(name) + ".out"))) << name;
    }
    EXPECT_EQ(dump(dir / "missing.kit", "m"), 1);
    EXPECT_EQ(runStatus(tool() + " dump"), 2);
    EXPECT_EQ(runStatus(tool() + " frob a b"), 2);
    EXPECT_EQ(runStatus(tool() + " --help"), 0);
}

// qal-kit compose: the program composes a sample club's kit on side 0 of its
// first match and the tool writes it with the player's name and number.
class KitCompose : public KitTool {
protected:
    int compose(const std::string& args, const std::string& out) {
        return runStatus(tool() + " compose " + args.substr(0, args.find(' ')) + " " + (dir / out).string() +
                         (args.find(' ') == std::string::npos ? "" : args.substr(args.find(' '))));
    }
    // Pixels whose lightness stands apart from the background's by a quarter of the range.
    static int legible(const texw::Picture& p, int x0, int y0, int w, int h, u32 back) {
        const auto light = [](u32 c) { return int(c & 255) * 3 + int(c >> 8 & 255) * 6 + int(c >> 16 & 255); };
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) n += std::abs(light(p.at(x, y)) - light(back)) > 640;
        return n;
    }
    static int opaque(const texw::Picture& p, int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) n += (p.at(x, y) >> 24) != 0;
        return n;
    }
};

// Shirt, shorts and socks cells of the kit area: for the bank club the colours
// of the team's kit record, as 5-5-5 colours widened to eight bits; for the
// parts club the shirt's flat cloth in its record's colour at full strength
// (a dark colour lifted by a fifth of what it lacks of 248).
TEST_F(KitCompose, SampleClubsKitsComeOutWithNameAndNumber) {
    if (!fs::exists(fs::path(QAL_BINARY_DIR) / "disc" / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    struct Case {
        const char* args;
        int record;        // the bank club's kit record it wears; -1 a parts kit
        u32 partsShirt;    // a parts kit's shirt between its stripes
    } cases[] = {{"68 --kit 1", 1, 0},
                 {"68 --kit 3", 3, 0},
                 {"69 --kit 1", -1, 0x0080F8u},   // record (248, 128, 0)
                 {"69 --kit 3 --player 123", -1, 0x3E3E3Eu}};  // record (16, 16, 16) lifted to 62
    std::vector<texw::Picture> pics;
    const int cells[3][2] = {{100, 100}, {100, 200}, {400, 220}};   // shirt, shorts, socks
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string out = "kit" + std::to_string(pics.size()) + ".png";
        ASSERT_EQ(compose(c.args, out), 0);
        texw::Picture p;
        ASSERT_TRUE(texw::readPng((dir / out).string(), &p));
        ASSERT_EQ(p.w, 512);
        ASSERT_EQ(p.h, 320);
        EXPECT_EQ(opaque(p, 0, 0, 512, 256), 512 * 256);
        if (c.record >= 0) {
            for (int i = 0; i < 3; ++i) {
                const u16 want = kits::kClubAKitRecords[c.record][i];
                const u32 rgb = (want & 31u) << 3 | (want >> 5 & 31u) << 11 | (want >> 10 & 31u) << 19;
                EXPECT_EQ(p.at(cells[i][0], cells[i][1]) & 0xFFFFFFu, rgb) << cells[i][0] << "," << cells[i][1];
            }
        } else {
            EXPECT_EQ(p.at(116, 100) & 0xFFFFFFu, c.partsShirt);
        }
        // the name and the number drawn from the kit's glyph sheets on the
        // shirt's colour, their fill and edge standing out from it
        const u32 shirt = p.at(300, 300);
        EXPECT_EQ(shirt, p.at(c.record >= 0 ? 100 : 116, 100) | 0xFF000000u) << "the shirt's colour, not a stripe's";
        EXPECT_EQ(opaque(p, 0, 256, 512, 64), 512 * 64);
        EXPECT_GT(legible(p, 320, 256, 64, 64, shirt), 200);
        EXPECT_GT(legible(p, 0, 256, 256, 64, shirt), 200);
        EXPECT_EQ(legible(p, 256, 256, 64, 64, shirt), 0);
        pics.push_back(std::move(p));
    }
    ASSERT_EQ(pics.size(), 4u);
    EXPECT_NE(pics[0].at(100, 100), pics[1].at(100, 100)) << "team 68's kits 1 and 3";
    EXPECT_NE(pics[2].at(100, 100), pics[3].at(100, 100)) << "team 69's kits 1 and 3";
}

TEST_F(KitCompose, EachRefusalExitsOneAndWritesNothing) {
    if (!fs::exists(fs::path(QAL_BINARY_DIR) / "disc" / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    for (const char* args : {"370", "69 --kit 4", "69 --kit -1", "69 --player 5", "69 --player x", "400", "x"}) {
        EXPECT_EQ(compose(args, "bad.png"), 1) << args;
        EXPECT_FALSE(fs::exists(dir / "bad.png")) << args;
        EXPECT_FALSE(fs::exists(dir / "bad.png.partial")) << args;
    }
    EXPECT_EQ(runStatus(tool() + " compose 69 " + (dir / "o.png").string() + " --disc " + (dir / "nodisc").string()), 1);
    EXPECT_FALSE(fs::exists(dir / "o.png"));
    EXPECT_EQ(runStatus(tool() + " compose 69"), 2);
}

}  // namespace
