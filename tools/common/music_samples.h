// The sample disc's music, composed procedurally: short looping tunes with a
// bass line, chords and a melody, and brief fanfares and stings. Every voice
// is a few sine harmonics of notes below 1.6 kHz under soft envelopes, so
// nothing reaches past 8 kHz; a tune begins and ends in silence, so that it
// plays again without a click.
#pragma once

#include "console/types.h"

#include <vector>

namespace music {

// A tune of `bars` bars of four beats filling `seconds`, in a key and
// progression chosen by `seed`, at `level` (0-1) of full scale.
std::vector<s16> tune(u32 seed, int bars, double seconds, u32 rate, double level);
// A short fanfare or sting: a rising figure over one chord, not looped.
std::vector<s16> sting(u32 seed, double seconds, u32 rate, double level);

}  // namespace music
