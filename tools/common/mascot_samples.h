// The presentation mascot's costume: kit model 264, a suit on the players'
// skeleton in texture 36020, and that texture, whose palette halves the side's
// number colours tint (entries 0-31 the suit, 32-63 the trim).
#pragma once

#include "console/types.h"
#include "model_writer.h"
#include "stadium/mascot.h"

#include <vector>

namespace chrw {

inline constexpr u32 kMascotSuitTexture = 36020;
// Palette entries the suit's and the trim's texels use.
inline constexpr u8 kMascotSuitIndex = 8, kMascotTrimIndex = 40;

mdlw::Model mascotCostume();
// The kit model file: one part model (the mascot's kind has one part slot).
std::vector<u8> mascotKitModelFile();
// Texture 36020 as a texture record: 16 x 16, 8-bit, the left half suit, the right half trim.
std::vector<u8> mascotSuitTextureRecord();

}  // namespace chrw
