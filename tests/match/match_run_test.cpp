// A whole match between two sample clubs from a pad script, through the game
// flow, with goals and the kick-offs after them, to its end and back to the
// main menu; the same script twice gives the same log.
#include "support/shared_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The match's own lines of the log.
std::string gameLines(const std::string& log) {
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line))
        if (line.rfind("game:", 0) == 0 || line.rfind("setup:", 0) == 0 || line.rfind("camera:", 0) == 0)
            out += line + "\n";
    return out;
}

TEST(MatchRun, APadScriptPlaysAWholeMatchTheSameWayTwice) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    // The friendly road on an empty card, made twice (other tests read the same two runs).
    const sharedrun::Run first = sharedrun::friendly(1);
    ASSERT_EQ(first.status, 0) << first.file("out.txt");
    std::string logs[2] = {first.log(), ""};
    const std::string& text = logs[0];
    EXPECT_NE(text.find("setup: match chosen: Harbour Rovers v Kestrel Town"), std::string::npos) << text;
    // The kit choice of the preparation is the one the data tool gives for the pair.
    {
        const std::string tool = (fs::path(QAL_BINARY_DIR) / "qal-db").string() + " kits 68 69 --disc " + disc.string();
        FILE* p = ::popen(tool.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
        unsigned k0 = 99, k1 = 99, officials = 99;
        const size_t a = out.find("kit byte "), b = out.find("kit byte ", a + 1), o = out.find("officials' kit ");
        ASSERT_TRUE(a != std::string::npos && b != std::string::npos && o != std::string::npos) << out;
        std::sscanf(out.c_str() + a, "kit byte %u", &k0);
        std::sscanf(out.c_str() + b, "kit byte %u", &k1);
        std::sscanf(out.c_str() + o, "officials' kit %u", &officials);
        char want[128];
        std::snprintf(want, sizeof want, "setup: match prepared: teams 68 v 69, SideKitChoice %u %u, RefereeKitChoice %u,", k0,
                      k1, officials);
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << out;
    }
    EXPECT_NE(text.find("game: period 1 begins, ends changed"), std::string::npos);
    // each club in its own formation, with the role slots its tables gave it
    // (the match start runs after the game work reset), its eleven and the day's weather
    EXPECT_NE(text.find("game: team 68 Harbour Rovers plays 4-4-2 (ratings "), std::string::npos) << gameLines(text);
    EXPECT_NE(text.find("game: team 69 Kestrel Town plays 3-5-2 (ratings "), std::string::npos);
    EXPECT_NE(text.find(", captain slot 6)"), std::string::npos);
    EXPECT_NE(text.find("game: team 68 eleven: 0 Jory Vosper ("), std::string::npos);
    EXPECT_NE(text.find("game: weather "), std::string::npos);
    // the squad engine's choices for both sides: captain, takers and bench
    for (const char* team : {"68", "69"}) {
        const std::string t = std::string("game: team ") + team;
        EXPECT_NE(text.find(t + " captain "), std::string::npos) << team;
        EXPECT_NE(text.find(", takers ", text.find(t + " captain ")), std::string::npos) << team;
        EXPECT_NE(text.find(t + " bench: "), std::string::npos) << team;
    }
    const size_t end = text.find("game: full time: Harbour Rovers ");
    ASSERT_NE(end, std::string::npos) << gameLines(text);
    EXPECT_NE(text.find("game: events ", end), std::string::npos);
    // the ball goes out of play over each line, and the referee stops play
    // for a foul and for an offside
    {
        unsigned throwIns = 0, goalKicks = 0, corners = 0, freeKicks = 0, penalties = 0, offsides = 0;
        const size_t ev = text.find("game: events ", end);
        ASSERT_NE(ev, std::string::npos);
        const std::string line = text.substr(ev, text.find('\n', ev) - ev);
        const size_t at = line.find("throw-ins ");
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + at, "throw-ins %u, goal kicks %u, corners %u, free kicks %u, penalties %u, offsides %u",
                              &throwIns, &goalKicks, &corners, &freeKicks, &penalties, &offsides),
                  6)
            << line;
        EXPECT_GT(throwIns, 0u) << line;
        EXPECT_GT(goalKicks, 0u) << line;
        EXPECT_GT(corners, 0u) << line;
        EXPECT_GT(freeKicks, 0u) << line;
        EXPECT_GT(offsides, 0u) << line;
        // the corner's scene and the restart views the camera takes
        EXPECT_NE(text.find("camera: corner scene enters "), std::string::npos);
        EXPECT_NE(text.find("camera: mode 3 -> 7"), std::string::npos);   // a goal kick's view
    }
    // the match has a goal, and play restarts from the centre after it
    const size_t goal = text.find("game: goal for team ");
    ASSERT_NE(goal, std::string::npos) << gameLines(text);
    EXPECT_LT(goal, end);
    const size_t kickoff = text.find("game: kick-off to team ", goal);
    // the sample card's camera settings: type 2, no focus lock
    EXPECT_NE(text.find("camera: type 2, zoom 0, focus 8"), std::string::npos);
    // the log names the camera's modes: the presentation shot and the kick-off zoom after each kick-off, then play
    EXPECT_NE(text.find("camera: mode 27 -> 1", text.find("game: kick-off to team ")), std::string::npos);
    EXPECT_NE(text.find("camera: mode 1 -> 3", kickoff), std::string::npos);
    EXPECT_LT(kickoff, end) << gameLines(text);
    // both sides' figures: goals as the final score, shots >= on target >= goals,
    // the possession steps of both sides the steps played, each scorer his side's
    int score[2] = {-1, -1};
    ASSERT_EQ(std::sscanf(text.c_str() + end, "game: full time: Harbour Rovers %d - %d", &score[0], &score[1]), 2);
    const char* teams[2] = {"Harbour Rovers", "Kestrel Town"};
    unsigned possession = 0;
    for (int side = 0; side < 2; ++side) {
        const std::string head = std::string("game: statistics for ") + teams[side] + ": ";
        const size_t at = text.find(head, end);
        ASSERT_NE(at, std::string::npos) << gameLines(text);
        int goals, first, second, shots, onTarget, fouls;
        unsigned passes, cards, steps;
        ASSERT_EQ(std::sscanf(text.c_str() + at + head.size(),
                              "goals %d (%d + %d), shots %d, on target %d, passes %u, fouls %d, cards %u, possession %u steps",
                              &goals, &first, &second, &shots, &onTarget, &passes, &fouls, &cards, &steps),
                  9)
            << text.substr(at, 200);
        EXPECT_EQ(goals, score[side]);
        EXPECT_EQ(first + second, goals);
        EXPECT_GE(shots, onTarget);
        EXPECT_GE(onTarget, goals);
        EXPECT_GT(passes, 0u);
        possession += steps;
    }
    // every scorer named for a side plays for it (an own goal for the other side)
    std::string players[2];
    for (int side = 0; side < 2; ++side) {
        const std::string head = std::string("game: squad for ") + teams[side] + ": ";
        const size_t at = text.find(head, end);
        ASSERT_NE(at, std::string::npos);
        players[side] = ", " + text.substr(at + head.size(), text.find('\n', at) - at - head.size()) + ",";
    }
    int scorers[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const std::string head = std::string("game: scorer for ") + teams[side] + ": ";
        for (size_t s = text.find(head, end); s != std::string::npos; s = text.find(head, s + 1)) {
            const std::string line = text.substr(s + head.size(), text.find('\n', s) - s - head.size());
            const bool own = line.find("(own goal)") != std::string::npos;
            const std::string name = line.substr(0, line.rfind(' ', line.find('\'')));
            EXPECT_NE(players[own ? 1 - side : side].find(", " + name + ","), std::string::npos) << line;
            // the full-time page names the same scorer and minute
            const std::string shown = line.substr(0, line.find(", assist"));
            EXPECT_NE(text.find("result: shows \"" + shown + "\"", end), std::string::npos) << shown;
            ++scorers[side];
        }
        EXPECT_EQ(scorers[side], score[side]);
    }
    unsigned played = 0;
    const size_t ps = text.find("game: played steps ", end);
    ASSERT_NE(ps, std::string::npos);
    ASSERT_EQ(std::sscanf(text.c_str() + ps, "game: played steps %u", &played), 1);
    EXPECT_EQ(possession, played);
    // the full-time page with the final score, before the way back
    const std::string final = std::string("result: shows \"Harbour Rovers ") + std::to_string(score[0]) + " - " +
                              std::to_string(score[1]) + " Kestrel Town\"";
    EXPECT_NE(text.find("result: shows \"Full time\"", end), std::string::npos);
    EXPECT_NE(text.find(final, end), std::string::npos) << final;
    EXPECT_NE(text.find("result: the match is over", end), std::string::npos);
    // back at the main menu after the match
    EXPECT_NE(text.find("select: set-up menu", end), std::string::npos);
    EXPECT_EQ(text.find("not resident"), std::string::npos);
    const sharedrun::Run second = sharedrun::friendly(2);
    ASSERT_EQ(second.status, 0) << second.file("out.txt");
    logs[1] = second.log();
    EXPECT_EQ(gameLines(logs[0]), gameLines(logs[1]));
    EXPECT_EQ(logs[0], logs[1]);
}

}  // namespace
