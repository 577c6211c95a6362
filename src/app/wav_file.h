// WAV files of the run's sound: 16-bit stereo PCM at 44.1 kHz.
#pragma once

#include "console/types.h"

#include <string>

inline constexpr u32 kWavRate = 44100;

// Sample frames that `frames` display frames at 59.94 Hz last.
u64 wavSamplesForFrames(u64 frames);

// A valid WAV file of `samples` silent sample frames.
bool wavWriteSilence(const std::string& path, u64 samples, std::string& error);
