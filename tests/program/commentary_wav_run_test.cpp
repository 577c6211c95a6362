// The README's match script with its sound written: every sample the log
// says a commentary line queued is heard in the WAV after the line's logged
// frame, in the logged order. Each sample is read from the sample disc and
// found by correlation with the program's output at a tenth of its rate.
#include "archive_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kRate = 44100.0;   // sound frames a second
constexpr int kStep = 20;           // output frames a correlation point

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Wav {
    int rate = 0, channels = 0;
    std::vector<s16> pcm;
};

// A plain PCM WAV: the "fmt " and "data" chunks.
bool readWav(const u8* d, size_t n, Wav* w) {
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return false;
    for (size_t at = 12; at + 8 <= n;) {
        u32 len = 0;
        std::memcpy(&len, d + at + 4, 4);
        const size_t body = at + 8, size = std::min<size_t>(len, n - body);
        if (std::memcmp(d + at, "fmt ", 4) == 0 && size >= 16) {
            u16 ch = 0;
            u32 rate = 0;
            std::memcpy(&ch, d + body + 2, 2);
            std::memcpy(&rate, d + body + 4, 4);
            w->channels = ch;
            w->rate = int(rate);
        } else if (std::memcmp(d + at, "data", 4) == 0) {
            w->pcm.resize(size / 2);
            std::memcpy(w->pcm.data(), d + body, w->pcm.size() * 2);
            return w->rate > 0 && w->channels > 0;
        }
        at = body + len + (len & 1);
    }
    return false;
}

// Mono at kRate / kStep: block means, which keep the voices' low band.
std::vector<float> reduce(const Wav& w) {
    const double per = double(w.rate) / (kRate / kStep);
    const size_t frames = w.pcm.size() / size_t(w.channels);
    std::vector<float> out;
    for (double f = 0; f + per <= double(frames); f += per) {
        double sum = 0;
        int count = 0;
        for (size_t i = size_t(f); i < size_t(f + per); ++i, ++count)
            for (int c = 0; c < w.channels; ++c) sum += w.pcm[i * size_t(w.channels) + size_t(c)];
        out.push_back(float(sum / std::max(1, count * w.channels)));
    }
    return out;
}

struct Said {
    double frame;
    std::vector<u32> samples;
};

std::vector<Said> saidOf(const std::string& log) {
    std::vector<Said> out;
    const std::regex re("cmt: said event \\d+, samples([^(]*)\\(sound frame (\\d+)\\)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it) {
        Said s{std::stod((*it)[2].str()), {}};
        std::istringstream ids((*it)[1].str());
        for (u32 id; ids >> id;) s.samples.push_back(id);
        out.push_back(s);
    }
    return out;
}

// The best normalised correlation of a sample with the output over [from, to).
struct Match {
    double score = -1;
    size_t at = 0;
};
Match find(const std::vector<float>& out, const std::vector<float>& s, size_t from, size_t to) {
    Match best;
    double ss = 0;
    for (float v : s) ss += double(v) * v;
    if (s.empty() || ss <= 0) return best;
    for (size_t t = from; t < to && t + s.size() <= out.size(); ++t) {
        double xs = 0, xx = 0;
        for (size_t k = 0; k < s.size(); ++k) {
            xs += double(out[t + k]) * s[k];
            xx += double(out[t + k]) * out[t + k];
        }
        const double r = xx > 0 ? xs / std::sqrt(xx * ss) : 0;
        if (r > best.score) best = {r, t};
    }
    return best;
}

TEST(CommentaryWavRun, EachLoggedSampleIsHeardAfterItsFrameInOrder) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    char tmpl[] = "/tmp/qal-cmtwav-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, pad = dir / "match.pad", log = dir / "run.log", wav = dir / "run.wav";
    std::ofstream(pad) << "485 cross\n505 cross\n";   // the README's match
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (dir / "card").string() +
                            " --frames 2700 --pad-script " + pad.string() + " --log " + log.string() + " --wav " +
                            wav.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string text = slurp(log), sound = slurp(wav);
    fs::remove_all(dir);
    Wav run;
    ASSERT_TRUE(readWav(reinterpret_cast<const u8*>(sound.data()), sound.size(), &run));
    ASSERT_EQ(run.rate, int(kRate));
    const std::vector<float> out = reduce(run);

    // The voice's samples, from the language's sound archive the run opened.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("io: open disc0:/PSP_GAME/USRDIR/([1-9A-Z]SOUND\\.cpk)")));
    ArchiveFile a;
    std::string why;
    ASSERT_TRUE(archiveOpen(a, (disc / "PSP_GAME" / "USRDIR" / m[1].str()).string(), &why)) << why;

    const std::vector<Said> said = saidOf(text);
    ASSERT_GE(said.size(), 4u) << text;
    size_t heard = 0, next = 0;   // the end of the sample found last
    std::vector<u32> seen;
    for (const Said& s : said)
        for (u32 id : s.samples) {
            SCOPED_TRACE("sample " + std::to_string(id) + " said at " + std::to_string(s.frame / kRate) + " s");
            std::vector<u8> data;
            ASSERT_TRUE(archiveMemberById(a, id & 0xffff, data, &why)) << why;
            Wav w;
            ASSERT_TRUE(readWav(data.data(), data.size(), &w));
            const std::vector<float> voice = reduce(w);
            const size_t from = std::max(size_t(s.frame / kStep), next);
            if (from + voice.size() > out.size()) continue;   // after the run's end
            // Heard within 8 s of where it may start; the line before it has ended.
            const Match m = find(out, voice, from, from + size_t(8 * kRate / kStep));
            EXPECT_GT(m.score, 0.6) << "not heard (best at " << double(m.at) * kStep / kRate << " s)";
            // Nowhere before the line was first said does it match as well.
            if (s.frame > 8 * kRate && std::find(seen.begin(), seen.end(), id) == seen.end()) {
                const size_t before = size_t(s.frame / kStep) - size_t(8 * kRate / kStep);
                EXPECT_LT(find(out, voice, before, size_t(s.frame / kStep) - voice.size()).score, m.score - 0.2);
            }
            seen.push_back(id);
            next = m.at + voice.size() * 9 / 10;
            ++heard;
        }
    EXPECT_GE(heard, 4u);
}

}  // namespace
