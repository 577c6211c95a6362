// What the match flow asks of block A in a career match: the player's club
// (the mode team's first slot), his side and squad position, his position
// byte in block A's copy of his record, and the career's start hooks.
#pragma once

#include "console/types.h"

inline constexpr u32 kCareerPositionAt = 13;   // in the career player's record

u8 mdaModeTeamFirstSlot();          // the player's club, 255 absent
int mdaCareerSide();                // 0 when his club is a match slot of side 0
u32 mdaModePlayer();                // his squad position for the current event, 255 none
void* mdaCareerPlayerRecordLocal(); // block A's copy of his 124-byte record, null absent
void mdaSetCareerPosition(u8 category);
u8 mdaCareerPosition();
// Clears the records the match's end fills: the snapshot and the role slots.
void mdaCareerStartHooks();
