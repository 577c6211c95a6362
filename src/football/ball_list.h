// The match balls: 24 balls and the random choice, each with the masks of the
// modes it is offered in.
#pragma once

#include "console/types.h"

inline constexpr int kBallCount = 24;       // rows 0-23; row 24 is the random choice
inline constexpr u8 kBallNone = 9;          // the ball a mask without a match gives

struct BallRow {
    const char* name;
    u16 number;
    u16 zero0;
    u16 mask;
    u16 zero1;
};

const BallRow* rtbBallRow(int ball);        // clamped to 0-24
int rtbBallPick(u32 mask, int n);
int rtbBallAllowed(u32 mask, int ball);
const char* rtbBallName(int ball);
