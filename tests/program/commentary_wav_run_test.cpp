// The README's match script with its sound written: every sample the log
// says a commentary line queued is heard in the WAV after the line's logged
// frame, in the logged order, and matches nowhere as well before it was said.
#include "support/roads.h"
#include "support/voice_in_wav.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CommentaryWavRun, EachLoggedSampleIsHeardAfterItsFrameInOrder) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-cmtwav-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, pad = dir / "match.pad", log = dir / "run.log", wav = dir / "run.wav";
    std::ofstream(pad) << roads::script("friendly");
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --frames 2700 --pad-script " + pad.string() + " --log " + log.string() + " --wav " +
                            wav.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string text = slurp(log), sound = slurp(wav);
    fs::remove_all(dir);
    std::string why;
    const std::vector<vwav::Heard> heard = vwav::locate(text, sound, disc, &why);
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
