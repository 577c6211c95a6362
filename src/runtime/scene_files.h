// The stadium scene's file choice from its condition bytes, and the scene fog.
#pragma once

#include "console/types.h"

// The match's scene conditions as the file choices read them.
struct StsSceneConditions {
    u8 stadium;   // 0..23
    u8 night;     // 0/1
    u8 cold;      // 0/1
    u8 preset;    // scene preset 0..38
    u8 fastDraw;  // 1: the fast-draw scene
};
// The stadium registers where its conditions are read (start-up).
using StsConditionsHook = StsSceneConditions (*)();
void stsSetConditionsHook(StsConditionsHook fn);

inline constexpr u32 kSceneFastDrawBase = 74589;

void stsSelectSceneBase();
u32 stsGetSceneBaseFileId();
u32 stsGetSceneFileId();
u32 stsGetPresetFileId();   // 0 for preset 38 (none)
u32 stsGetLightFileId();

void fogSetLevel(u8 level);
void fogSetColor(u8 r, u8 g, u8 b);
void fogSetRange(s32 near, s32 far);
void fogGetColor(u8* r, u8* g, u8* b);
void fogApply();
void fogDisable();

// Inspection (tests).
u8 fogGetLevel();
