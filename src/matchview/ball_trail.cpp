#include "matchview/ball_trail.h"

void trlReset() {}
void trlUpdateTask() {}
void trlDrawTask() {}
