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

// The crowd where the commentary is not heard: the RMS of the frames outside
// the located lines, and how many frames of a span are clear of them.
class Outside {
public:
    Outside(const std::vector<float>& x, const std::vector<vwav::Heard>& heard) : sum_(x.size() + 1), clear_(x.size() + 1) {
        std::vector<bool> spoken(x.size());
        for (const vwav::Heard& h : heard)
            if (h.score >= vwav::kHeard)
                for (size_t i = size_t(std::max(0.0, h.start)); i < size_t(std::max(0.0, h.end)) && i < x.size(); ++i) spoken[i] = true;
        for (size_t i = 0; i < x.size(); ++i) {
            sum_[i + 1] = sum_[i] + (spoken[i] ? 0.0 : double(x[i]) * x[i]);
            clear_[i + 1] = clear_[i] + (spoken[i] ? 0 : 1);
        }
    }
    double clear(double from, double to) const {
        const auto [a, b] = span(from, to);
        return double(clear_[b] - clear_[a]);
    }
    double db(double from, double to) const {
        const auto [a, b] = span(from, to);
        const size_t n = clear_[b] - clear_[a];
        const double rms = n ? std::sqrt((sum_[b] - sum_[a]) / double(n)) : 0.0;
        return 20.0 * std::log10(std::max(rms, 1e-9) / 32768.0);
    }

private:
    std::pair<size_t, size_t> span(double from, double to) const {
        const size_t last = clear_.size() - 1;
        const size_t a = std::min(last, size_t(std::max(0.0, from)));
        return {a, std::max(a, std::min(last, size_t(std::max(0.0, to))))};
    }
    std::vector<double> sum_;
    std::vector<size_t> clear_;
};

// The crowd's logged cues of the processes a pattern names.
struct Cue {
    std::string process, cue;
    double frame;
};
std::vector<Cue> cuesOf(const std::string& log, const std::string& processes) {
    std::vector<Cue> out;
    const std::regex re("crowd: process (" + processes + ") cue (\\d+) \\(sound frame (\\d+)\\)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back({(*it)[1].str(), (*it)[2].str(), std::stod((*it)[3].str())});
    return out;
}

// Where the crowd is reacting: from each logged cue but the beds' (process 0)
// for as long as it is heard, its start through the sound path included: the
// goal's roar (cue 4) holds 3.5 s and dies over 1.5 s; every other cue is one
// note of at most 1.25 s. Each goal counts as the roar from its frame. The
// bed is measured outside these spans, so that it is the crowd between
// reactions and not a mix of them.
class Reacting {
public:
    Reacting(const std::string& log, const std::vector<double>& goals) {
        for (const Cue& c : cuesOf(log, "\\d+"))
            if (c.process != "0") spans_.push_back({c.frame, c.frame + (c.cue == "4" ? 5.0 : 1.5) * kRate});
        for (double g : goals) spans_.push_back({g, g + 5.0 * kRate});
    }
    bool within(double from, double to) const {
        return std::any_of(spans_.begin(), spans_.end(), [&](const auto& s) { return s.first < to && from < s.second; });
    }

private:
    std::vector<std::pair<double, double>> spans_;
};

// The reactions to a shot, a chance or a player on the ball deep in the other
// half. Process 41's cue (the ball in the zone) is one the effect scheduler
// keeps silent at crowd level 3, the friendly's.
const std::string kReactionProcesses = "1[4-9]|20|22";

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
    // the crowd is measured outside the commentary's samples, found where they
    // play in the WAV (lines queue behind each other)
    std::string why;
    const std::vector<vwav::Heard> heard = vwav::locate(log, wavs[0], disc, &why);
    ASSERT_TRUE(why.empty()) << why;
    const Outside crowdOnly(x, heard);
    const auto spokenIn = [&](double from, double to) { return crowdOnly.clear(from, to) + 1 < to - from; };
    const double secondHalf = *std::find_if(kickoffs.begin(), kickoffs.end(), [&](double k) { return k > half[0]; });
    const std::pair<double, double> halves[2] = {{kickoffs[0], half[0]}, {secondHalf, end[0]}};
    // The bed: the median of the second-long windows in play that no crowd
    // reaction reaches, each measured where at least half of it is clear of
    // the commentary.
    const Reacting reacting(log, goals);
    std::vector<double> windows, crowd;
    for (auto [from, to] : halves)
        for (double f = from; f + 2 * kRate <= to; f += kRate / 4) {
            windows.push_back(rmsDb(x, f, f + 2 * kRate));
            if (crowdOnly.clear(f, f + kRate) >= kRate / 2 && !reacting.within(f, f + kRate))
                crowd.push_back(crowdOnly.db(f, f + kRate));
        }
    ASSERT_FALSE(windows.empty());
    ASSERT_GE(crowd.size(), 8u) << "the commentary leaves the crowd too little to measure";
    EXPECT_GT(*std::min_element(windows.begin(), windows.end()), -50.0);
    std::sort(crowd.begin(), crowd.end());
    const double bed = crowd[crowd.size() / 2];
    EXPECT_GE(bed, -34.0);

    // the bed is heard under the commentary; the second after a reaction to a
    // shot, a chance or the ball held deep (processes 14-20 and the keeper's 22;
    // 41's cue is silent at this crowd level) rises 6 dB over it where a quarter
    // of that second is clear of the commentary
    int reactions = 0, covered = 0;
    for (const Cue& c : cuesOf(log, kReactionProcesses)) {
        if (c.frame + kRate > end[0]) continue;
        if (crowdOnly.clear(c.frame, c.frame + kRate) < kRate / 4) {
            ++covered;
            continue;
        }
        ++reactions;
        EXPECT_GE(crowdOnly.db(c.frame, c.frame + kRate), bed + 6.0)
            << "process " << c.process << " cue " << c.cue << " at " << c.frame / kRate << " s";
    }
    std::fprintf(stderr, "crowd: bed %.1f dBFS (%zu windows), %d reactions measured, %d under the commentary\n", bed,
                 crowd.size(), reactions, covered);

    // each goal: the 3 s after 6 dB over the 3 s before (over the bed when the
    // commentary covers nearly all of them), and 2 s of it 6 dB over the bed,
    // outside the commentary, where a quarter of a second after it is clear
    int cheered = 0;
    for (double g : goals) {
        const double after = crowdOnly.clear(g, g + 3 * kRate), ahead = crowdOnly.clear(g - 3 * kRate, g);
        if (after < kRate / 4) {
            std::fprintf(stderr, "crowd: goal at %.1f s under the commentary\n", g / kRate);
            continue;
        }
        ++cheered;
        const double before = ahead >= kRate / 2 ? crowdOnly.db(g - 3 * kRate, g) : bed;
        EXPECT_GE(crowdOnly.db(g, g + 3 * kRate), before + 6.0) << "goal at " << g / kRate << " s";
        double best = -200;
        for (double f = g; f <= g + kRate; f += kRate / 4)
            if (crowdOnly.clear(f, f + 2 * kRate) >= kRate / 4) best = std::max(best, crowdOnly.db(f, f + 2 * kRate));
        EXPECT_GE(best, bed + 6.0) << "goal at " << g / kRate << " s";
        std::fprintf(stderr, "crowd: goal at %.1f s, %.1f dB over the 3 s before (%.1f s and %.1f s of them clear)\n",
                     g / kRate, crowdOnly.db(g, g + 3 * kRate) - before, after / kRate, ahead / kRate);
    }
    EXPECT_GT(cheered, 0) << "no goal's cheer is clear of the commentary";
    // each kick-off: the whistle within half a second (against a second before it
    // that no commentary line covers)
    for (double k : kickoffs) {
        if (spokenIn(k - 1.5 * kRate, k - 0.5 * kRate)) continue;
        double best = -200;
        for (double f = k; f < k + kRate / 2; f += kRate / 20) best = std::max(best, toneDb(x, f, size_t(kRate / 20), kWhistleHz));
        EXPECT_GT(best, toneDb(x, k - kRate, size_t(kRate / 20), kWhistleHz) + 20.0) << "kick-off at " << k / kRate << " s";
    }
}

