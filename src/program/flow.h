// The game flow: the top-level state machine that runs one mode function per
// frame. Mode functions are step machines that hand over with flowSetMode.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

#include "runtime/flow_state.h"

void flowFrame();

s32 flowGetMatchStep();
// The match step's black backdrop (null until shown).
const struct SpriteList* flowMatchBackdrop();
void flowResetMatchStep();

// Screen transitions for the mode overlays.
int flowTransition(int direction, int speed);
int flowPictureClear();
void flowResetFade();
int flowFadeInDone();
int flowFadeIdle();

// Boot.
int flowModeBootLoad();
int flowRunBootset();
void flowModeBootChecks();
int flowDefaultDataStep();
void bsoSetCaller(s32 code);
s32 bsoGetCaller();

// The other modes of this module.
void flowModeStartHub();
void flowDebugMenu();
int flowDebugMenuInput();
void flowDebugMenuStart();
s32 flowDebugCursor();
s32 flowDebugStep();   // 0 choosing, 1 starting
void flowDebugSetCursor(s32 cursor);
// The boot's last step enters the debug menu in place of the start hub.
void flowSetDebugMenuAtBoot(int on);
inline constexpr int kFlowDebugEntries = 16;
extern const char* const kFlowDebugEntryNames[kFlowDebugEntries];
void flowModeUserHook();
void flowModeMatch();
// The match flow's parts an online session's match steps run: one step of
// the engine, the frame's tail after it, the scene initialisation, the match
// start (the set-up's preparation and the start values, the engine in) and
// the leave step (the unloading, 1 when done).
void flowMatchEngineStep();
void flowMatchFrameTail();
void flowMatchSceneInit();
void flowMatchSessionStart();
int flowMatchLeaveStep();

using FlowUserHook = void (*)();
void flowSetUserHook(FlowUserHook fn);
FlowUserHook flowGetUserHook();


// Registers the boot's last steps with the flow state (start-up).
void flowInstallHooks();

// Counters and state back to their load values (tests).
void flowResetForTest();

