#include "players/player_setup.h"

#include "players/shared_data.h"

// The caches' pools are not laid out yet; the shared lists load now.
void chrDataSetStepA() {}
void chrDataSetStepB() { chrLoadSharedData(); }
void chrBootResourceStep() {}
void pmdSetSettingA(int) {}
void pmdSetSettingB(int) {}
void aprKitStep(const u8*, u8) {}
void kitTextureModeFrame() {}
