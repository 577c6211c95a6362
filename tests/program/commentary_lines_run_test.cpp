// The README's match script on the sample disc: the log lists the opening
// line near the kick-off, the goal lines within seconds of the logged goal and
// the resumed play's line at the next kick-off, the in-play watchers back after
// it, a time mark and a summary of
// quiet play while the periods run, and the same
// script gives the same lines twice.
#include "support/shared_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kRate = 44100.0;   // sound frames a second

struct Line {
    unsigned event;
    double frame;
};

std::vector<double> framesOf(const std::string& log, const std::string& pattern) {
    std::vector<double> out;
    const std::regex re(pattern + ".*\\(sound frame (\\d+)\\)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(std::stod((*it)[1].str()));
    return out;
}

std::vector<Line> linesOf(const std::string& log) {
    std::vector<Line> out;
    const std::regex re("cmt: said event (\\d+), samples[^(]*\\(sound frame (\\d+)\\)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back({unsigned(std::stoul((*it)[1].str())), std::stod((*it)[2].str())});
    return out;
}

bool saidWithin(const std::vector<Line>& lines, unsigned event, double from, double to) {
    for (const Line& l : lines)
        if (l.event == event && l.frame >= from && l.frame <= to) return true;
    return false;
}

TEST(CommentaryLinesRun, TheMatchScriptsLogHasTheOpeningAndTheGoalLines) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    // The friendly road on an empty card, made twice (other tests read the same two runs).
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        const sharedrun::Run r = sharedrun::friendly(run + 1);
        ASSERT_EQ(r.status, 0) << r.file("out.txt");
        logs[run] = r.log();
    }
    const std::vector<Line> lines = linesOf(logs[0]), again = linesOf(logs[1]);
    ASSERT_FALSE(lines.empty()) << logs[0];
    ASSERT_EQ(lines.size(), again.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].event, again[i].event) << i;
        EXPECT_EQ(lines[i].frame, again[i].frame) << i;
    }
    const std::vector<double> kickoffs = framesOf(logs[0], "game: kick-off"), goals = framesOf(logs[0], "game: goal for");
    ASSERT_FALSE(kickoffs.empty());
    ASSERT_FALSE(goals.empty()) << logs[0];
    // The opening line and its list come before the first kick-off's lines.
    auto firstOf = [&](unsigned e) {
        for (const Line& l : lines)
            if (l.event == e) return l.frame;
        return -1.0;
    };
    ASSERT_GE(firstOf(53), 0) << "no opening line";
    EXPECT_LT(firstOf(53), firstOf(106));
    EXPECT_LT(firstOf(106), firstOf(49));
    EXPECT_LT(firstOf(49), firstOf(174));
    // The break line at half time names the first period and the score the
    // log gives at the period's end: the pair's bit counts the leader's goals
    // squared, then twice the other's, odd when the away side leads.
    const std::regex brk("cmt: said event 51, [^\\n]*bits([ 0-9]*)");
    std::smatch b, h;
    ASSERT_TRUE(std::regex_search(logs[0], b, brk)) << "no break line";
    const std::string bits = b[1].str() + " ";
    EXPECT_NE(bits.find(" 2 "), std::string::npos) << bits;
    ASSERT_TRUE(std::regex_search(logs[0], h, std::regex("game: end of period 0 at (\\d+) - (\\d+)")));
    const int home = std::stoi(h[1].str()), away = std::stoi(h[2].str()), lead = std::max(home, away);
    const int pair = 308 + lead * lead + (home == away ? 2 * lead : home > away ? 2 * away : 2 * home + 1);
    EXPECT_NE(bits.find(" " + std::to_string(pair) + " "), std::string::npos) << home << "-" << away << ":" << bits;
    ASSERT_GE(kickoffs.size(), 3u);
    EXPECT_GT(firstOf(51), goals[0]);
    EXPECT_LT(firstOf(51), kickoffs[2]);
    // The break's list follows in order and ends in the next period's first seconds.
    EXPECT_LT(firstOf(51), firstOf(168));
    EXPECT_LT(firstOf(168), firstOf(169));
    EXPECT_LT(firstOf(169), firstOf(52));
    EXPECT_LT(firstOf(52), kickoffs[2] + 10 * kRate);
    // Both sides change at half time: the change line follows the break's list,
    // a change of the second kind between the periods by both sides.
    const std::regex change("cmt: said event 56, [^\\n]*bits([ 0-9]*)");
    std::smatch c;
    ASSERT_TRUE(std::regex_search(logs[0], c, change)) << "no change line";
    const std::string changeBits = c[1].str() + " ";
    for (const char* bit : {" 1 ", " 2 ", " 68 "}) EXPECT_NE(changeBits.find(bit), std::string::npos) << changeBits;
    EXPECT_GT(firstOf(56), firstOf(52));
    EXPECT_LT(firstOf(56), kickoffs[2] + 10 * kRate);
    // The stakes at the first kick-off (once its opening sweep and shot have
    // played), the introduction after it.
    EXPECT_TRUE(saidWithin(lines, 49, kickoffs[0], kickoffs[0] + 4 * kRate));
    EXPECT_TRUE(saidWithin(lines, 174, kickoffs[0], kickoffs[0] + 10 * kRate));
    for (double g : goals)
        for (unsigned e : {78u, 122u, 79u, 77u}) EXPECT_TRUE(saidWithin(lines, e, g, g + 8 * kRate)) << "event " << e;
    // Play resumes after each goal once its replay is over: the goal's lines end
    // before the next kick-off.
    for (double g : goals) {
        double next = -1;
        for (double k : kickoffs)
            if (k > g) {
                next = k;
                break;
            }
        ASSERT_GE(next, 0) << "no kick-off after the goal at " << g;
        EXPECT_GE(next - g, 2.5 * kRate) << "the kick-off came before the replay ended";
        // The kick-off after the goal has its line.
        EXPECT_TRUE(saidWithin(lines, 50, next, next + 2 * kRate)) << "no line at the kick-off after the goal";
    }
    // Quiet play has its time marks and summaries: a time line at one of its
    // minutes and a row of the summary rotation, each while a period runs.
    const std::vector<double> ends = framesOf(logs[0], "game: end of period"), full = framesOf(logs[0], "game: full time");
    ASSERT_FALSE(ends.empty());
    ASSERT_FALSE(full.empty());
    auto inPlay = [&](double f) { return (f > kickoffs[0] && f < ends[0]) || (f > kickoffs[2] && f < full[0]); };
    // The in-play watchers come back after the goal's kick-off: play stops for
    // it, the watchers are reset, and they start again before the half is over.
    const std::string& log = logs[0];
    const size_t goalAt = log.find("game: goal for"), resumed = log.find("game: kick-off", goalAt),
                 half = log.find("game: end of period 0"), reset = log.find("cmt: play stopped", goalAt),
                 restarted = log.find("cmt: in-play watchers started", resumed);
    ASSERT_NE(half, std::string::npos);
    EXPECT_LT(reset, resumed) << "the watchers were not reset while play stood still";
    EXPECT_LT(restarted, half) << "the in-play watchers stay off after the goal";
    const std::regex mark("cmt: said event 46, samples[^(]*\\(sound frame (\\d+)\\), bits([ 0-9]*)");
    bool marked = false;
    for (auto it = std::sregex_iterator(logs[0].begin(), logs[0].end(), mark); it != std::sregex_iterator(); ++it) {
        const std::string minuteBits = (*it)[2].str() + " ";
        bool atMinute = false;
        for (const char* b : {" 1 ", " 2 ", " 3 ", " 4 ", " 6 ", " 7 ", " 8 ", " 9 "})
            atMinute = atMinute || minuteBits.find(b) != std::string::npos;
        EXPECT_TRUE(atMinute) << minuteBits;
        marked = marked || inPlay(std::stod((*it)[1].str()));
    }
    EXPECT_TRUE(marked) << "no time-mark line during play";
    const unsigned summaries[] = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 146, 163, 164, 165,
                                  166, 175, 177, 178, 179, 180, 181, 182, 183, 184};
    bool summarised = false;
    for (const Line& l : lines)
        for (unsigned e : summaries) summarised = summarised || (l.event == e && inPlay(l.frame));
    EXPECT_TRUE(summarised) << "no summary line during play";
    // The goal lines name the scorer: a name sample before the line's own.
    const std::regex named("cmt: said event 122, samples (\\d+) (\\d+)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(logs[0], m, named));
    EXPECT_NE(m[1].str(), m[2].str());
}

}  // namespace
