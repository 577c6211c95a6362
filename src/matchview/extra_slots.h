// The four extra scene model slots of the match presentation (subjects 23-26):
// 60-byte records of which the camera reads speed (byte 8), facing (20),
// position (28) and displacement (40).
#pragma once

#include "console/types.h"

inline constexpr u32 kExtraSlots = 4;
inline constexpr u32 kExtraSlotSize = 60;

struct ExtraSlotView {
    s32 speed;
    u16 facing;
    f32 pos[3];
    f32 vel[3];
    int drawn;
};

u8* mcmExtraSlot(u32 slot);             // null past the four
int mcmExtraSlotRead(u32 slot, ExtraSlotView* out);   // 0 past the four
void mcmExtraSlotSetDrawn(u32 slot, int on);
void rtbExtraModelStep(u32 slot);       // poses the slot's model for this frame
