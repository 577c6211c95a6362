// Writer of the commentary's phrase images and name-call files, and the
// sample lines the sample disc speaks.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

struct StandIn;

namespace phw {

inline constexpr u32 kPhraseFirst = 0x2E800;   // category-2 ids of the sample phrases
inline constexpr u32 kPhraseCount = 8;
inline constexpr u32 kNameFirst = 0x2E840;     // of the sample player names
inline constexpr u32 kNameCount = 192;
inline constexpr u32 kNumbers = 21;            // numbers 0..20 at the row's base
inline constexpr u32 kLineFirst = 0x2DB00;     // of the match lines the watchers say
inline constexpr u32 kLineBlockA = 60;         // lines from kLineFirst on; the next ones from kLineFirstB
inline constexpr u32 kLineFirstB = 0x2D800;    // of the presentation lines
inline constexpr u32 kLineBlockB = 79;         // lines before this from kLineFirstB; the rest from kLineFirstC
inline constexpr u32 kLineFirstC = 0x2FC80;    // of the time-mark and summary lines (room for 128)
inline constexpr u32 kChangeLineBase = 1000;  // the change lines' indices, from kChangeLineFirst on
inline constexpr u32 kChangeLineFirst = 0x2F400;
// The sample id of match line i.
constexpr u32 lineSample(u32 i) {
    return i >= kChangeLineBase ? kChangeLineFirst + (i - kChangeLineBase)
           : i < kLineBlockA    ? kLineFirst + i
           : i < kLineBlockB    ? kLineFirstB + (i - kLineBlockA)
                                : kLineFirstC + (i - kLineBlockB);
}

// A match line in the four sample languages, in the order of sampleLanguages().
struct MatchLine {
    const char* text[4];
};
const std::vector<MatchLine>& matchLines();
// The player-change lines, match lines kChangeLineBase on.
const std::vector<MatchLine>& changeLines();

// The sound languages whose images carry trees, with their voice.
struct SampleLanguage {
    u32 language;
    const char* voice;   // espeak-ng voice name
    const char* lines[kPhraseCount];
    const char* numbers[kNumbers];
};
const std::vector<SampleLanguage>& sampleLanguages();
const SampleLanguage* sampleLanguage(u32 language);

// The image of a phrase-image stand-in: its text part as every stand-in's,
// the data part holding the sample trees of the image's row when a sample
// language uses it (empty otherwise).
std::vector<u8> phraseImageBuild(const StandIn& s);
// True for the twelve phrase-image stand-ins.
bool isPhraseImage(const StandIn& s);

// A name-call file: a relocatable block whose first entry points at the pair
// of the index array (6418 pairs of record numbers) and the 16-byte records.
struct NameCallRecord {
    u32 index;          // name-call index 0..6417
    u32 samples[4];     // 0: none
};
std::vector<u8> nameCallFile(const std::vector<NameCallRecord>& records);

}  // namespace phw
