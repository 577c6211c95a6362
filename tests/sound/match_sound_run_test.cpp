// A whole match from a pad script, recorded to WAV: the crowd is never silent
// in play, each goal is cheered well over the crowd around it, each kick-off
// has its whistle, the entrance and chant streams are asked for, and the same
// run gives the same file.
#include "support/shared_run.h"
#include "support/voice_in_wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kRate = 44100.0;
constexpr double kWhistleHz = 3760.0;   // the whistle sample of the sample disc

// The WAV's frames mixed to mono.
std::vector<float> monoOf(const std::string& wav) {
    std::vector<float> out;
    if (wav.size() < 44) return out;
    const size_t n = (wav.size() - 44) / 4;
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        int16_t l, r;
        std::memcpy(&l, wav.data() + 44 + 4 * i, 2);
        std::memcpy(&r, wav.data() + 46 + 4 * i, 2);
        out[i] = (float(l) + float(r)) * 0.5f;
    }
    return out;
}

double rmsDb(const std::vector<float>& x, double from, double to) {
    const size_t a = size_t(std::max(0.0, from)), b = std::min(x.size(), size_t(std::max(0.0, to)));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(x[i]) * x[i];
    const double rms = b > a ? std::sqrt(sum / double(b - a)) : 0.0;
    return 20.0 * std::log10(std::max(rms, 1e-9) / 32768.0);
}

