// Presentation files of the attract demonstration's playback, laid out as the
// match engine reads them (overlays/game/presentation_file.h), and the seven
// lists of ten clips the sample disc carries.
#pragma once

#include "console/types.h"

#include <vector>

namespace presw {

struct Shot {
    u16 start;
    u8 camera;
    u8 subject;
    s16 x, z;
};

// The plain payload (the disc packs it).
std::vector<u8> presentationFile(u16 length, u16 closeMark, const std::vector<Shot>& shots);

inline constexpr u32 kFirstIndex = 9058;   // category 1: list n holds 9058 + 10n onwards
inline constexpr int kLists = 7, kFilesPerList = 10;
// Clip k of list n of the sample disc.
std::vector<u8> sampleClip(int list, int k);

}  // namespace presw
