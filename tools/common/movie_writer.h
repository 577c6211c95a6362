// Writes movies in our container (console/codec/movie_format.h): a silent
// priming sound unit first, then pictures and sound units in time order.
#pragma once

#include "console/types.h"

#include <vector>

namespace movw {

// `pictures`: 480 x 272 RGBA each; `stereo`: interleaved 44.1 kHz samples, the
// last unit filled with silence. `audioShift` moves the times the sound units
// carry (90 kHz units) but not their place in the file, for movies whose sound
// runs ahead or behind.
std::vector<u8> build(const std::vector<std::vector<u8>>& pictures, const std::vector<s16>& stereo,
                      s64 audioShift = 0);

}  // namespace movw
