// Character and player set-up steps called by the game flow and the match start.
#pragma once

#include "console/types.h"

void chrDataSetStepA();          // the two character-resource steps of the default data set
void chrDataSetStepB();
void chrBootResourceStep();      // the character resource step of the boot finish
void pmdSetSettingA(int value);
void pmdSetSettingB(int value);
// Kits and appearances from the four set-up bytes and one work-block byte.
void aprKitStep(const u8* setupBytes, u8 blockByte);
