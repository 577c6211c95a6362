// Full-screen backdrop pictures of the sample disc, drawn procedurally: the
// title's stadium at night under its floodlights, and the menus' quieter
// pitch under a dusk sky. Each gives the colour (RGBA, alpha 255) of texel
// (x, y) of a w x h picture that the screen stretches to 480 x 272.
#pragma once

#include "console/types.h"
#include "texture_writer.h"

namespace artw {

u32 nightStadium(int x, int y, int w, int h);
u32 menuPitch(int x, int y, int w, int h);

// A picture painted by `at` and cut down to `colours` colours (median cut),
// so that it goes into an 8-bit (256) or 4-bit (16) indexed texture.
texw::Picture indexedPicture(u32 (*at)(int, int, int, int), int w, int h, size_t colours = 256);

}  // namespace artw
