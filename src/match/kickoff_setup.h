// Actors at kick-off: the 22 player actors bound to the players on the pitch
// under the current ends, with the values the match engine moves them by, and
// the tiredness, model-kind and extra-motion services around them.
#pragma once

#include "console/types.h"

inline constexpr f32 kParkX = 32767.0f;
inline constexpr f32 kParkZ = 8729.0f;

void mchResetForKickoff();
void mchSetupActors();
void mchUpdateActorFatigue();
void mchClearActorFatigue();
void mchSetActorPosCode(u32 actor, u8 code);
// The side's eleven actors take the formation's present bytes (11 bytes).
void mchSetActorFormationFlags(int side, const u8* present11);
int mchGetPlayerCondition(u32 team, u32 slot);
const struct AbilitySnapshot* mchGetPlayerBaseAbilities(u32 team, u32 slot);
