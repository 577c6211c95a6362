// Pictures of the draw buffer, and a set of them written as DIR/frame_NNN.png
// all or nothing (through a scratch folder, renamed into place at the end).
#pragma once

#include "console/types.h"
#include "texture_writer.h"

#include <string>
#include <vector>

namespace picf {

// A fresh frame for a tool's own drawing: the display lists rewound and
// cleared, the screen cleared to `colour` (ABGR), the 3D frame started.
void startFrame(u32 colour);
// The 480 x 272 draw buffer of the display core as an RGBA picture.
texw::Picture grabDrawBuffer();
// false with the file that could not be written; nothing is left behind then.
bool writeFrames(const std::string& dir, const std::vector<texw::Picture>& pictures, std::string* why);

}  // namespace picf
