// The actor each match user controls.
#pragma once

#include "console/types.h"

u8 mchGetUserActor(int user);            // 255: none (also outside 0..7)
void mchSetUserActor(int user, u8 actor);
