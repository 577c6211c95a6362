// What the character build, palettes and bindings use of the kit texture
// composition cache and of the shirt name and number textures.
#pragma once
#include "console/types.h"

struct CharacterRecord;

void chrKitTexAcquireFor(CharacterRecord* c);
void chrKitTexAcquireAll();
void chrKitTexRelease(CharacterRecord* c, int freeNow);
void chrKitTexReleaseAll();
// The character's composition entry: its slot (-1 when it has none), the
// kit's model type and the entry's variant.
int chrKitTexSlotOf(const CharacterRecord* c);
u8 chrKitTexModelTypeOf(const CharacterRecord* c);
u8 chrKitTexVariantOf(const CharacterRecord* c);

void chrUpdateNumberTexture(CharacterRecord* c);
void chrUpdateNameTexture(CharacterRecord* c);
void chrRestoreNumberTextures();
void chrRestoreNameTextures();
