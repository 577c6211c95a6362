// The 2D layer's sample files on the disc, shared by mkdisc and the tests: a
// texture file whose textures bind by the built-in names, one made at once,
// and the two image sets of the start-up table.
#pragma once

#include "console/types.h"

#include <vector>

namespace g2dw {

inline constexpr u32 kSampleMenuTexFile = 0x10F10;    // kept: textures made on demand by name
inline constexpr u32 kSampleTitleTexFile = 0x10F11;   // every texture made at load
inline constexpr u32 kSampleTitleTexId = 21010;
inline constexpr u32 kSampleImageSet1 = 0x10243;      // 32 x 32 pictures, a palette each
inline constexpr u32 kSampleImageSet2 = 0x10247;      // 64 x 64 pictures, shared palettes, frames

// One texture record of `kind` (texture_writer's kinds) painted by `at` (RGBA).
std::vector<u8> sampleTextureRecord(u32 id, int kind, int w, int h, u32 (*at)(int, int));
// The menu's texture file also holds the team select's 14 category icons.
inline constexpr u32 kSampleFirstCategoryIcon = 0x4EDA;
std::vector<u8> sampleMenuTextureFile();
std::vector<u8> sampleTitleTextureFile();
// The options screens' language texture file (slot 146): the key screen's card.
inline constexpr u32 kSampleOptionsTexId = 0xDD00;
std::vector<u8> sampleOptionsTextureFile();
// The side select's backdrop "csel_back" (texture 0x2EF00 + variant), in the
// language texture files of slots 326 (variant 0), 325 (1) and 328 (2).
inline constexpr u32 kSampleSideBackTexId = 0x2EF00;
std::vector<u8> sampleSideSelectTextureFile(int variant);
// The formation screen's board "fmo_board" (texture 0x2EF03), language texture slot 79.
inline constexpr u32 kSampleFormationBoardTexId = 0x2EF03;
inline constexpr u32 kSampleFormationTexIndex = 0x82;   // category 3, every sample language
std::vector<u8> sampleFormationTextureFile();
// The loading panels' plate and marker atlas (textures 20225-20227: the
// plate at 32,68 96 x 26, the markers of the four lines at 2,18/33/48/63 12 x 12).
std::vector<u8> samplePlateTextureFile();
// The menu parts texture 20047 alone: the boot keeps it from language texture slot 18.
std::vector<u8> sampleMenuPartsTextureFile();
std::vector<u8> samplePauseTextureFile();   // the pause's language textures (slots 118, 120 and 8)
// The loading panels' picture (texture 20723), language texture slot 322.
std::vector<u8> samplePanelTextureFile();
inline constexpr u32 kSamplePanelTexIndex = 0x175;   // category 3
std::vector<u8> sampleImageSet(int set);   // 1 or 2
// The logo's picture (texture 20729), language texture slot 215.
inline constexpr u32 kSampleLogoTexId = 20729;
inline constexpr u32 kSampleLogoTexIndex = 0x10A;   // category 3
std::vector<u8> sampleLogoTextureFile();

}  // namespace g2dw
