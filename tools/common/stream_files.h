// Stream files for the stream kit: 16-bit PCM WAV images, tones and a simple
// voiced-syllable synthesiser for stand-in speech.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

namespace streams {

// A canonical 44-byte-header WAV image.
std::vector<u8> wavBytes(const std::vector<s16>& samples, u32 channels, u32 rate);
// A chord of the given notes (Hz) with a soft attack and release, seconds long.
std::vector<s16> tune(const std::vector<double>& hz, double seconds, u32 rate, double level);
// One voiced syllable a character of `text` (vowels set the formants), so that
// a phrase has the rhythm of speech.
std::vector<s16> speech(const std::string& text, u32 rate);

}  // namespace streams
