// The three engine lights, the list of those sent to the GE, and the two
// light preset sets of the character lighting.
#pragma once

#include "console/gu.h"
#include "console/types.h"

struct LightRecord {
    u32 kind;              // 0 off, 1 directional (sent), 2 positional with a range, 4 directional (kept)
    f32 intensity;
    f32 luminance;
    f32 position[4];
    f32 direction[4];
    f32 viewDirection[4];  // towards the light, view space
    f32 colour[4];         // 0..1
    f32 towardLight[4];
    f32 rangeNear, rangeFar;
    f32 linearA, linearB;
    f32 inverseA, inverseB;
    f32 factor;
    u32 packedColour;
};

struct LightPresetDef {
    u32 kind;
    f32 vector[4];
    f32 colour[4];
};

struct LightPresetSet {
    f32 ambient[2][4];
    u32 count;
    u32 flag;
    LightPresetDef defs[3][2];
};

inline constexpr int kLgtRecords = 3;
inline constexpr int kLgtMaxActive = 7;

void lgtClearAll();
void lgtSetKind1(int i, const f32* direction, const f32* colour);
void lgtSetKind1Half(int i, const f32* direction, const f32* colour);
void lgtSetKind4(int i, const f32* direction, const f32* colour);
void lgtSetKind2(int i, const f32* position, const f32* colour, f32 n, f32 f);
void lgtClear(int i);
void lgtAllOff();
LightRecord* lgtRecord(int i);
// The lights are transformed again with this frame's view.
void lgtMarkDirty();
int lgtUpdate();
int lgtTakeChanged();
int lgtActiveCount();
const f32* lgtActiveColor(int k);
const f32* lgtActiveDirection(int k);
void lgtTransformDirection(f32* out, const ScePspFMatrix4* m, const f32* in);

LightPresetSet* lgtPresetSet(int set);
void lgtApplyAmbientPreset(LightPresetSet* set, int index, const f32* colour);
void lgtSetPresetLight(LightPresetSet* set, int l, int s, const f32* vector, const f32* colour, const f32* extra, int kind);
void lgtResetPreset(LightPresetSet* set, int count, int flag);
void lgtClearPresets();
void lgtSetPresetValueA(f32 x);
void lgtSetPresetValueB(f32 x);
void lgtSetPresetValueC(f32 x);
f32 lgtPresetValueA();
f32 lgtPresetValueB();
f32 lgtShadowStrength();

// Ambient colour and the collected lights to the GE: refreshed first (lgtSend)
// or as they stand (lgtSendAll).
void lgtSend();
void lgtSendAll();
// A 0..1 colour as a GE colour word, red in the low byte.
u32 lgtPackColour(const f32* c);
