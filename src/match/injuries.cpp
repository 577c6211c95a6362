#include "match/injuries.h"

int mchGetInjuryLevel(int, int) { return 0; }
int mchInjuryIsLengthTwo(int, int) { return 0; }