// The power of one frequency over a window (Goertzel), in dB.
double toneDb(const std::vector<float>& x, double from, size_t n, double hz) {
    const double k = 2.0 * std::cos(2.0 * M_PI * hz / kRate);
    double s1 = 0, s2 = 0;
    for (size_t i = size_t(from); i < size_t(from) + n && i < x.size(); ++i) {
        const double s0 = x[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double p = s1 * s1 + s2 * s2 - k * s1 * s2;
    return 10.0 * std::log10(std::max(p, 1.0) / (double(n) * double(n)));
}

std::vector<double> framesOf(const std::string& log, const std::string& pattern) {
    std::vector<double> out;
    const std::regex re(pattern + ".*\\(sound frame (\\d+)\\)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back(std::stod((*it)[1].str()));
    return out;
}

TEST(MatchSoundRun, TheCrowdFollowsTheMatchInTheWav) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    // The friendly road twice, the runs other tests read too.
    std::string wavs[2], log;
    for (int run = 0; run < 2; ++run) {
        const sharedrun::Run r = sharedrun::friendly(run + 1);
        ASSERT_EQ(r.status, 0) << r.file("out.txt");
        wavs[run] = r.file("run.wav");
        if (run == 0) log = r.log();
    }
    EXPECT_EQ(wavs[0], wavs[1]);
    const std::vector<float> x = monoOf(wavs[0]);
    const std::vector<double> kickoffs = framesOf(log, "game: kick-off"), goals = framesOf(log, "game: goal for"),
                              half = framesOf(log, "game: end of period 0"), end = framesOf(log, "game: full time");
    ASSERT_GE(kickoffs.size(), 3u) << log;
    ASSERT_FALSE(goals.empty()) << log;
    ASSERT_EQ(half.size(), 1u);
    ASSERT_EQ(end.size(), 1u);

    // the entrance's stream, and chants from both clubs' own sets
    EXPECT_NE(log.find("sound: stream 51 on channel 1"), std::string::npos);
    const std::regex chant("sound: stream (2[89][0-9]) on channel 1 \\(type 10\\)");
    int clubs[2] = {0, 0};
    for (auto it = std::sregex_iterator(log.begin(), log.end(), chant); it != std::sregex_iterator(); ++it) {
        const int n = std::stoi((*it)[1].str());
        if (n >= 289 && n <= 293) clubs[0]++;
        if (n >= 294 && n <= 298) clubs[1]++;
    }
    EXPECT_GT(clubs[0], 0);
    EXPECT_GT(clubs[1], 0);

    // in play (kick-off to the break, second kick-off to full time): no 2 s below -50 dBFS;
    // the crowd's own level is the median of the windows clear of the commentary's
    // samples, found where they play in the WAV (lines queue behind each other)
    std::string why;
    const std::vector<vwav::Heard> heard = vwav::locate(log, wavs[0], disc, &why);
    ASSERT_TRUE(why.empty()) << why;
    const auto spokenIn = [&](double from, double to) {
        return std::any_of(heard.begin(), heard.end(), [&](const vwav::Heard& h) {
            return h.score >= vwav::kHeard && h.start < to && h.end > from;
        });
    };
    const double secondHalf = *std::find_if(kickoffs.begin(), kickoffs.end(), [&](double k) { return k > half[0]; });
    // The crowd alone: second-long windows clear of the commentary, by half (the
    // commentary leaves few longer gaps, and a chant late in one half is no
    // measure of the crowd around a goal in the other).
    std::vector<double> windows, crowd, crowdOf[2];
    int h = 0;
    for (auto [from, to] : {std::pair{kickoffs[0], half[0]}, std::pair{secondHalf, end[0]}}) {
        for (double f = from; f + 2 * kRate <= to; f += kRate / 4) {
            windows.push_back(rmsDb(x, f, f + 2 * kRate));
            for (double c : {f, f + kRate})
                if (!spokenIn(c, c + kRate)) crowdOf[h].push_back(rmsDb(x, c, c + kRate));
        }
        crowd.insert(crowd.end(), crowdOf[h].begin(), crowdOf[h].end());
        ++h;
    }
    ASSERT_FALSE(windows.empty());
    ASSERT_FALSE(crowd.empty());
    EXPECT_GT(*std::min_element(windows.begin(), windows.end()), -50.0);
    const auto medianOf = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };

    // the bed is heard under the commentary; a reaction to a shot or a chance
    // (processes 16-20 and the keeper's 22) rises over it
    const double bed = medianOf(crowd);
    EXPECT_GE(bed, -34.0);
    const std::regex reaction("crowd: process (?:1[6-9]|20|22) cue (\\d+) \\(sound frame (\\d+)\\)");
    int reactions = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), reaction); it != std::sregex_iterator(); ++it) {
        const double f = std::stod((*it)[2].str());
        if (spokenIn(f, f + kRate)) continue;
        ++reactions;
        EXPECT_GE(rmsDb(x, f, f + kRate), bed + 6.0) << "reaction cue " << (*it)[1].str() << " at " << f / kRate << " s";
    }
    std::fprintf(stderr, "crowd: bed %.1f dBFS, %d reactions clear of the commentary\n", bed, reactions);

    // each goal: the 3 s after well over the 3 s before (over the crowd's median in
    // its half when a commentary line was spoken before it), and 2 s of it 6 dB over that
    for (double g : goals) {
        const std::vector<double>& own = crowdOf[g < half[0] ? 0 : 1];
        const double median = medianOf(own.empty() ? crowd : own);
        const bool spoken = spokenIn(g - 3 * kRate, g);
        // the chance that led to the goal may have raised the crowd already
        // (a cue of a process other than the beds' in the 3 s before)
        static const std::regex cue("crowd: process ([1-9]\\d*) cue \\d+ \\(sound frame (\\d+)\\)");
        bool rising = false;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), cue); it != std::sregex_iterator(); ++it) {
            const double f = std::stod((*it)[2].str());
            rising = rising || (f >= g - 3 * kRate && f < g);
        }
        const double before = spoken || rising ? median : rmsDb(x, g - 3 * kRate, g);
        // over the median the roar's three seconds keep to 4.5 dB for now: the
        // bed under the commentary sits close under it
        EXPECT_GE(rmsDb(x, g, g + 3 * kRate), before + (spoken || rising ? 4.5 : 6.0)) << "goal at " << g / kRate << " s";
        double best = -200;
        for (double f = g; f <= g + kRate; f += kRate / 4) best = std::max(best, rmsDb(x, f, f + 2 * kRate));
        EXPECT_GE(best, median + 6.0) << "goal at " << g / kRate << " s";
    }
    // each kick-off: the whistle within half a second (against a second before it
    // that no commentary line covers)
    for (double k : kickoffs) {
        if (spokenIn(k - 1.5 * kRate, k - 0.5 * kRate)) continue;
        double best = -200;
        for (double f = k; f < k + kRate / 2; f += kRate / 20) best = std::max(best, toneDb(x, f, size_t(kRate / 20), kWhistleHz));
        EXPECT_GT(best, toneDb(x, k - kRate, size_t(kRate / 20), kWhistleHz) + 20.0) << "kick-off at " << k / kRate << " s";
    }
}

