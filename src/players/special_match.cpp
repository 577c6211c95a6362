#include "players/special_match.h"

int mmsGetSpecialFlagA() { return 0; }
int mmsGetSpecialFlagB() { return 0; }
