// The sample disc's character art: skin in six human tones with shading, the
// players' faces (hair of several cuts and colours, eyes, brows, a mouth), the
// hair and skin colour families, boots and the ground shadow. The writers of
// character_samples.h keep their patterns for the tests, which need pictures
// told apart; these make what a person sees on the disc.
#pragma once

#include "console/types.h"

#include <vector>

namespace chrw {

// Skin of tone 0 (fair) .. 5 (dark), continuous between, at shade s (0 dark
// .. 1 lit): r | g << 8 | b << 16, no alpha.
u32 skinRgb(float tone, float shade);
// The skin palette rule every skin texture follows: entry i < 96 is shade
// i / 95 of the tone, the rest the tone at a mid shade.
inline constexpr int kSkinRamp = 96;
// A skin part picture as the disc has it: the part's own texels shaded like
// limbs under a light from above, in the skin ramp (no palette: the body's
// tone palette colours it).
std::vector<u8> partArtFile(int part, u16 code);
// A body file (kinds 2 and 3) whose skin is shaded in the tone of its key.
std::vector<u8> bodyArtFile(u32 key);
// A player model file with its face: the head model of headFile, the 128 x
// 128 face with its own palette (the head's tone, hair colour and cut from
// its key) and the 64 x 64 copy.
std::vector<u8> headArtFile(u32 key);
// The face picture alone (indices) and its palette (RGBA words), for the tests.
std::vector<u8> facePixels(u32 key, int size);
std::vector<u32> facePalette(u32 key);
// The character texture sets with the art: skin and hair families, tone
// palettes, boots and the shadow; the kit textures as kitDecorationTexture.
std::vector<u8> textureSetArtFile(u32 fileId);

}  // namespace chrw
