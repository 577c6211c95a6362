// The sample layouts on the disc, shared by mkdisc and the tests: the title
// screen, a menu screen with text boxes, anchors, two scenes and a three-frame
// animation in both end modes, a layout group and a sprite animation.
#pragma once

#include "console/types.h"

#include <vector>

namespace lytw {

inline constexpr u32 kSampleTitleLayout = 0x10F30;   // textures of the title texture file
inline constexpr u32 kSampleMenuLayout = 0x10F31;    // mn_parts and title_back, font vqm
inline constexpr u32 kSampleLayoutGroup = 0x10F32;
inline constexpr u32 kSampleSpriteAnim = 0x10F33;
// 0x10F00-0x10F01 textures, 0x10F10-0x10F11 2D texture files, 0x10F20-0x10F25 models,
// 0x10F30-0x10F33 layouts, 0x10F40-0x10F42 animations: each sample file its own id.

// Menu layout: text boxes 1 and 2 and anchors 1 and 2 in scene 0; scene 1
// keeps box 1 and anchor 1 only. Animation 0 stops at its end, 1 loops.
inline constexpr u16 kMenuTitleBox = 1, kMenuLineBox = 2, kMenuIconAnchor = 1, kMenuSideAnchor = 2;

std::vector<u8> sampleTitleLayout();
std::vector<u8> sampleMenuLayout();
const char* sampleLayoutGroupText();
std::vector<u8> sampleLayoutGroup();
std::vector<u8> sampleSpriteAnim();

}  // namespace lytw
