// The sample models of the scene's objects that depend on the match's teams:
// a shirt in a team's kit (short sleeves, long sleeves in the cold) with its
// collar, and a
// covered bench at the pitch's ends (its cover closed in the rain), with the
// textures they draw with. Both stand with +y up: the scene turns them over.
#pragma once

#include "console/types.h"

#include <vector>

namespace skindw {

inline constexpr u32 kModelFile = 0x2F200;     // each language's sound archive
inline constexpr u32 kTextureFile = 0x2F201;
// The model block's entries: the shirt by variant, then the bench dry and wet.
inline constexpr u32 kShirtVariants = 34;
inline constexpr u32 kBenchVariants = 2;
inline constexpr u32 kEntries = kShirtVariants + kBenchVariants;

// The kit texture slot, the number picture and its colour styles, the bench's
// frame and cover with the palettes the scene binds them to.
inline constexpr u32 kKitSlot = 104;
inline constexpr u32 kNumberTex = 36060, kNumberStyles = 36065;
inline constexpr u32 kFrameTex = 36033, kCoverTex = 36036, kFramePalette = 36041, kCoverPalette = 36053;
// The shirt's collar: its own picture, and the scene's detail picture the
// shirt's set-up binds it to.
inline constexpr u32 kDetailTex = 36061, kDetailPicture = 10200;

// Whether a shirt variant is a long-sleeved (cold) one.
bool coldShirt(u32 variant);
std::vector<u8> modelFile();
std::vector<u8> textureFile();
// Colour s (1-7) of number style k: entries 1-7 of 36065 + k.
u32 styleColour(u32 k, u32 s);

}  // namespace skindw
