// The five extra scene model slots of the match presentation (character
// indices 23-27; the camera frames slots 0-3 as subjects 23-26) and the
// presentation shot chain that plays one camera-animation shot in mode 27.
#pragma once

#include "console/types.h"

#include <cstddef>

inline constexpr u32 kExtraSlots = 5;
inline constexpr u32 kExtraSubjectSlots = 4;   // subjects 23-26
inline constexpr u32 kExtraSlotSize = 60;

// One slot; its user (the stadium's presentation models) fills the fields
// after the in-use byte.
struct ExtraModelSlot {
    u32 character;      // CharacterRecord (console address), 0 none
    u8 active;          // in use
    u8 pad5[3];
    s32 speed;          // current root-motion speed
    s32 baseSpeed;
    u16 motion;
    u8 mirror;
    u8 pad19;
    u16 facing;
    u16 moveDir;
    f32 frameStep;
    f32 pos[3];
    f32 disp[3];
    f32 frame;
    u8 spare[4];
};
static_assert(sizeof(ExtraModelSlot) == kExtraSlotSize);
static_assert(offsetof(ExtraModelSlot, speed) == 8 && offsetof(ExtraModelSlot, facing) == 20);
static_assert(offsetof(ExtraModelSlot, pos) == 28 && offsetof(ExtraModelSlot, disp) == 40);

struct ExtraSlotView {
    s32 speed;
    u16 facing;
    f32 pos[3];
    f32 vel[3];
    int drawn;
};

ExtraModelSlot* rtbExtraModelSlot(u32 n);   // null past the five
void rtbExtraModelInit(u32 n);              // n past 4 initialises slot 0
void rtbExtraModelClear(u32 n);
u8* mcmExtraSlot(u32 slot);                         // the raw record, null past the five
int mcmExtraSlotRead(u32 slot, ExtraSlotView* out); // 0 past the camera's four
void mcmExtraSlotSetDrawn(u32 slot, int on);
void rtbExtraModelStep(u32 slot);           // the stadium poses the slot's model for this frame

// ---- presentation shot chain
struct RtbShotState {
    void (*step)();
    u32 chosen;
    u8 options;
    u8 subject;
    u8 kind;          // 0-8
    u8 flagChoice;
    s8 variant;       // negative: random
};
RtbShotState* rtbShotState();
void rtbShotSetup(const u8* params6);   // subject, kind, flag choice, mode, compare, variant
void rtbShotBegin();
void rtbShotFrame();
void rtbShotPick();
void rtbShotStart();
void rtbShotRun();
u32 rtbChooseShot();
int rtbShotBusy();   // 1 while a step is set
