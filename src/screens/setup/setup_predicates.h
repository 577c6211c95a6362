// Predicates of the match set-up that the menu toolkit asks. Least forms until
// the set-up screens land: no sub-mode is kept, so both answer 0.
#pragma once

int mstSubModeIs6();   // 1 in game mode 5 with sub-mode 6
int mstFlagZero();     // the special-competition predicate; 0 in the product
// The formation screen's side-and-slot services: empty here, they answer 1
// and write nothing.
int mstSideSlotA(int* side, int* slot);
int mstSideSlotB(int* side, int* slot);
