// Where the commentary's samples play in a run's WAV: the log names each
// line's samples and the sound frame it was said on; each sample is read
// from the language's sound archive of the sample disc and found by
// correlation with the output, at a tenth of its rate, within 3 s of that frame
// and after the sample found before it (lines queue behind each other).
#pragma once

#include "archive_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vwav {

inline constexpr double kRate = 44100.0;   // output frames a second
inline constexpr int kStep = 10;           // output frames a correlation point
inline constexpr double kHeard = 0.6;      // the correlation of a sample heard over the crowd

struct Wav {
    int rate = 0, channels = 0;
    std::vector<s16> pcm;
};

// A plain PCM WAV: its "fmt " and "data" chunks.
inline bool readWav(const u8* d, size_t n, Wav* w) {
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

// Mono at kRate / kStep: block means, which keep the voice's low band.
inline std::vector<float> reduce(const Wav& w) {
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

// The samples of the logged lines, but for those a logged stop of the speech
// cut or dropped: each stop takes the latest said ones of its samples.
inline std::vector<Said> saidOf(const std::string& log) {
    std::vector<Said> out;
    const std::regex re("cmt: said event \\d+, samples([^(]*)\\(sound frame (\\d+)\\)|"
                        "sound: speech stopped \\(command \\d+\\)(?:, cut([ 0-9]*))?(?:, dropped([ 0-9]*))?");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it) {
        if ((*it)[2].matched) {
            Said s{std::stod((*it)[2].str()), {}};
            std::istringstream ids((*it)[1].str());
            for (u32 id; ids >> id;) s.samples.push_back(id);
            out.push_back(s);
            continue;
        }
        std::istringstream ids((*it)[3].str() + " " + (*it)[4].str());
        for (u32 id; ids >> id;)
            for (auto s = out.rbegin(); s != out.rend(); ++s) {
                const auto at = std::find(s->samples.rbegin(), s->samples.rend(), id);
                if (at == s->samples.rend()) continue;
                s->samples.erase(std::next(at).base());
                break;
            }
    }
    return out;
}

// The best normalised correlation of a sample with the output over [from, to).
struct Match {
    double score = -1;
    size_t at = 0;
};
inline Match find(const std::vector<float>& out, const std::vector<float>& s, size_t from, size_t to) {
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

// One logged sample and where it was found (output frames).
struct Heard {
    u32 id;
    double said;
    double start, end;
    double score;
    double before;   // the best score in the 8 s before it was first said (-1: not checked)
};

// Every logged sample that fits before the run's end, of the lines said before
// `until` (output frames), in the logged order; *why says what could not be read.
inline std::vector<Heard> locate(const std::string& log, const std::string& wav, const std::filesystem::path& disc,
                                 std::string* why, double until = std::numeric_limits<double>::infinity()) {
    std::vector<Heard> heard;
    Wav run;
    if (!readWav(reinterpret_cast<const u8*>(wav.data()), wav.size(), &run) || run.rate != int(kRate)) {
        *why = "the run's WAV cannot be read";
        return heard;
    }
    const std::vector<float> out = reduce(run);
    std::smatch m;
    if (!std::regex_search(log, m, std::regex("io: open disc0:/PSP_GAME/USRDIR/([1-9A-Z]SOUND\\.cpk)"))) {
        *why = "the log names no language sound archive";
        return heard;
    }
    ArchiveFile a;
    if (!archiveOpen(a, (disc / "PSP_GAME" / "USRDIR" / m[1].str()).string(), why)) return heard;
    const size_t window = size_t(3 * kRate / kStep);
    size_t next = 0;   // where the sample found last ends, nearly
    std::vector<u32> seen;
    for (const Said& s : saidOf(log))
        for (u32 id : s.samples) {
            if (s.frame >= until) return heard;
            std::vector<u8> data;
            Wav w;
            if (!archiveMemberById(a, id & 0xffff, data, why) || !readWav(data.data(), data.size(), &w)) {
                *why = "sample " + std::to_string(id) + " cannot be read";
                return {};
            }
            const std::vector<float> voice = reduce(w);
            const size_t from = std::max(size_t(s.frame / kStep), next);
            if (from + voice.size() > out.size()) return heard;   // after the run's end
            const Match f = find(out, voice, from, from + window);
            double before = -1;
            const size_t said = size_t(s.frame / kStep);
            if (said > window + voice.size() && std::find(seen.begin(), seen.end(), id) == seen.end())
                before = find(out, voice, said - window, said - voice.size()).score;
            seen.push_back(id);
            heard.push_back({id, s.frame, double(f.at) * kStep, double(f.at + voice.size()) * kStep, f.score, before});
            // A line cut before it played (the voice queue can be stopped) is not heard; the next is
            // looked for after the last one that was.
            if (f.score >= kHeard) next = f.at + voice.size() * 9 / 10;
        }
    return heard;
}

}  // namespace vwav
