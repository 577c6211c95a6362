// The sample logo: a ball in a gold ring over a blue field with a green bar
// under it, drawn procedurally. The logo movie grows it in over its pictures
// to a three-note jingle; the logo texture is its last picture.
#pragma once

#include "console/types.h"

#include <vector>

namespace logos {

inline constexpr int kMoviePictures = 7;
inline constexpr const char* kMoviePath = "PSP_GAME/USRDIR/MOVIE/LOGO.MOV";   // on the disc
inline constexpr int kProbeX = 240, kProbeY = 206;   // on the bar from the first picture on

// Pixel (x, y) of the 480 x 272 logo at progress t (0 first picture, 1 last), as
// R | G << 8 | B << 16 | A << 24.
u32 logoPixel(int x, int y, float t);
// Picture n of the movie (480 x 272 RGBA).
std::vector<u8> moviePicture(int n);
// The jingle: interleaved 44.1 kHz stereo, as long as the pictures.
std::vector<s16> jingle();
// Start of note k (0-2) in samples, and its tone in Hz.
u32 noteStart(int k);
float noteHz(int k);
// The whole movie in our container.
std::vector<u8> movie();

}  // namespace logos
