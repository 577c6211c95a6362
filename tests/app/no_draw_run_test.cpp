// A run without drawing is the drawn run in all but the picture: the friendly
// road from an empty card to its end, once with --no-draw and once drawn,
// gives the same log, the same sound and the same card, byte for byte.
#include "support/shared_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> filesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) files[fs::relative(it->path(), root).string()] = sharedrun::slurp(it->path());
    return files;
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

}  // namespace
