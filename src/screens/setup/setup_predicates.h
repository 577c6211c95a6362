// Predicates of the match set-up that the menu toolkit asks. Least forms until
// the set-up screens land: the special competition never applies.
#pragma once

#include "screens/setup/training.h"   // mstSubModeIs6
int mstFlagZero();     // the special-competition predicate; 0 in the product
// The formation screen's side-and-slot services: empty here, they answer 1
// and write nothing.
int mstSideSlotA(int* side, int* slot);
int mstSideSlotB(int* side, int* slot);
