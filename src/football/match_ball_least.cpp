// Least form until the team image sets keep the match ball: the ball byte and
// its entry of the ball file table go to the ball model.
#include "football/match_ball_least.h"

#include "console/memory.h"
#include "players/ball_model.h"

namespace {

constexpr u8 kOffsets[24] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 24, 26, 30, 32, 36, 38, 40, 44, 46, 20, 22, 28, 34, 42};
u32* gFiles = nullptr;   // 24 pairs, in console memory for the ball model's pointer
u8 gBall = 9;

}  // namespace

const u32* timgBallFiles(u32 n) {
    if (!gFiles) gFiles = static_cast<u32*>(mem::staticAlloc(24 * 8));
    // filled again after console memory was cleared
    if (gFiles[0] != 0x10000)
        for (u32 i = 0; i < 24; ++i) {
            gFiles[2 * i] = 0x10000 + kOffsets[i];
            gFiles[2 * i + 1] = 0x10000 + kOffsets[i] + 1;
        }
    return &gFiles[2 * (n > 23 ? 9 : n)];
}

void timgSetMatchBall(u32 n) {
    gBall = u8(n > 23 ? 9 : n);
    pmdBallSetVariant(gBall);
    pmdBallSetFiles(timgBallFiles(gBall));
}

u8 timgMatchBall() { return gBall; }
