/*
 * Constant answers that read no state and leave the callers' pointers untouched.
 */
#include "screens/setup/setup_predicates.h"

int mstFlagZero() { return 0; }
int mstSideSlotA(int*, int*) { return 1; }
int mstSideSlotB(int*, int*) { return 1; }
