// Screenshots of the shown frame buffer.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

inline constexpr int kShotWidth = 480;
inline constexpr int kShotHeight = 272;

// Pixel formats of the display: 0 5650, 1 5551, 2 4444, 3 8888.
// Converts the 480x272 picture at `addr` (console memory, `stride` pixels a
// row) to 8-bit RGB. A null address gives a black picture (the display is
// off). False, with a black picture, when the format is unknown or the buffer
// does not lie wholly in console memory.
bool shotConvert(u32 addr, int stride, int format, std::vector<u8>& rgb);

// Writes 8-bit RGB pixels (w*h*3 bytes) as a PNG file.
bool shotWritePng(const std::string& path, const std::vector<u8>& rgb, int w, int h, std::string& error);

// "DIR/shot_00060.png"
std::string shotFileName(const std::string& dir, u64 frame);
