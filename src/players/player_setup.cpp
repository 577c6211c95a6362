#include "players/player_setup.h"

void chrDataSetStepA() {}
void chrDataSetStepB() {}
void chrBootResourceStep() {}
void pmdSetSettingA(int) {}
void pmdSetSettingB(int) {}
void aprKitStep(const u8*, u8) {}
void kitTextureModeFrame() {}
