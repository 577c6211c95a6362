// A commentary line's level as a commentator's on air: every line brought to
// one loudness, its peaks held under a ceiling by a limiter that looks ahead,
// so that lines are heard alike over the crowd and leave the mix its headroom.
#pragma once

#include "console/types.h"

#include <vector>

namespace speechlevel {

inline constexpr double kLoudness = -18.0;   // dBFS RMS of a levelled line
inline constexpr double kCeiling = -5.0;     // dBFS: no sample of a line above it
inline constexpr double kMostGain = 6.0;     // dB a line is brought up or down at most

// The line at kLoudness (within kMostGain of where it was), no sample above
// kCeiling. The limiter's gain at a sample is the mean, over 5 ms either
// side, of the least gain needed 5 ms either side of those: never more than
// the sample itself needs, and whole far from a peak.
std::vector<s16> levelled(const std::vector<s16>& pcm, u32 rate);

}  // namespace speechlevel
