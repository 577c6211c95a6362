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
// Model kinds of the 23 characters (referee 2, keepers 0, the rest 1), with a
// reload asked of every shown character not loaded; the referee's instance is
// released (twice by the Release form).
void mchInitActorModelKinds();
void mchInitActorModelKindsRelease();
void mchSetActorModelKind(u32 actor, u8 kind);
void mchActorMotionInit(u32 actor);
// 0 while the engine's extra motion loads, 1 when it is there.
int mchLoadExtraMotionStep();
void mchClearEngineBlock();
u8* mchEngineBlock();   // 908 bytes
int mchGetPlayerCondition(u32 team, u32 slot);
const struct AbilitySnapshot* mchGetPlayerBaseAbilities(u32 team, u32 slot);
