#include "screens/setup/match_ball.h"

#include "football/ball_list.h"
#include "runtime/settings.h"

namespace {

// Kept here until the match set-up record carries its ball field.
u8 gBall = kBallNone;

constexpr int kDrawnBalls = 23;
constexpr int kMaxDraws = 1000;   // every ball 0-22 but a few has mask 1, so the draw ends long before

}  // namespace

u8 mstSetupBall() { return gBall; }
void mstSetSetupBall(u8 ball) { gBall = ball; }

void mstRollRandomBall() {
    for (int i = 0; i < kMaxDraws; ++i) {
        gBall = u8(rndInt(kDrawnBalls));
        if (rtbBallAllowed(1, gBall)) return;
    }
    gBall = 0;
}
