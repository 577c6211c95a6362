// Writer of overlay images: the 64-byte header, the two parts and the
// zero-initialised size, and the stand-in images built on it.
#pragma once

#include "console/types.h"

#include <vector>

struct StandIn;

struct OverlayImageParts {
    std::vector<u8> firstPart;
    std::vector<u8> secondPart;
    u32 zeroSize = 0;
    u32 initBegin = 0;  // absolute addresses of the initialiser table
    u32 initEnd = 0;
};

std::vector<u8> ovlImageWrite(const OverlayImageParts& image);

// The image of a stand-in, linked for its area's base.
std::vector<u8> stiImageBuild(const StandIn& s);
