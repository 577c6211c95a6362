// qal-kit compose: a team's kit composed by the program and written as PNG.
#pragma once

#include <string>

struct ComposeRequest {
    int team = 0;
    int kit = 1;       // 0 keeper, 1 outfield, 2 and 3 the second choices
    int player = -1;   // a squad player's id; -1 the first the kit suits
    std::string disc;
};

// The picture: the composed kit (512 x 256) over a row of the player's name
// (256 x 64) and number (64 x 64) sheets on the shirt's colour (the colour
// most of the kit's shirt rectangle wears).
inline constexpr int kComposeWidth = 512, kComposeHeight = 320;
inline constexpr int kComposeTextY = 256, kComposeNameX = 0, kComposeNumberX = 320;
inline constexpr int kComposeShirtW = 310, kComposeShirtH = 143;

// Never returns: exits 0 with the picture written, 1 with the reason.
[[noreturn]] void composeKit(const ComposeRequest& req, const std::string& out);
