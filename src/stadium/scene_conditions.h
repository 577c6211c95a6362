// The stadium scene's condition bytes, written by the match set-up, which
// choose its files and drive its effects; and the scene's module switches.
#pragma once

#include "console/types.h"

struct SceneConditions {
    u8 stadium;        // 0..23
    u8 night;          // 0/1
    u8 cold;           // 0/1: 15 degrees or less
    u8 preset;         // scene preset 0..37; 38: none
    u8 fastDraw;       // 1: the fast-draw scene (online play)
    u8 rain;           // 1 when the match weather byte is 1
    u8 crowdLevel[2];  // per end, 0..3
    u8 endsSwapped;    // the effects take the crowd levels the other way round
    u8 variant;        // 0..2: base member 4, 5 or 6
    u8 drawEnabled;    // the layer tasks draw only while 1
    u8 effectsEnabled; // the effects update only while 1
    u8 updateFlag;     // raised for one frame, lowered by the update task
};

SceneConditions* stsConditions();
void stsSetConditions(int stadium, int rain, int night, int cold);
void stsSetScenePreset(int preset);
void stsGetScenePreset(u8* out);
void stsSetSceneVariant(int variant);
void stsSetCrowdLevels(int a, int b);
// The extra-model bytes of the two ends (the set-up's scene options, 0-3).
void stsSetExtraModel(int side0, int side1);
int stsExtraModel(int side);
void stsSetDrawEnabled(int on);
void stsSetEffectsEnabled(int on);
void stsSetUpdateFlag();
int stsIsFastDraw();
void stsSetFastDraw(int on);

// The conditions as the scene file choices read them (registered at start-up).
struct StsSceneConditions stsSceneConditions();

// Heaps of the scene objects and blocks, and of the effect states and net records.
void stsSetSceneHeap(int heap);
void stsSetEffectHeap(int heap);
int stsSceneHeap();
int stsEffectHeap();

// The scene's predicate the commentary asks; the scene never raises it.
int stsQueryStub();
