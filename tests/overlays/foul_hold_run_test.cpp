// The friendly road's first foul that stops play, as it is shown: from the
// whistle to the set piece's taker in place the picture shows the pitch, but
// for the short fade of the restart itself, and the free kick is then taken.
#include "texture_writer.h"
#include "support/roads.h"
#include "support/shared_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The frame the run stopped at, -1 when the log does not say.
long stoppedAt(const sharedrun::Run& r) {
    std::smatch m;
    const std::string log = r.log();
    if (!std::regex_search(log, m, std::regex("front end: stopped after (\\d+) frames, the --until lines logged"))) return -1;
    return std::stol(m[1].str());
}

// The share of a picture's pixels in the pitch's green, in per cent.
int pitchGreen(const texw::Picture& p) {
    long n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const u32 c = p.at(x, y);
            const int r = int(c & 255), g = int(c >> 8 & 255), b = int(c >> 16 & 255);
            n += g > 40 && g > r + 16 && g > b + 16;
        }
    return p.w > 0 && p.h > 0 ? int(n * 100 / (long(p.w) * p.h)) : 0;
}

TEST(FoulHoldRun, TheStoppageIsShownOnThePitchAndTheFreeKickIsTaken) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    const std::string pad = roads::script("friendly");
    const sharedrun::Run foul = sharedrun::get("friendly-foul", {pad, 9000, {"--until", "game: play stops for a foul"}});
    ASSERT_EQ(foul.status, 0) << foul.file("out.txt");
    const long from = stoppedAt(foul);
    ASSERT_GT(from, 0) << "no foul stopped play in the friendly";
    const sharedrun::Run kick =
        sharedrun::get("friendly-foul-kick", {pad, 9000,
                                              {"--until", "game: play stops for a foul", "--until", "camera: free kick restart taken",
                                               "--shots", "{dir}/shots", "--shot-every", "6"}});
    ASSERT_EQ(kick.status, 0) << kick.file("out.txt");
    const long to = stoppedAt(kick);
    ASSERT_GT(to, from) << "the free kick was not taken";
    // The referee deals with it in view for seconds before the set piece.
    EXPECT_GE(to - from, 200) << "the stoppage was cut short";

    // Every picture of the hold shows the pitch; only the last frames before
    // the taker stands at the ball fade for the restart.
    constexpr long kRestartFade = 40;
    int seen = 0, dark = 0;
    for (long f = from + 1; f <= to; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "shot_%05ld.png", f);
        const fs::path shot = kick.dir / "shots" / name;
        if (!fs::exists(shot)) continue;
        texw::Picture p;
        ASSERT_TRUE(texw::readPng(shot.string(), &p)) << shot;
        const int green = pitchGreen(p);
        ++seen;
        if (green < 30) ++dark;
        if (f <= to - kRestartFade) {
            EXPECT_GE(green, 30) << "frame " << f << " of the hold is not the lit pitch";
        }
    }
    EXPECT_GE(seen, int((to - from) / 6) - 1);
    EXPECT_LE(dark, int(kRestartFade / 6) + 1) << "more than the restart's own fade is dark";
}

}  // namespace
