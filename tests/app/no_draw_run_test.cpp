// A run without drawing is the drawn run in all but the picture: the friendly
// road from an empty card to its end, once with --no-draw and once drawn,
// gives the same log, the same sound and the same card, byte for byte; a run
// that stops its shots at a frame draws no more after it.
#include "support/shared_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> filesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) files[fs::relative(it->path(), root).string()] = sharedrun::slurp(it->path());
    return files;
}

// The friendly road's two shared runs, made before the tests that read them
// start (a fixture of the suite), so that those do not wait in their slots.
TEST(SharedRuns, TheFriendlyRoadRunsToItsEndTwice) {
    if (!fs::exists(fs::path(QAL_BINARY_DIR) / "qal2010_psp") || !fs::is_directory(fs::path(QAL_BINARY_DIR) / "disc"))
        GTEST_SKIP() << "program or sample disc not built";
    // side by side: the drawn one takes the longer
    auto second = std::async(std::launch::async, [] { return sharedrun::friendly(2); });
    const sharedrun::Run runs[2] = {sharedrun::friendly(1), second.get()};
    for (const sharedrun::Run& r : runs) {
        ASSERT_EQ(r.status, 0) << r.file("out.txt");
        EXPECT_NE(r.log().find("select: set-up menu"), std::string::npos) << r.dir;
    }
}

TEST(NoDrawRun, TheFriendlyWithoutDrawingHasTheDrawnRunsLogSoundAndCard) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp";
    if (!fs::exists(exe) || !fs::is_directory(fs::path(QAL_BINARY_DIR) / "disc")) GTEST_SKIP() << "program or sample disc not built";
    const sharedrun::Run undrawn = sharedrun::friendly(1), drawn = sharedrun::friendly(2);
    ASSERT_EQ(undrawn.status, 0) << undrawn.file("out.txt");
    ASSERT_EQ(drawn.status, 0) << drawn.file("out.txt");
    ASSERT_NE(undrawn.file("command").find("'--no-draw'"), std::string::npos);
    ASSERT_EQ(drawn.file("command").find("'--no-draw'"), std::string::npos);
    EXPECT_NE(undrawn.file("out.txt").find("pictures: none (--no-draw)"), std::string::npos) << undrawn.file("out.txt");

    const std::string log = undrawn.log();
    ASSERT_NE(log.find("select: set-up menu"), std::string::npos) << log;   // the road went to its end
    EXPECT_TRUE(log == drawn.log());   // (a difference of the whole logs is too long to print)
    const std::string wav = undrawn.file("run.wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_TRUE(wav == drawn.file("run.wav"));
    const auto card = filesUnder(undrawn.card());
    EXPECT_FALSE(card.empty());
    EXPECT_TRUE(card == filesUnder(drawn.card()));
}

// The emblem road captures the picture to import it: a run without drawing
// draws from the capture on (and says so), and stores the same emblem on the
// card as the drawn run.
TEST(NoDrawRun, TheEmblemRoadsCaptureDrawsAndStoresTheDrawnRunsCard) {
    if (!fs::exists(fs::path(QAL_BINARY_DIR) / "qal2010_psp") || !fs::is_directory(fs::path(QAL_BINARY_DIR) / "disc"))
        GTEST_SKIP() << "program or sample disc not built";
    const std::string road = roads::script("emblem");
    ASSERT_FALSE(road.empty());
    sharedrun::Spec spec{road, 2115, {}};
    const sharedrun::Run undrawn = sharedrun::get("emblem-undrawn", spec);
    spec.draw = true;
    const sharedrun::Run drawn = sharedrun::get("emblem-drawn", spec);
    ASSERT_EQ(undrawn.status, 0) << undrawn.file("out.txt");
    ASSERT_EQ(drawn.status, 0) << drawn.file("out.txt");
    const std::string resumed = "gfx: drawing from here on: the game captures the picture\n";
    std::string log = undrawn.log();
    const size_t at = log.find(resumed);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(drawn.log().find(resumed), std::string::npos);
    EXPECT_NE(log.find("edit: emblem imported", at), std::string::npos);
    EXPECT_NE(log.find("save: generation 2 written", at), std::string::npos);
    log.erase(at, resumed.size());
    EXPECT_TRUE(log == drawn.log());
    const auto card = filesUnder(undrawn.card());
    EXPECT_FALSE(card.empty());
    EXPECT_TRUE(card == filesUnder(drawn.card()));
}

// --shots-until: the shots up to its frame alone, the same as a run that shoots
// to its end takes them, and the same log and sound.
TEST(NoDrawRun, ShotsUntilAFrameTakesTheShotsUpToItAndTheSameLogAndSound) {
    const fs::path bin = QAL_BINARY_DIR, exe = bin / "qal2010_psp";
    if (!fs::exists(exe) || !fs::is_directory(bin / "disc")) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-shots-until-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    auto run = [&](const std::string& name, const std::string& more) {
        const fs::path d = dir / name;
        fs::create_directories(d);
        const std::string cmd = exe.string() + " --disc " + (bin / "disc").string() + " --ms " + (d / "card").string() +
                                " --frames 40 --shots " + (d / "s").string() +
                                " --shot-every 5 --wav " + (d / "run.wav").string() + " --log " + (d / "run.log").string() +
                                more + " >" + (d / "out.txt").string() + " 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << sharedrun::slurp(d / "out.txt");
        std::string log = sharedrun::slurp(d / "run.log");
        for (size_t at = log.find(d.string()); at != std::string::npos; at = log.find(d.string(), at)) log.replace(at, d.string().size(), "{dir}");
        return log;
    };
    const std::string all = run("all", ""), until = run("until", " --shots-until 12");
    EXPECT_TRUE(all == until);
    EXPECT_TRUE(sharedrun::slurp(dir / "all" / "run.wav") == sharedrun::slurp(dir / "until" / "run.wav"));
    const auto shots = filesUnder(dir / "until" / "s"), full = filesUnder(dir / "all" / "s");
    ASSERT_EQ(shots.size(), 2u);
    for (const char* name : {"shot_00005.png", "shot_00010.png"}) {
        ASSERT_TRUE(shots.count(name)) << name;
        EXPECT_TRUE(shots.at(name) == full.at(name)) << name;
    }
    EXPECT_EQ(full.size(), 8u);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
