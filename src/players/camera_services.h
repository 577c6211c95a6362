// What the follow camera asks of the player models: refresh marks, the restart
// of their part dynamics, joint positions and whether a character is shown.
#pragma once

#include "console/types.h"
#include "players/look_at.h"
#include "players/player_pose.h"

void chrMarkDirty(u32 character);
// 1 while the actor's character model is built and shown.
int pmdActorShown(u32 actor);
// The character's height byte (183 when unknown).
u8 pmdActorHeight(u32 actor);
