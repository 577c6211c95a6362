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
u8 cmqGetActorTeam(u32 actor);    // 255 for none
u8 cmqGetActorSlot(u32 actor);
u8 cmqGetCrowdState();
u8 cmqGetEventActor(u32 kind);
u8 cmqGetMarkedActor();
u8 cmqGetWorkByteD();
u8 cmqGetWorkByteA();
f32 cmqGetBallX();
f32 cmqScaleBySide(u32 actor, int flag, f32 x);   // x turned to the actor's attacking direction
u8 cmqGetFirstLegGoals(u32 side);
u8 cmqAwayGoalRule();
u8 cmqGetLogicFrameRate();
// The engine's presentation history: ten 64-byte entries, newest first, each
// starting 4 bytes before its code word.
const u8* cmqPresentationHistory();
