// Player-model services of the match actors: the look-at requests, the poses
// and the joint queries. The motion controllers themselves are the match view's.
#pragma once

#include "console/types.h"
#include "matchview/motion.h"
#include "players/look_at.h"
#include "players/player_pose.h"

struct MatchActor;
// A body point of the actor for the camera: the model's joint when the model
// is built, else the actor's ground point raised to the joint's usual height.
void pmdJointPosOrBody(const MatchActor* a, u32 joint, f32 out[3]);
