// A stoppage watched frame by frame in a whole-program run: from the frame
// that logs its first line to the frame that logs its last, each shown frame
// is taken as lit with the pitch's green or not.
#pragma once

#include "support/program_rig.h"

#include "console/log.h"

#include <string>
#include <utility>
#include <vector>

struct StoppageWatch {
    std::string from, to;    // texts of the first and the last line
    bool on = false, done = false;
    std::vector<bool> green;   // per frame of the stoppage, the first included
    size_t seenLines = 0;

    explicit StoppageWatch(std::string first = {}, std::string last = {}) : from(std::move(first)), to(std::move(last)) {}

    // The share of the picture in the pitch's green is a third or more.
    static bool pitchShown() {
        u32 n = 0, green = 0;
        for (int y = 8; y < 272; y += 16)
            for (int x = 8; x < 480; x += 16) {
                const u16 p = rig::shownPixel(x, y);
                const int r = p & 31, g = p >> 5 & 31, b = p >> 10 & 31;
                ++n;
                green += g > 6 && g > r + 4 && g > b + 4;
            }
        return green * 3 >= n;
    }

    // After each frame, with the log captured.
    void frame() {
        if (done) return;
        const std::vector<std::string> lines = logCaptured();
        for (size_t i = seenLines; i < lines.size() && !done; ++i) {
            if (!on && lines[i].find(from) != std::string::npos) on = true;
            else if (on && lines[i].find(to) != std::string::npos) done = true;
        }
        seenLines = lines.size();
        if (on) green.push_back(pitchShown());
    }

    // Frames before the last `tail` that are not lit with green, after the first `head`.
    u32 darkBetween(u32 head, u32 tail) const {
        u32 n = 0;
        for (size_t f = head; f + tail < green.size(); ++f) n += !green[f];
        return n;
    }
    u32 dark() const { return darkBetween(0, 0); }
};
