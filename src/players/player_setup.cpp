/*
 * Forwards step A to the cache buffers and then the character textures, and step B to the shared
 * data load.
 */
#include "players/player_setup.h"

#include "players/character_pools.h"
#include "players/character_textures.h"
#include "players/shared_data.h"

void chrDataSetStepA() {
    chrAllocCacheBuffers();
    chrCreateTextures();
}
void chrDataSetStepB() { chrLoadSharedData(); }
void chrBootResourceStep() {}
void pmdSetSettingA(int) {}
void pmdSetSettingB(int) {}
void aprKitStep(const u8*, u8) {}
