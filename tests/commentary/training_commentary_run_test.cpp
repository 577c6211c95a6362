// Free training on the training road: the training data overlay keeps out of
// the phrase image's area, the session loads the image of the sound language,
// starts the training commentary, whose remark cuts what is queued and is
// followed by the ball holder's line, heard in the run's WAV, and gives the
// scheduler back when TRIANGLE ends it.
#include "support/roads.h"
#include "support/voice_in_wav.h"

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
    const fs::path dir = tmpl, pad = dir / "training.pad", log = dir / "run.log", wav = dir / "run.wav";
    std::ofstream(pad) << roads::script("training");
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --no-draw --frames 1200 --pad-script " + pad.string() + " --log " + log.string() +
                            " --wav " + wav.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(log, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::ifstream win(wav, std::ios::binary);
    const std::string sound(std::istreambuf_iterator<char>(win), {});
    fs::remove_all(dir);

    size_t at = 0;
    for (const char* line : {"ovl: overlay 54 ready in area 7", "training: the free-training screen is up",
                             "ovl: overlay 66 ready in area 15", "training: commentary on team ",
                             "cmt: training start image 66 row 4 set 0", "cmt: said event 0, samples ",
                             "cmt: said event 1, samples ", "cmt: training over", "training: free training ended",
                             "setup: training over: flow mode 4"}) {
        at = text.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << text;
    }
    // the session speaks only through the training entries: no match commentary starts
    EXPECT_EQ(text.find("cmt: start image"), std::string::npos);

    // The training event only cuts; the samples of the holder's line after it are heard.
    std::string why;
    const std::vector<vwav::Heard> heard = vwav::locate(text, sound, disc, &why);
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_FALSE(heard.empty()) << "free training queues no sample\n" << text;
    for (const vwav::Heard& h : heard) {
        SCOPED_TRACE("sample " + std::to_string(h.id));
        EXPECT_GE(h.score, vwav::kHeard) << "not heard (best at " << h.start / vwav::kRate << " s)";
        EXPECT_GE(h.start, h.said);
    }
}
