// The headless program plays the two friendly roads and the first leg of the
// two-legs road, whose matches put the ball into touch and behind both goal
// lines: each restart's camera modes follow from its log.
#include "support/roads.h"
#include "support/shared_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The modes the camera enters after each restart of a kind, up to play
// (mode 3) or the time-up scene (21); for a corner also whether its scene
// began and its kick was followed from a preset eye.
struct RestartSeen {
    std::vector<int> modes;
    bool scene = false, preset = false;
};

std::vector<RestartSeen> restarts(const std::string& log, const std::string& kind) {
    std::istringstream in(log);
    std::string line;
    std::vector<RestartSeen> out;
    bool open = false;
    while (std::getline(in, line)) {
        if (line.rfind("camera: ", 0) != 0) continue;
        if (line.find(" restart taken by actor ") != std::string::npos) {
            open = line.rfind("camera: " + kind + " restart", 0) == 0;
            if (open) out.emplace_back();
            continue;
        }
        if (!open) continue;
        int from, to;
        if (std::sscanf(line.c_str(), "camera: mode %d -> %d", &from, &to) == 2) {
            out.back().modes.push_back(to);
            open = to != 3 && to != 21;
        } else if (line.rfind("camera: corner scene enters ComnSCZAE_CornerOut", 0) == 0) {
            out.back().scene = true;
        } else if (line.rfind("camera: corner kick followed from preset ", 0) == 0) {
            out.back().preset = true;
        }
    }
    return out;
}

TEST(RestartCameraRun, ThrowInsGoalKicksAndCornersShowTheirModesTheCornerSceneAndThePresets) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    // the whole match and its return to the menu fit well inside the cap; the run ends there
    const sharedrun::Run square =
        sharedrun::get("friendly-square", sharedrun::Spec{roads::script("friendly-square"), 12000, sharedrun::friendlyEnd()});
    ASSERT_EQ(square.status, 0) << square.file("out.txt");
    const std::string text = square.log();
    ASSERT_NE(text.find("game: full time: "), std::string::npos) << text;

    // The two friendly roads and the first leg of the two-legs road between
    // them put the ball out over every line (the corners come in the first leg).
    const sharedrun::Run plain = sharedrun::friendly(1);
    ASSERT_EQ(plain.status, 0) << plain.file("out.txt");
    const sharedrun::Run leg =
        sharedrun::get("two-legs-first", sharedrun::Spec{roads::script("two-legs"), 12000, {"--until", "game: full time: "}});
    ASSERT_EQ(leg.status, 0) << leg.file("out.txt");
    const std::string others[2] = {plain.log(), leg.log()};
    ASSERT_NE(others[1].find("game: full time: "), std::string::npos) << others[1];
    auto both = [&](const std::string& kind) {
        std::vector<RestartSeen> all = restarts(text, kind);
        for (const std::string& o : others) {
            const std::vector<RestartSeen> more = restarts(o, kind);
            all.insert(all.end(), more.begin(), more.end());
        }
        return all;
    };
    // A throw-in is shown close (10), then from the taker (5), kicked (8) and
    // played on; a goal kick from behind the ball (7). Play may stop again
    // while the kicked view lasts: the next restart's modes follow then.
    const auto throwIns = both("throw-in"), goalKicks = both("goal kick"), corners = both("corner");
    auto shown = [](const std::vector<RestartSeen>& seen, const std::vector<int>& modes) {
        unsigned whole = 0;
        for (const RestartSeen& r : seen) {
            const bool cut = r.modes == std::vector<int>(modes.begin(), modes.end() - 1);
            EXPECT_TRUE(r.modes == modes || cut) << ::testing::PrintToString(r.modes);
            whole += r.modes == modes;
        }
        EXPECT_GE(whole, 1u);
    };
    ASSERT_FALSE(throwIns.empty()) << text;
    shown(throwIns, {10, 5, 8, 3});
    ASSERT_FALSE(goalKicks.empty()) << text;
    shown(goalKicks, {7, 8, 3});
    // A corner opens with its scene (18); a cross taken in play is followed
    // from a preset eye (10); one left at the whistle goes to the time-up scene.
    ASSERT_FALSE(corners.empty()) << text;
    unsigned followed = 0;
    for (const RestartSeen& r : corners) {
        ASSERT_FALSE(r.modes.empty());
        EXPECT_EQ(r.modes.front(), 18);
        EXPECT_TRUE(r.scene);
        if (r.preset) {
            ++followed;
            EXPECT_NE(std::find(r.modes.begin(), r.modes.end(), 10), r.modes.end());
        }
        EXPECT_TRUE(r.modes.back() == 3 || r.modes.back() == 21);
    }
    EXPECT_GE(followed, 1u);
}

}  // namespace
