// qal-view, run as a program on the sample figure and its walk.
#include "anim_writer.h"
#include "character_samples.h"
#include "model_samples.h"
#include "packed_writer.h"
#include "texture_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// What a run printed on standard output and standard error, and its exit status.
struct Said {
    int rc;
    std::string out;
};
Said runSaying(const std::string& args, const fs::path& file) {
    const int rc = std::system((tool() + " " + args + " >" + file.string() + " 2>&1").c_str());
    std::ifstream in(file);
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

TEST_F(ViewTool, ModelsWithoutTexturesAreDrawnWholeAndLit) {
    const std::pair<const char*, mdlw::Model> models[] = {
        {"football", mdlw::football()}, {"pitch", mdlw::pitch()}, {"goal", mdlw::goalFrame()}, {"figure", mdlw::figure()}};
    for (const auto& [name, m] : models) {
        SCOPED_TRACE(name);
        const std::string file = std::string(name) + ".mdl";
        writeFile(dir / file, mdlw::build(m));
        const Said said = runSaying(path(file.c_str()) + " --out " + (dir / name).string(), dir / "said.txt");
        ASSERT_EQ(said.rc, 0) << said.out;
        EXPECT_NE(said.out.find("drawn untextured"), std::string::npos) << said.out;
        texw::Picture p;
        ASSERT_TRUE(texw::readPng((dir / name / "frame_000.png").string(), &p));
        // The model's pixels: neither the green ground nor its darker shadow.
        std::vector<u32> colours;
        int x0 = 480, y0 = 272, x1 = -1, y1 = -1;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const u32 c = p.at(x, y);
                if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
                const Rgb v = px(p, x, y);
                if (v.g - v.r > 12 && v.g - v.b > 12) continue;   // ground or shadow
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        EXPECT_GE(colours.size(), 16u);
        ASSERT_GE(x1, 0) << "nothing of the model is drawn";
        // The whole model is in view, top rows (the figure's head) included, and it is not a speck.
        EXPECT_GT(x0, 0);
        EXPECT_GT(y0, 0);
        EXPECT_LT(x1, p.w - 1);
        EXPECT_LT(y1, p.h - 1);
        EXPECT_TRUE(y1 - y0 >= p.h / 4 || x1 - x0 >= p.w / 4) << x0 << "," << y0 << " " << x1 << "," << y1;
    }
}

TEST_F(ViewTool, ATextureFileOfAnotherKindIsRefusedByItsKind) {
    const Said model = runSaying(path("figure.mdl") + " --tex " + path("figure.mdl") + " --out " + path("k1"), dir / "k1.txt");
    EXPECT_EQ(model.rc, 1);
    EXPECT_NE(model.out.find("a model block, not a texture"), std::string::npos) << model.out;
    const Said anim = runSaying(path("figure.mdl") + " --tex " + path("walk.ska") + " --out " + path("k2"), dir / "k2.txt");
    EXPECT_EQ(anim.rc, 1);
    EXPECT_NE(anim.out.find("a skeletal animation, not a texture"), std::string::npos) << anim.out;
    EXPECT_EQ(anim.out.find("damaged"), std::string::npos) << anim.out;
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

namespace {

// A kit model file holds its six detail versions: each entry is drawn, and
// each differs from the next; an entry past them is an error with no output.
TEST_F(ViewTool, DrawsEachDetailVersionOfAKitModel) {
    writeFile(dir / "kit.bin", packw::packZlib(chrw::kitModelFile(257)));
    std::vector<texw::Picture> shots;
    for (int e = 0; e < 6; ++e) {
        const std::string out = path("kit") + std::to_string(e);
        ASSERT_EQ(run(path("kit.bin") + " --entry " + std::to_string(e) + " --out " + out), 0) << e;
        texw::Picture p;
        ASSERT_TRUE(texw::readPng(out + "/frame_000.png", &p)) << e;
        shots.push_back(p);
    }
    for (int e = 1; e < 6; ++e) EXPECT_NE(shots[e].rgba, shots[e - 1].rgba) << e;
    EXPECT_EQ(run(path("kit.bin") + " --entry 6 --out " + path("kit6")), 1);
    EXPECT_FALSE(fs::exists(dir / "kit6"));
    EXPECT_EQ(run(path("kit.bin") + " --entry x --out " + path("kitx")), 1);
}

// Every model file of the sample disc's archives is drawn without options; a
// block of models draws its first one and says so.
TEST_F(ViewTool, DrawsEveryModelFileOfTheSampleDisc) {
    const fs::path usr = fs::path(QAL_BINARY_DIR) / "disc/PSP_GAME/USRDIR";
    if (!fs::exists(usr)) GTEST_SKIP() << "no sample disc";
    const std::string archive = std::string(QAL_BINARY_DIR) + "/qal-archive";
    int files = 0, blocks = 0;
    for (const auto& a : fs::directory_iterator(usr)) {
        if (a.path().extension() != ".cpk") continue;
        const fs::path into = dir / a.path().stem();
        ASSERT_EQ(std::system((archive + " extract " + a.path().string() + " " + into.string() + " >/dev/null 2>&1").c_str()), 0);
        for (const auto& f : fs::directory_iterator(into)) {
            if (f.path().extension() != ".mdl") continue;
            ++files;
            const fs::path out = dir / ("out_" + a.path().stem().string() + "_" + f.path().stem().string());
            const fs::path said = dir / "said.txt";
            const int rc = std::system((tool() + " " + f.path().string() + " --out " + out.string() + " >" + said.string() + " 2>&1").c_str());
            std::ifstream in(said);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << f.path() << ": " << text;
            EXPECT_TRUE(fs::exists(out / "frame_000.png")) << f.path();
            if (text.find(": entry 0 drawn") != std::string::npos) ++blocks;
        }
    }
    EXPECT_GE(files, 46);
    // kits, bodies, heads, balls and the shared lists are blocks of models
    EXPECT_GE(blocks, 40);
}

}  // namespace
