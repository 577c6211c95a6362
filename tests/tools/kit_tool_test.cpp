// qal-kit dump: every sample kit file gives its three members as pictures,
// member 0 as the writer's source picture; glyph and small-picture files dump
// as plain files; bad input fails cleanly and leaves nothing.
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

}  // namespace
