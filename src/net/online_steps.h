// The twelve steps of an online session and what they share.
#pragma once

#include "console/types.h"

struct OnlineSession;

void onlStepOpen(OnlineSession* s);
void onlStepOpenLocal(OnlineSession* s);
void onlStepLobby(OnlineSession* s);
void onlStepConnect(OnlineSession* s);
void onlStepSetup(OnlineSession* s);
void onlStepMatchPrepare(OnlineSession* s);
void onlStepMatchLoad(OnlineSession* s);
void onlStepMatch(OnlineSession* s);
void onlStepMatchEnd(OnlineSession* s);
void onlStepClose(OnlineSession* s);

s32 onlSessionEnd(s32 outcome);
s32 onlMatchStep(u32 level);
int onlMatchLoadSteps();
// One frame of the running match (step 8, sub-step 4).
void nsyMatchFrame();
void onlPublishPlayerInfo();
void onlPublishPlayerInfo8();

// 1 when overlay n is in its area or its load was accepted.
int onlEnsureOverlay(s32 overlay);
// A wait that has not ended within the limit counts as over and stores code 8.
inline constexpr u32 kOnlWaitLimitFrames = 60 * 60;
inline constexpr u32 kOnlWaitTimeoutCode = 8;
bool onlWaitFor(bool ready);
