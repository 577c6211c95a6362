// Block A's club slots: the career's own copy of every club it uses.
#pragma once

#include "console/types.h"

inline constexpr u32 kModeTeamSlotsOffset = 385044;
inline constexpr u32 kModeTeamSlotBytes = 1300;
inline constexpr u32 kModeTeamSlots = 181;
inline constexpr u8 kCompFreePlace = 254;   // a competition place without a club

u8* mdaTeamSlot(u32 slot);            // null past slot 180 or while absent
u16 mdaTeamSlotTeamId(u32 slot);      // 0xffff when none
u8 mdaTeamSlotUserMark(u32 slot);     // 1-32 the player's club, 0 a computer-run one
