// Free training on the training road: the training data overlay keeps out of
// the phrase image's area, the session loads the image of the sound language,
// starts the training commentary, says its remark and gives the scheduler back
// when TRIANGLE ends it.
#include "support/roads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

TEST(TrainingCommentaryRun, FreeTrainingSpeaksOverItsOwnPhraseImage) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-training-cmt-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, pad = dir / "training.pad", log = dir / "run.log";
    std::ofstream(pad) << roads::script("training");
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --no-draw --frames 1200 --pad-script " + pad.string() + " --log " + log.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    fs::remove_all(dir);

    size_t at = 0;
    for (const char* line : {"ovl: overlay 54 ready in area 7", "training: the free-training screen is up",
                             "ovl: overlay 66 ready in area 15", "training: commentary on team ",
                             "cmt: training start image 66 row 4 set 0", "cmt: said event 0, samples ",
                             "cmt: training over", "training: free training ended",
                             "setup: training over: flow mode 4"}) {
        at = text.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
    }
    // the session speaks only through the training entries: no match commentary starts
    EXPECT_EQ(text.find("cmt: start image"), std::string::npos);
}
