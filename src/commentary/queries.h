// Match-state queries: the commentary's one door to the match world.
#pragma once

#include "console/types.h"

u8 cmqGetDoubleStep();
u8 cmqGetCommentaryFrequency();   // 0..3 from the user's sound settings
u8 cmqGetPlayerCallSetting();     // 0 names, 1 none, 2 shirt numbers
s8 cmqGetPauseState();
u8 cmqIsPlayRunning();
u8 cmqIsReplayActive();
u8 cmqGetControlMode();
u8 cmqGetFlowFlag();
u8 cmqGetNetworkPause();
u8 cmqGetPeriod();
u8 cmqGetScore(u32 side);
u8 cmqGetTouchRecord(u32 i);      // 0 the ball holder, 1.. earlier holders; 255 none
u8 cmqGetActorTeam(u32 actor);    // the actor's team byte; 255 for actor 255
u8 cmqGetActorSide(u32 actor);
int cmqGetActorTeamSlot(u8* team, u8* slot, u32 actor);
int cmqIsGoalkeeper(u32 actor);
u8 cmqGetActorSlot(u32 actor);
u8 cmqGetCrowdState();
u8 cmqGetEventActor(u32 kind);
u8 cmqGetMarkedActor();
u8 cmqGetWorkByteD();
u8 cmqGetWorkByteA();
f32 cmqGetBallX();
f32 cmqScaleBySide(u32 actor, s32 b, f32 v);   // b x (v x the actor's side factor)
u8 cmqGetFirstLegGoals(u32 side);
u8 cmqAwayGoalRule();
u8 cmqGetLogicFrameRate();
// The engine's presentation history: ten 64-byte entries, newest first, each
// starting 4 bytes before its code word.
const u8* cmqPresentationHistory();

struct ConditionBitset;
void cmtBitsetSetNoWait(ConditionBitset* set);
int cmtBitsetSetValue(ConditionBitset* set, s32 value);
int cmtBitsetSetTeam(ConditionBitset* set, u8 team);
int cmtBitsetSetTeamOf(ConditionBitset* set, u32 actor);
u8 cmtBitsetSetSubject(ConditionBitset* set, u8 subject);
u8 cmtBitsetSetSides(ConditionBitset* set, u8 side, u32 relation);
