// Effective abilities: a match player's working abilities adjusted for his
// condition, an injury, playing away, rain, a derby, the engine's two tuning
// flags, and the penalty of the clearly weaker side.
#pragma once

#include "console/types.h"

void mchApplyEffectiveAbilities(int side, int slot);
// The chain on a 36-byte ability view.
void mchAdjustAbilities(u8* view, int condition, int injuryLevel, int lengthTwo, int away, int derby);
void mchInjuryAdjust(u8* view, int level);
void mchInjuryLengthAdjust(u8* view);
void mchConditionAdjust(u8* view, int condition);
void mchUnderdogAdjust(const u8* own5, const u8* other5, int side, int slot);
void mchSetAbilityFlagA(u32 word);
void mchSetAbilityFlagB(u32 word);
