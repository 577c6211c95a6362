// Writer of the follow camera's animation libraries in the object-table
// layout: a relocatable block whose entry 0 is {sequence count, offset of the
// sequence table from entry 0} and whose entries from 1 on are camera
// animations (keyframe blocks); the sequence table holds {first entry, entry
// count} pairs for sequences numbered from 1.
#pragma once

#include <utility>
#include <vector>

#include "console/types.h"

namespace camlibw {

std::vector<u8> build(const std::vector<std::vector<u8>>& anims, const std::vector<std::pair<u8, u8>>& sequences);

// The sample libraries of the disc: 0 the overlay animations, 1 the shot
// sequences 1-4 of one to three animations.
std::vector<u8> sampleLibrary0();
std::vector<u8> sampleLibrary1();

}  // namespace camlibw
