// Pad scripts: the pad input of each frame, read from a text file.
//
//   # comment
//   120 cross            cross held on frame 120
//   200-260 up l         up and L held on frames 200 to 260
//   300-330 stick 255 128  the stick pushed right on frames 300 to 330
//
// Frame 1 is the program's first frame (frame 0 never runs). Lines for the same frame
// add up; a frame without a stick line has the stick at rest (128, 128).
#pragma once

#include "console/types.h"

#include <cstddef>
#include <string>
#include <vector>

struct PadInput {
    u32 buttons = 0;
    u8 x = 128;
    u8 y = 128;
    bool operator==(const PadInput&) const = default;
};

struct PadScriptLine {
    u32 first, last;
    u32 buttons;
    bool stick;
    u8 x, y;
};

struct PadScript {
    std::vector<PadScriptLine> lines;
    PadInput inputFor(u32 frame) const;
    bool empty() const { return lines.empty(); }
};

// On error `error` is "NAME:LINE: what"; raw bytes of the file are never echoed.
bool padScriptParse(const std::string& text, const std::string& name, PadScript& out, std::string& error);
// Regular files of at most kPadScriptMaxBytes only.
inline constexpr std::size_t kPadScriptMaxBytes = 1 << 20;
bool padScriptLoad(const std::string& path, PadScript& out, std::string& error);

// The console's bit of a button name ("cross", "l" ...), or 0.
u32 padButtonBit(const std::string& name);
