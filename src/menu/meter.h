// The meter: a bar gauge of up to three instances of one layout (background,
// bar, foreground) whose task scales the bar to value / maximum every frame.
#pragma once

#include "console/types.h"

struct LayoutRes;
struct LayoutInst;
struct MnTask;

struct MnMeterDesc {
    s32 x, y;
    s32 value, maximum;
    u32 layoutKey;
    s32 backAnim;    // -1 none
    s32 barAnim;
    s32 frontAnim;   // -1 none
    u32 barAnchor;
};

struct MnMeter {
    s32 scaleMax;
    f32 barRect[4];
    s32 value;
    s32 maximum;
    LayoutRes* layout;
    LayoutInst* back;
    LayoutInst* bar;
    LayoutInst* front;
    MnTask* task;
};

MnMeter* Mn_MeterInit(const MnMeterDesc* desc);
void Mn_MeterSetValue(MnMeter* meter, s32 value);
void Mn_MeterSetVisible(MnMeter* meter, int on);
void Mn_MeterSetZ(MnMeter* meter, f32 z);
void Mn_MeterDelete(MnMeter* meter);
f32 mnMeterScale(const MnMeter* meter);   // the bar's horizontal scale for its value

void mnNullProcA();
void mnNullProcB();
int mnNullProcZero();
