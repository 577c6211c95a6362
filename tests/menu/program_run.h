// One headless run of the program on the sample disc with a pad script,
// screenshots every ten frames (or as asked) and a log, for the whole-program menu checks.
#pragma once

#include "support/roads.h"
#include "texture_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace mnrun {

namespace fs = std::filesystem;

struct Run {
    fs::path dir, shots;
    std::string log;
    bool ok = false;
    ~Run() {
        if (!dir.empty()) fs::remove_all(dir);
    }
    std::vector<s16> wav;   // interleaved stereo, when the run wrote sound
    // The loudest sample of frames [f0, f1) of the run (frame 1 starts at
    // sample 0), or of its difference from a run given as the base.
    int peak(int f0, int f1, const Run* base = nullptr) const {
        const auto at = [](int f) { return size_t(double(f - 1) * 44100.0 / 59.94) * 2; };
        int m = 0;
        for (size_t i = at(f0); i < at(f1) && i < wav.size(); ++i) {
            const int b = base && i < base->wav.size() ? base->wav[i] : 0;
            m = std::max(m, std::abs(int(wav[i]) - b));
        }
        return m;
    }
    texw::Picture shot(int frame) const {
        char name[32];
        std::snprintf(name, sizeof name, "shot_%05d.png", frame);
        texw::Picture p;
        EXPECT_TRUE(texw::readPng((shots / name).string(), &p)) << name;
        return p;
    }
};

struct Rgb {
    int r, g, b;
};
inline Rgb rgbAt(const texw::Picture& p, int x, int y) {
    const u32 c = p.at(x, y);
    return {int(c & 0xff), int(c >> 8 & 0xff), int(c >> 16 & 0xff)};
}
// The pixels of [x0, x1) x [y0, y1) whose colour `pred` accepts.
template <class Pred> int countIn(const texw::Picture& p, int x0, int y0, int x1, int y1, Pred pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += pred(rgbAt(p, x, y)) ? 1 : 0;
    return n;
}

// false when the program or the sample disc is not built.
inline bool available() {
    return fs::exists(fs::path(QAL_BINARY_DIR) / "qal2010_psp") && fs::is_directory(fs::path(QAL_BINARY_DIR) / "disc");
}

// `script` is the whole pad script; the run stops at `frames`, or once lines
// holding the texts of `until` have been logged in turn. A shotEvery of 0
// takes no screenshots (and draws nothing); lastShot, when given, is the last
// frame shot, the frames after it not drawn.
inline void runScript(Run* r, const std::string& script, int frames, bool sound = false, int shotEvery = 10,
                      const std::vector<std::string>& until = {}, int lastShot = 0) {
    char tmpl[] = "/tmp/qal-menurun-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    r->dir = tmpl;
    r->shots = r->dir / "shots";
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    const fs::path log = r->dir / "run.log", scriptFile = r->dir / "p.pad";
    std::ofstream(scriptFile) << script;
    const std::string shots = shotEvery <= 0 ? std::string(" --no-draw")
                              : " --shots " + r->shots.string() + " --shot-every " + std::to_string(shotEvery) +
                                    (lastShot > 0 ? " --shots-until " + std::to_string(lastShot) : std::string());
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + (r->dir / "card").string() +
                            " --frames " + std::to_string(frames) + shots + " --pad-script " + scriptFile.string() + " --log " + log.string() +
                            (sound ? " --wav " + (r->dir / "run.wav").string() : std::string());
    std::string stops;
    for (const std::string& u : until) stops += " --until '" + u + "'";
    ASSERT_EQ(std::system((cmd + stops + " >/dev/null 2>&1").c_str()), 0);
    std::ifstream in(log);
    r->log.assign(std::istreambuf_iterator<char>(in), {});
    if (sound) {
        // RIFF chunks up to "data".
        std::ifstream w(r->dir / "run.wav", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(w)), {});
        for (size_t i = 12; i + 8 <= bytes.size();) {
            u32 len = 0;
            std::memcpy(&len, bytes.data() + i + 4, 4);
            if (bytes.compare(i, 4, "data") == 0) {
                const size_t n = std::min<size_t>(len, bytes.size() - i - 8) / 2;
                r->wav.resize(n);
                std::memcpy(r->wav.data(), bytes.data() + i + 8, n * 2);
                break;
            }
            i += 8 + size_t(len);
        }
        ASSERT_FALSE(r->wav.empty()) << "no sound written";
    }
    r->ok = true;
}

// START at the title, then `pad`.
inline void run(Run* r, const std::string& pad, int frames, bool sound = false, int shotEvery = 10) {
    runScript(r, "446 start\n" + pad, frames, sound, shotEvery);
}

// A road of scripts/roads/ with the test's own presses after it.
inline void runRoad(Run* r, const std::string& road, const std::string& more, int frames, bool sound = false,
                    int shotEvery = 10, const std::vector<std::string>& until = {}, int lastShot = 0) {
    const std::string script = roads::script(road);
    ASSERT_FALSE(script.empty()) << "no road " << road;
    runScript(r, script + more, frames, sound, shotEvery, until, lastShot);
}

// The program frame of the first line at or after `from` that holds `text` and
// ends in its sound frame; -1 when there is none. Tests that look at a moment of
// a match take its frame from the log, so that the match's pace may change.
inline int frameOfLine(const std::string& log, const std::string& text, size_t from = 0) {
    for (size_t at = log.find(text, from); at != std::string::npos; at = log.find(text, at + 1)) {
        const size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t sf = line.find("(sound frame ");
        if (sf == std::string::npos) continue;
        return int(std::strtoull(line.c_str() + sf + 13, nullptr, 10) * 59.94 / 44100.0) + 1;
    }
    return -1;
}

}  // namespace mnrun
