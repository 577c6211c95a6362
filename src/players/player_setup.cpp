#include "players/player_setup.h"

namespace { int gFps = 30; }
void chrDataSetStepA() {}
void chrDataSetStepB() {}
void chrBootResourceStep() {}
void pmdSetSettingA(int) {}
void pmdSetSettingB(int) {}
void mchSetFrameRate(int fps) { gFps = fps; }
int mchGetFrameRate() { return gFps; }
void aprKitStep(const u8*, u8) {}
void kitTextureModeFrame() {}
