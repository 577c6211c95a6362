#include "screens/setup/match_ball.h"

#include "football/ball_list.h"
#include "screens/setup/setup_flow.h"

namespace {
MstDraw gDraw = nullptr;
u32 gState = 0x2545f491;
// A refused draw is repeated; a ball list that refuses every ball ends the
// draw after this many tries with the plain ball.
constexpr int kMaxDraws = 4096;
}  // namespace

u8 mstSetupBall() { return mstSetup()->ball; }
void mstSetSetupBall(u8 ball) { mstSetup()->ball = ball; }

void mstSetDrawSource(MstDraw draw) { gDraw = draw; }
void mstSeedDraws(u32 seed) { gState = seed ? seed : 1; }
int mstDraw(int n) {
    if (n <= 0) return 0;
    if (gDraw) return gDraw(n);
    gState ^= gState << 13;
    gState ^= gState >> 17;
    gState ^= gState << 5;
    return int(gState % u32(n));
}

void mstRollRandomBall() {
    for (int i = 0; i < kMaxDraws; ++i) {
        const int b = mstDraw(23);
        if (rtbBallAllowed(1, b)) {
            mstSetup()->ball = u8(b);
            return;
        }
    }
    mstSetup()->ball = kBallNone;
}
