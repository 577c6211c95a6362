/*
 * Keeps the ball byte; dbSetMatchBall() stores values above 23 as kBallNone.
 */
#include "football/match_ball_setup.h"

#include "football/ball_list.h"

namespace {
u8 gMatchBall = kBallNone;
}

void dbSetMatchBall(u8 ball) { gMatchBall = ball > 23 ? kBallNone : ball; }
u8 dbMatchBall() { return gMatchBall; }
