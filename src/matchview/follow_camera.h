// The follow camera as the match camera's modes reach it: its work flags,
// fixed positions, resets and frame update.
#pragma once

#include "console/types.h"

inline constexpr u32 kFollowFixedInUse = 0x400;
inline constexpr u32 kFollowCornerRule = 0x800;
inline constexpr u32 kFollowExtraClip = 0x1000;
inline constexpr u8 kFollowNoFixed = 43;

void mcmResetWork();
void mcmLoadPresets();
void mcmFollowUpdate();
u32 mcmFollowFlags();             // 0: the work record is inactive
void mcmFollowClearFlags(u32 bits);
u8 mcmFollowFixedIndex();         // 43 none
u8 mcmFollowSideMask();
int mcmFollowEventFlag();
void mcmFixedPosition(u32 index, f32 out[3]);
