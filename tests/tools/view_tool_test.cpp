// qal-view, run as a program on the sample figure and its walk.
#include "anim_writer.h"
#include "model_samples.h"
#include "packed_writer.h"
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

std::string tool() { return std::string(QAL_BINARY_DIR) + "/qal-view"; }

int run(const std::string& args) {
    const int rc = std::system((tool() + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void writeFile(const fs::path& p, const std::vector<u8>& b) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

struct Rgb {
    int r, g, b;
};
Rgb px(const texw::Picture& p, int x, int y) {
    const u32 c = p.at(x, y);
    return {int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255)};
}

class ViewTool : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qal-view-test-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile(dir / "figure.mdl", mdlw::build(mdlw::figure()));
        writeFile(dir / "tex.bin", mdlw::modelTextureSet());
        writeFile(dir / "walk.ska", animw::buildSkeletal(animw::figureWalk(), true, true));
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* n) const { return (dir / n).string(); }
};

TEST_F(ViewTool, RendersTheWalk) {
    ASSERT_EQ(run(path("figure.mdl") + " --tex " + path("tex.bin") + " --anim " + path("walk.ska") +
                  " --frames 4 --out " + path("out")),
              0);
    std::vector<texw::Picture> f(4);
    for (int i = 0; i < 4; ++i) {
        char n[32];
        std::snprintf(n, sizeof n, "out/frame_%03d.png", i);
        ASSERT_TRUE(texw::readPng(path(n), &f[i])) << n;
        ASSERT_EQ(f[i].w, 480);
    }
    EXPECT_FALSE(fs::exists(dir / "out" / "frame_004.png"));
    // Frames 1 and 3 are half a cycle apart: where a leg stands in one the
    // ground shows in the other.
    const Rgb ground = px(f[0], 2, 270);
    int legProbes = 0, shadow = 0;
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x) {
            const Rgb a = px(f[1], x, y), b = px(f[3], x, y);
            const bool legA = a.r > 60 && std::abs(a.r - a.g) < 20 && std::abs(a.g - a.b) < 20;
            const bool groundB = b.r == ground.r && b.g == ground.g && b.b == ground.b;
            legProbes += legA && groundB;
            const Rgb s = px(f[0], x, y);
            shadow += s.r + s.g + s.b < 24;
        }
    EXPECT_GT(legProbes, 20);
    // The shadow under the feet is darker than the ground.
    EXPECT_GT(shadow, 100);
    EXPECT_GT(ground.g, 100);
}

TEST_F(ViewTool, RefusesBadInputAndWritesNothing) {
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(run(""), 0);
    EXPECT_NE(run(path("figure.mdl")), 0);  // no --out
    EXPECT_NE(run(path("missing.mdl") + " --out " + path("o1")), 0);
    EXPECT_NE(run(path("tex.bin") + " --out " + path("o2")), 0);  // not a model
    EXPECT_NE(run(path("figure.mdl") + " --frames 0 --out " + path("o3")), 0);
    // An animation for more bones than the model has joints.
    std::vector<u8> walk = animw::buildSkeletal(animw::figureWalk(), true, true);
    walk.resize(walk.size() / 2);
    writeFile(dir / "short.ska", walk);
    EXPECT_NE(run(path("figure.mdl") + " --anim " + path("short.ska") + " --out " + path("o4")), 0);
    for (const char* o : {"o1", "o2", "o3", "o4"}) {
        const fs::path p = dir / o;
        EXPECT_TRUE(!fs::exists(p) || fs::is_empty(p)) << o;
    }
    EXPECT_EQ(run(path("figure.mdl") + " --out " + path("one")), 0);
    EXPECT_TRUE(fs::exists(dir / "one" / "frame_000.png"));
}

// The sample disc holds the model, its textures and the walk packed.
TEST_F(ViewTool, ReadsPackedFilesAsTheDiscHoldsThem) {
    writeFile(dir / "figure.pak", packw::packZlib(mdlw::build(mdlw::figure())));
    writeFile(dir / "tex.pak", packw::packZlib(mdlw::modelTextureSet()));
    writeFile(dir / "walk.pak", packw::packZlib(animw::buildSkeletal(animw::figureWalk(), true, true)));
    EXPECT_EQ(run(path("figure.pak") + " --tex " + path("tex.pak") + " --anim " + path("walk.pak") +
                  " --frames 2 --out " + path("packed")),
              0);
    EXPECT_TRUE(fs::exists(dir / "packed" / "frame_001.png"));
}

}  // namespace
