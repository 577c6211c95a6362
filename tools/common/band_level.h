// How loud a sound is above a frequency, window by window: what a listener
// hears as hiss, whine or a click's crack in the top octave. Each window is
// 4096 samples (or another power of two) under a Hann window, one every 1024
// samples; its level is the power of every bin from the frequency up, in
// dBFS: a full-scale sine reads 0 whatever the window, noise its band's share,
// and a click the more the shorter the window.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

namespace bandlevel {

constexpr int kWindow = 4096;
constexpr int kHop = 1024;
constexpr double kFloor = -240.0;   // a silent window

struct Window {
    size_t frame = 0;        // the window's first frame
    size_t frames = 0;       // and its length
    int channel = 0;         // the channel of its loudest bin
    double hz = 0;           // its loudest bin's frequency
    double level = kFloor;   // the level of that channel's band
};

// Every window of interleaved PCM (`channels` 1 or more), the last one ending
// at the last frame; a sound shorter than a window is padded with silence.
// Nothing when the channels, the rate, the window (a power of two from 16)
// or the hop do not fit.
std::vector<Window> loudestAbove(const std::vector<s16>& pcm, u32 channels, u32 rate, double hz,
                                 int window = kWindow, int hop = kHop);

// Runs of windows whose loudest bin is over `limit`: the first window's frame,
// the last one's end and the run's loudest window.
struct Stretch {
    size_t from = 0, to = 0;
    Window loudest;
};
std::vector<Stretch> over(const std::vector<Window>& windows, double limit);

}  // namespace bandlevel
