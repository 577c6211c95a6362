#include "screens/setup/setup_predicates.h"

int mstSubModeIs6() { return 0; }
int mstFlagZero() { return 0; }
int mstSideSlotA(int*, int*) { return 1; }
int mstSideSlotB(int*, int*) { return 1; }
