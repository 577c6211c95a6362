// The README's match script with its sound written: every sample the log
// says a commentary line queued, and no later stop of the speech took away, is
// heard in the WAV after the line's logged frame, in the logged order, and
// matches nowhere as well before it was said.
#include "support/shared_run.h"
#include "support/voice_in_wav.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST(CommentaryWavRun, EachLoggedSampleIsHeardAfterItsFrameInOrder) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    // The friendly road's run that other tests read too.
    const sharedrun::Run r = sharedrun::friendly(1);
    ASSERT_EQ(r.status, 0) << r.file("out.txt");
    // the lines said in the first 2,700 frames (the opening and the first half's first minutes),
    // but for the samples a stop of the speech took away later (the whole log names them)
    const double last = 2700 / 59.94 * vwav::kRate;
    const std::string text = r.log();
    const std::string sound = r.file("run.wav");
    std::string why;
    const std::vector<vwav::Heard> heard = vwav::locate(text, sound, disc, &why, last);
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_GE(heard.size(), 4u) << text;
    for (size_t i = 0; i < heard.size(); ++i) {
        const vwav::Heard& h = heard[i];
        SCOPED_TRACE("sample " + std::to_string(h.id) + " said at " + std::to_string(h.said / vwav::kRate) + " s");
        EXPECT_GE(h.score, vwav::kHeard) << "not heard (best at " << h.start / vwav::kRate << " s)";
        EXPECT_GE(h.start, h.said);
        if (i) {
            EXPECT_GT(h.start, heard[i - 1].start);
        }
        if (h.before >= 0) {
            EXPECT_LT(h.before, h.score - 0.2) << "as like the sound before it was said";
        }
    }
}

}  // namespace
