/*
 * Answers which balls a mode may offer, from one constant table with a bit mask per ball.
 * rtbBallPick turns a position in a mode's list into a table row; the other queries take a row and
 * clamp it to 0-24. Row 24 is the random choice, whose name comes from the message texts instead
 * of the table.
 */
#include "football/ball_list.h"

#include "gfx2d/message_files.h"

namespace {

constexpr u32 kRandomBallText = 0x6C003A;

const BallRow kBalls[kBallCount + 1] = {
    {"Meridian Classic", 1, 0, 1, 0},   {"Meridian Flare", 2, 0, 1, 0},    {"Orbit Pro", 3, 0, 1, 0},
    {"Orbit Pro Night", 4, 0, 1, 0},    {"Kestrel Match", 5, 0, 1, 0},     {"Kestrel Strike", 6, 0, 1, 0},
    {"Harbour Select", 7, 0, 1, 0},     {"Harbour Winter", 8, 0, 1, 0},    {"Vantage Pure", 9, 0, 1, 0},
    {"Vantage Match", 10, 0, 1, 0},     {"Corona Arc", 11, 0, 1, 0},       {"Corona Arc Glow", 12, 0, 1, 0},
    {"Summit Edition", 13, 0, 3, 0},    {"Lattice One", 14, 0, 1, 0},      {"Lattice Two", 15, 0, 1, 0},
    {"Tidewater", 16, 0, 1, 0},         {"Tidewater Storm", 17, 0, 1, 0},  {"Paragon", 18, 0, 1, 0},
    {"Paragon Night", 19, 0, 1, 0},     {"Continental Final", 20, 0, 0x90, 0},
    {"Continental Cup", 21, 0, 0x80, 0}, {"Gala Ball", 22, 0, 0x40, 0},    {"League Final", 23, 0, 0x100, 0},
    {"Cup Final", 24, 0, 8, 0},         {"", 0, 0, 1, 0},
};

int clampBall(int ball) { return ball < 0 ? 0 : ball > kBallCount ? kBallCount : ball; }

}  // namespace

const BallRow* rtbBallRow(int ball) { return &kBalls[clampBall(ball)]; }

// Counts matching rows from 0, leaving out the random row. With mask 0x80, n = 0 gives row 19
// (mask 0x90) and n = 1 gives row 20. A negative n or too few matches gives kBallNone, 9, which is
// also a real row.
int rtbBallPick(u32 mask, int n) {
    if (n > 23) n = 23;
    int seen = 0;
    for (int b = 0; b < kBallCount; ++b) {
        if (!(kBalls[b].mask & mask)) continue;
        if (seen++ == n) return b;
    }
    return kBallNone;
}

// Only the low eight mask bits are compared, unlike in rtbBallPick.
int rtbBallAllowed(u32 mask, int ball) { return (kBalls[clampBall(ball)].mask & (mask & 0xff)) ? 1 : 0; }

const char* rtbBallName(int ball) {
    const int b = clampBall(ball);
    if (b == kBallCount) {
        const char* t = msgGetText(kRandomBallText);
        return t ? t : "";
    }
    return kBalls[b].name;
}
