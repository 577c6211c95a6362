// Nothing rings above 16 kHz anywhere in the README's run (boot, the title
// with its tune, the logo movie and its jingle cut short, the entrance and the
// demonstration match) or in a whole friendly (whistles, kicks, cheers and
// commentary): every window of the recorded WAV stays under -60 dBFS there.
#include "band_level.h"
#include "support/shared_run.h"
#include "wav_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void expectQuietTopBand(const sharedrun::Run& r, const std::string& wav) {
    std::vector<s16> pcm;
    u32 channels = 0, rate = 0;
    std::string err;
    ASSERT_TRUE(wavio::readInterleaved((r.dir / wav).string(), pcm, channels, rate, err)) << err;
    ASSERT_EQ(channels, 2u);
    ASSERT_EQ(rate, 44100u);
    // the run was heard: well over a minute, and loud in places
    ASSERT_GT(pcm.size() / 2, size_t(50 * rate));
    int peak = 0;
    for (s16 v : pcm) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 8000);
    const auto windows = bandlevel::loudestAbove(pcm, channels, rate, 16000);
    for (const bandlevel::Stretch& s : bandlevel::over(windows, -60.0))
        ADD_FAILURE() << wav << ": " << s.loudest.level << " dBFS above 16 kHz at " << double(s.loudest.frame) / rate
                      << " s (channel " << s.loudest.channel << ", " << s.loudest.hz << " Hz)";
}

TEST(TopBandRun, TheReadmeRunIsQuietAbove16kHz) {
    if (!fs::is_directory(fs::path(QAL_BINARY_DIR) / "disc" / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    const sharedrun::Run r = sharedrun::get("readme-wav", sharedrun::Spec{"", 3600, {"--wav", "{dir}/sound.wav"}});
    ASSERT_NE(r.log().find("attract: the demonstration match plays"), std::string::npos) << r.file("out.txt");
    expectQuietTopBand(r, "sound.wav");
}

TEST(TopBandRun, AWholeFriendlyIsQuietAbove16kHz) {
    if (!fs::is_directory(fs::path(QAL_BINARY_DIR) / "disc" / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    const sharedrun::Run r = sharedrun::friendly(1);
    ASSERT_EQ(r.status, 0) << r.file("out.txt");
    expectQuietTopBand(r, "run.wav");
}

}  // namespace
