#include "football/match_ball_setup.h"

#include "football/ball_list.h"
#include "football/match_ball_least.h"

namespace {
u8 gMatchBall = kBallNone;
}

void dbSetMatchBall(u8 ball) {
    gMatchBall = ball > 23 ? kBallNone : ball;
    timgSetMatchBall(gMatchBall);
}
u8 dbMatchBall() { return gMatchBall; }
