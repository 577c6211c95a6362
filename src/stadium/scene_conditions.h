// The stadium scene's condition bytes, which choose its files.
#pragma once

#include "console/types.h"

struct SceneConditions {
    u8 stadium;   // 0..23
    u8 night;     // 0/1
    u8 cold;      // 0/1: 15 degrees or less
    u8 preset;    // scene preset 0..38
    u8 fastDraw;  // 1: the fast-draw scene
};

SceneConditions* stsConditions();
int stsIsFastDraw();
void stsSetFastDraw(int on);
// The conditions as the scene file choices read them (registered at start-up).
struct StsSceneConditions stsSceneConditions();