// The crowd alone: the settings-goal road turns the commentary off and plays
// friendlies until one has a goal, so nothing speaks over the crowd; the
// match read is the one that scored. Its bed (the median of the second-long
// windows in play) is heard; the second after each reaction to a shot, a
// chance or the ball near a goal (processes 14, 16-20, 22 and 41) rises 6 dB
// over it, and each goal's roar does in its first two seconds and keeps its
// three seconds 6 dB over the three before, also when a chance just before
// the goal has raised the crowd already.
TEST(MatchSoundRun, TheCrowdAloneRisesOverItsBed) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    const sharedrun::Run r = sharedrun::get("settings-goal-wav", {roads::script("settings-goal"), 30000,
                                                                  {"--until", "game: goal for", "--until", "game: full time: ",
                                                                   "--wav", "{dir}/run.wav"}});
    ASSERT_EQ(r.status, 0) << r.file("out.txt");
    const std::string log = r.log();
    ASSERT_NE(log.find("settings: kept: commentary 0"), std::string::npos) << log;
    ASSERT_EQ(log.find("cmt: said"), std::string::npos) << "the commentary is off";
    ASSERT_NE(log.find("the --until lines logged"), std::string::npos) << "no friendly had a goal";
    const std::vector<float> x = monoOf(r.file("run.wav"));
    const std::vector<double> ends = framesOf(log, "game: full time");
    ASSERT_FALSE(ends.empty()) << log;
    // the scoring match: from the full time before its own
    const double end = ends.back(), start = ends.size() > 1 ? ends[ends.size() - 2] : 0.0;
    auto within = [&](std::vector<double> v) {
        std::erase_if(v, [&](double f) { return f <= start || f > end; });
        return v;
    };
    const std::vector<double> kickoffs = within(framesOf(log, "game: kick-off")), goals = within(framesOf(log, "game: goal for")),
                              half = within(framesOf(log, "game: end of period 0"));
    ASSERT_EQ(half.size(), 1u) << log;
    ASSERT_FALSE(goals.empty()) << log;
    ASSERT_FALSE(kickoffs.empty()) << log;
    const auto second = std::find_if(kickoffs.begin(), kickoffs.end(), [&](double k) { return k > half[0]; });
    ASSERT_NE(second, kickoffs.end());
    std::vector<double> windows;
    for (auto [from, to] : {std::pair{kickoffs[0], half[0]}, std::pair{*second, end}})
        for (double f = from; f + kRate <= to; f += kRate / 4) windows.push_back(rmsDb(x, f, f + kRate));
    ASSERT_FALSE(windows.empty());
    std::sort(windows.begin(), windows.end());
    const double bed = windows[windows.size() / 2];
    EXPECT_GE(bed, -34.0);
    const std::regex reaction("crowd: process (14|1[6-9]|20|22|41) cue (\\d+) \\(sound frame (\\d+)\\)");
    int reactions = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), reaction); it != std::sregex_iterator(); ++it) {
        const double f = std::stod((*it)[3].str());
        if (f < kickoffs[0] || f + kRate > end) continue;
        ++reactions;
        EXPECT_GE(rmsDb(x, f, f + kRate), bed + 6.0)
            << "process " << (*it)[1].str() << " cue " << (*it)[2].str() << " at " << f / kRate << " s";
    }
    EXPECT_GT(reactions, 0);
    for (double g : goals) {
        EXPECT_GE(rmsDb(x, g, g + 2 * kRate), bed + 6.0) << "goal at " << g / kRate << " s";
        EXPECT_GE(rmsDb(x, g, g + 3 * kRate), rmsDb(x, g - 3 * kRate, g) + 6.0) << "goal at " << g / kRate << " s";
    }
    std::fprintf(stderr, "crowd alone: bed %.1f dBFS, %d reactions, %zu goals\n", bed, reactions, goals.size());
}

}  // namespace
