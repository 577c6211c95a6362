// The presentation's characters: set-up and release of the people the
// presentation shows, their texture set, the presentation motion file and
// the heap their models use.
#pragma once

#include "console/types.h"

struct CharacterRecord;

void stsPropCharSetup(CharacterRecord* c, u32 kind, const u8* source);
// Once the character's entries have arrived: its model built and its kind's
// textures bound; 0 while one is still loading.
int stsPropCharFinish(CharacterRecord* c);
void stsPropCharRelease(CharacterRecord* c, u32 textureId);
// Slot 20 of the file table means 20 + (owner & 3).
void stsPropLoadTextures(u32 owner, u32 fileSlot);
void* stsPropTextureSet();          // the presentation texture set once it arrived
void stsPropLoadFile(u32 fileSlot);  // the presentation motions (character resource 4)
void stsPropResetActors();
void stsPropHeapRelease();
// The presentation characters' values (tests and the texture steps).
struct PropCharValues {
    u8 cold;      // the match is at 15 degrees or below
    u8 height;
};
const PropCharValues* stsPropCharValues(const CharacterRecord* c);
