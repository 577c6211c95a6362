// The online session: one record stepped once a frame in flow modes 17 and 18,
// four step levels with a guard against advancing in a frame in which the
// level above moved, the two step tables, hooks and the online flag.
#pragma once

#include "console/types.h"

struct OnlineSession;
using OnlStepFn = void (*)(OnlineSession*);
using OnlHookFn = s32 (*)();

struct OnlineSession {
    s32 step[4];
    s32 prevStep[4];
    OnlStepFn stepHandler;
    OnlHookFn earlyHook;
    OnlHookFn lateHook;
    s32 kind;          // 2 the online table, anything else the local one
    s32 matchOption1;
    s32 matchOption2;
    s8 online;
    s8 libraryRunning;
    s32 hookOwner;     // 0 none
};

inline constexpr int kOnlSteps = 12;
inline constexpr s32 kOnlKindOnline = 2;

OnlineSession* onlSession();
s32 onlSessionBegin(s32 kind);
// The menu's Online row: an online session in flow mode 17.
void onlMenuStart();
u8 onlIsOnline();
// Host control of the online flag alone (tests).
void onlSetOnline(u8 on);
s32 onlGetKind();
int onlGetMatchOption1();
int onlGetMatchOption2();
void onlSetMatchOption1(s32 value);
void onlSetMatchOption2(s32 value);
s32 onlGetSessionFlag();
void onlSetSessionFlag(s32 value);
int onlIsSoundOn();
int onlEndHook(int value);

s32 onlGetStep(u32 level);
void onlSetStep(u32 level, s32 step);
void onlNextStep();
void onlNextStepCopy();
void onlLoadStepParams(OnlineSession* s, s32 step);
s32 onlInstallHook(s32 owner, OnlHookFn hook);
s32 onlReleaseHook(s32 owner);
s32 onlEarlyHookNone();
s32 onlHookNone();
// Guarded advance of a handler on `level`: to `to`, or by one when to < 0.
// Nothing moves once the session step changed this frame.
void onlAdvance(u32 level, s32 to = -1);
// A jump of the session step, without the guard.
void onlGoStep(s32 step);
// The table the kind chooses (tests).
OnlStepFn onlTableEntry(s32 kind, s32 step);

void onlFrame();     // flow modes 17 and 18
void onlBeginFrame();   // its first part: the guard copy of the steps
int onlOpenLoadingStep(u32 level);
int onlSetupSteps();
int onlGetPlayKind();

// The words next to the record.
u32* onlPriorityFlags();
u32* onlLibraryList();
s32 sessSaveRequest();
void sessSetSaveRequest(s32 value);
u32 onlSoundKeepBits();

// The first side-select record on a side (-1 left, 1 right; -1 when none).
int adhFindPeerState(int side);

// Program services the session's steps reach up to.
struct OnlProgramHooks {
    int (*transition)(int direction, int speed);
    void (*matchStartInit)();
    void (*matchSceneInit)();
    int (*matchLoadStepA)();
    int (*matchLoadStepB)();
    int (*matchLeaveStep)();
    void (*restoreLeagueOverlays)();
    // One step of the match engine, and the frame's tail after its steps:
    // the library's match step runs them.
    void (*matchEngineStep)();
    void (*matchFrameTail)();
};
void onlSetProgramHooks(const OnlProgramHooks& hooks);
const OnlProgramHooks& onlProgramHooks();
