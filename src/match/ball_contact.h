// Ball contact: the per-step scan of the players, the control attempt with its
// outcomes, deflections, challenges, first-time and dribble touches.
#pragma once

#include "match/match_actors.h"

void balContactScan();
int balControl(MatchActor* p, u32 r2);
int balKnockOnCheck(MatchActor* p, s32 rs);
void balKickOnRun(MatchActor* p, u16 ignored, u16 a, u16 b, s32 c);
int balDeflect(MatchActor* p, s32 ignored);
u16 balDeflectDir(MatchActor* p);
int balChallenge(MatchActor* p, int take);
int balChallengeWithEffect(MatchActor* p, int take);
int balFirstTimeTouch(MatchActor* p, u16 a, int touch, u32 kind);
void balDribbleTouch(MatchActor* p, u16 a);
s32 balKickLift(MatchActor* p, u16 a);
void balSetContactPart(MatchActor* p);
