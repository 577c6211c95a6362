// Character lighting: light sets with two banks (full light and shade), the
// per-character light step, and the fog and clear colours of the current set.
#pragma once

#include "console/types.h"

#include <cstddef>

struct CharacterRecord;

struct LightSetLight {     // file format
    u32 kind;              // 0 no light
    s16 vector[3];
    u16 colour[3];         // hundredths
};
static_assert(sizeof(LightSetLight) == 16);

struct LightSetFog {
    u8 level;
    u8 rgb[3];
    u16 nearDist, farDist;
};
static_assert(sizeof(LightSetFog) == 8);

struct LightSet {          // file format, 168 bytes
    u32 mode;              // 0-4
    u16 ambient0[3];
    u8 pad10[2];
    LightSetLight bank0[3];
    u16 ambient1[3];
    u8 pad66[2];
    LightSetLight bank1[3];
    LightSetFog fog[2];
    u8 clear[2][3];
    u8 pad138[2];
    f32 presetB, presetA;
    f32 rampNearValue, rampNearDist, rampFarDist, rampFarValue;
    f32 shadowStrength;
};
static_assert(sizeof(LightSet) == 168);
static_assert(offsetof(LightSet, bank1) == 68 && offsetof(LightSet, fog) == 116 && offsetof(LightSet, presetB) == 140);
static_assert(offsetof(LightSet, shadowStrength) == 164);

struct LightPosition {
    u32 on;
    s16 x, y, z;
};

void chrApplyLightSet(const LightSet* set);   // null: the default set
// Set `index` of light table record `table` (0 or 1); the default when the
// table, the record or the set is not there.
void chrApplyLightTableEntry(u32 table, u32 index);
// The light table of the shared tables file: its block, the two record offsets made absolute.
void chrSetLightTable(u32 block, u32 size);
void chrUpdateLight(CharacterRecord* c);
f32 chrGetShadeFloor();
u8 chrGetShadeFlag();
const LightSetFog* chrGetFogEntry(int n);
const u8* chrGetClearColour(int n);
const LightSet* chrCurrentLightSet();
const LightSet* chrDefaultLightSet();
const LightPosition* chrLightPositions();     // three entries
void chrResetLighting();                      // the start values
