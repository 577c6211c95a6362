// The sample layouts of the menu screens, shared by mkdisc and the tests: the
// Now-Loading plates, the letter box, the jukebox line, the replay panel and
// the options screens (sound settings, screen position, key screen) with the
// layout group the main menu opens them from.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

namespace lytw {

std::string nowLoadingLayoutText();    // 0x1003e
std::string letterBoxLayoutText();     // 0x10044
std::string jukeboxLayoutText();       // 0x10461
std::string replayPanelLayoutText();   // 0x102bd
std::string soundSettingsLayoutText(); // 0x10470 and group member 5
std::string screenPosLayoutText();     // 0x1046f and group member 4
std::string keyScreenLayoutText();     // 0x1046c
std::string sideSelectLayoutText();    // 0x10471
std::string formationLayoutText();     // 0x1026F and the alternate 0x10270
std::string teamSelectLayoutText();    // 0x10459
std::vector<u8> menuScreenLayoutGroup();   // 0x10478: member 0 the backdrops, 1-3 empty plates

// Message ids in the layouts: the sound screen's row labels and the jukebox line's boxes.
inline constexpr u32 kSoundLabelMsg = 0x60010;   // rows 1-5, then the hint
inline constexpr u32 kJukeBoxMsg = 0x3c000b0;

std::vector<u8> oneLayout(const std::string& text);   // throws on a bad text

}  // namespace lytw
