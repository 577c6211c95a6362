// Player-model services of the match actors: head look-at, body points and
// the run-touch check. The motion controllers themselves are the match view's.
#pragma once

#include "console/types.h"
#include "matchview/motion.h"

struct MatchActor;
// Head look-at of a match player's model.
void pmdSetLookMode(MatchActor* a, u8 mode);
void pmdSetLookTarget(MatchActor* a, u8 target);
// Body point of a match player's model (joint 16: the chest); y grows downward.
void pmdGetJointPos(const MatchActor* a, u32 joint, f32 out[3]);
// 1 when the player can meet the ball on the run toward dir.
int balTouchOnRunCheck(const MatchActor* a, u16 dir);