// The README's friendly has headroom: the commentary over the crowd, also
// over the goal's roar, never reaches full scale.
TEST(MatchSoundRun, TheReadmeRunNeverReachesFullScale) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    const sharedrun::Run r = sharedrun::friendly(1);
    ASSERT_EQ(r.status, 0) << r.file("out.txt");
    const std::string wav = r.file("run.wav");
    ASSERT_GT(wav.size(), 44u);
    ASSERT_NE(r.log().find("cmt: said event"), std::string::npos) << "the commentary speaks in the friendly";
    size_t full = 0, first = 0;
    int peak = 0;
    for (size_t at = 44; at + 2 <= wav.size(); at += 2) {
        int16_t v;
        std::memcpy(&v, wav.data() + at, 2);
        const int a = std::abs(int(v));
        peak = std::max(peak, a);
        if (a >= 32767 && full++ == 0) first = (at - 44) / 4;
    }
    EXPECT_EQ(full, 0u) << "the first at " << double(first) / kRate << " s";
    std::fprintf(stderr, "friendly: peak %.1f dBFS\n", 20.0 * std::log10(std::max(peak, 1) / 32768.0));
}

// The crowd alone: the settings-goal road turns the commentary off and plays
// friendlies until one has a goal, so nothing speaks over the crowd; the
// match read is the one that scored. Its bed (the median of the second-long
// windows in play that no reaction reaches) is heard; the second after each
// reaction to a shot, a chance or the ball near a goal (processes 14-20 and
// 22) rises 6 dB over it, and each goal's roar does in its first two seconds and keeps its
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
    const Reacting reacting(log, goals);
    std::vector<double> windows;
    for (auto [from, to] : {std::pair{kickoffs[0], half[0]}, std::pair{*second, end}})
        for (double f = from; f + kRate <= to; f += kRate / 4)
            if (!reacting.within(f, f + kRate)) windows.push_back(rmsDb(x, f, f + kRate));
    ASSERT_FALSE(windows.empty());
    std::sort(windows.begin(), windows.end());
    const double bed = windows[windows.size() / 2];
    EXPECT_GE(bed, -34.0);
    int reactions = 0;
    for (const Cue& c : cuesOf(log, kReactionProcesses)) {
        if (c.frame < kickoffs[0] || c.frame + kRate > end) continue;
        ++reactions;
        EXPECT_GE(rmsDb(x, c.frame, c.frame + kRate), bed + 6.0)
            << "process " << c.process << " cue " << c.cue << " at " << c.frame / kRate << " s";
    }
    EXPECT_GT(reactions, 0);
    for (double g : goals) {
        EXPECT_GE(rmsDb(x, g, g + 2 * kRate), bed + 6.0) << "goal at " << g / kRate << " s";
        EXPECT_GE(rmsDb(x, g, g + 3 * kRate), rmsDb(x, g - 3 * kRate, g) + 6.0) << "goal at " << g / kRate << " s";
    }
    std::fprintf(stderr, "crowd alone: bed %.1f dBFS (%zu windows), %d reactions, %zu goals\n", bed, windows.size(), reactions,
                 goals.size());
}

}  // namespace
