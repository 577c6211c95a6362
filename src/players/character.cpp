#include "players/character.h"

void chrBuildSkeletons() {}
void chrFrameTask() {}
