// Training: the stack of training sub-modes, the free-training block, the
// kind presets of the match set-up and flow mode 15, the hub that runs the
// current sub-mode's overlays and set-up screens.
#pragma once

#include "console/types.h"
#include "menu/mode_support.h"

inline constexpr int kSubModeLevels = 2;
inline constexpr int kSubModeFreeTraining = 2;
inline constexpr int kSubModeNone = 10;   // what the sub-mode reads outside training
inline constexpr u32 kFreeTrainingBlockSize = 44;
inline constexpr s32 kTrainingDataOverlay = 54, kFreeTrainingOverlay = 33;

struct SubModeStack {
    s32 kind[kSubModeLevels];        // 0-9; 2 is free training
    s32 origin[kSubModeLevels];      // 0 main menu, 1 career league, 2-8 another sub-mode
    s32 returnFlow[kSubModeLevels];
    s32 returnGameMode[kSubModeLevels];
    u8 count;
    MnNestedStep hubSteps;
    u8 pad0[2];
    s32 stepRequest;
    u8 stepRequested;
    u8 pad1[3];
    s32 startWord;
    s32 nextKind;                    // started when the current level ends; 0 none
    s32 hubStepCopy;
    u8 pad2[4];
};
static_assert(sizeof(SubModeStack) == 80);

SubModeStack* mstSubModeStack();
int mstSubModeTop();                 // origin of the top level (0 while empty)
int mstSubModeGet();                 // kind of the top level in game mode 5, else 10
int mstSubModeIs2();
int mstSubModeIs4();
int mstSubModeIs6();
// Refused (0) when both levels are in use; 1 when pushed.
int mstSubModePushEntry(SubModeStack* s, int kind, int origin);
int mstSubModePushDefault(SubModeStack* s);
void mstSubModePop(SubModeStack* s);
void mstSubModeDataAlloc(int kind);
void mstSubModeDataFree(int kind);
u8* mstFreeTrainingBlockGet();
void mstFreeTrainingBlockSet(u8* block);
void mstSubModeStart(int kind, int unused, int origin, s32 word);
void mstSubModeSetUp(int kind);
void mstApplySubModeOptions();
int mstHubLoading(const SubModeStack* s);
void mstHubRequestStep(SubModeStack* s, s32 step);
// The hub's steps 5-9 run the set-up screen runners 0-4; 5 is the side select.
inline constexpr s32 kMstHubSideSelect = 5;
void flowModeTraining();             // flow mode 15
// The condition setting of the sub-mode (0 random, else condition + 1).
int mstSubModeConditionSetting();
// Free training's sides once its level starts: the match users from the side
// select records, both sides' players and tactics, and with user team 371 on
// side 0 both teams' formation records.
void mstFreeTrainingSidesSetUp();

// The main menu's free training: called every menu frame with whether the
// training row was chosen; 1 once the menu has handed over to flow mode 15.
int mstTrainingMenuStep(int chosen);

// Option accessors. The sub-mode-2 forms read and write the game options only
// while free training is on top: otherwise reads give 0 and writes do nothing.
int mstOptSpeedGet();
void mstOptSpeedSet(int v);
void mstOptSpeedStore(int v);
int mstOptSetting2Get();
void mstOptSetting2Set(int v);
int mstOptBallGet();
void mstOptBallSet(int v);
int mstOptWeatherGet();
int mstOptWinterGet();
void mstOptWinterSet(int v);
int mstOptNightGet();
void mstOptNightSet(int v);
int mstOptLevelGet();
void mstOptLevelSet(int v);
void mstOptLevelStore(int v);
int mstOptStadiumGet();
void mstOptStadiumSet(int v);
s32 mstOptWord11Get();
void mstOptWord11Set(s32 v);
s32 mstOptWord0Get();
s32 mstOptWord1Get();
s32 mstOptWord2Get();
void mstOptWord0Store(s32 v);
void mstOptWord1Store(s32 v);
void mstOptWord2Store(s32 v);
void mstOptWord0Set(s32 v);
void mstOptWord1Set(s32 v);
void mstOptWord2Set(s32 v);
s32 mstOptWord4Get();
void mstOptWord4Set(s32 v);
int mstOptTimeGet();
void mstOptTimeSet(int v);
