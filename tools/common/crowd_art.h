// The stands' crowd texture: rows of people in their shirts over the seats,
// with every mip level a record holds, the coarser ones evened out (whole rows
// of seats averaged, then the crowd's mean colour), so that a far stand shows
// an even crowd rather than a pattern's beat.
#pragma once

#include "console/types.h"

#include <vector>

namespace artw {

// A 128 x 128 8-bit record of seven levels (a seat 4 texels wide, a row 8
// high); `shirt` the home colour (most of the crowd), `away` the visitors',
// `seat` the empty seats', every colour scaled by `dim` / 255.
std::vector<u8> crowdTexture(u32 id, u32 shirt, u32 away, u32 seat, u8 dim);

}  // namespace artw

namespace artw {

// An advertising board: a made-up brand word in clean capitals on the
// board's colour, a stripe above and below; 128 x 16, `dim` / 255 bright.
std::vector<u8> boardTexture(u32 id, int board, u32 colour, u8 dim);
// The brand word of a board (one of eight).
const char* boardWord(int board);
// Whether texel (x, y) of a capital's 5 x 7 cell is ink (the letters of the
// board words and the emblems' initials; false for others).
bool capitalTexel(char c, int x, int y);

}  // namespace artw
