#include "screens/setup/match_ball.h"

#include "screens/setup/setup_flow.h"

u8 mstSetupBall() { return mstSetup()->ball; }
void mstSetSetupBall(u8 ball) { mstSetup()->ball = ball; }
