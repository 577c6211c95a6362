// The area-13 competition overlays (overlays 47 leaguecup, 48 dynastyleague,
// 49 darozazedu): players, ability blocks and squads of the teams they serve.
#pragma once

#include "console/types.h"

inline constexpr s32 kCmoArea = 13;

void* cmoModePlayerRecord(u32 playerId);  // 124-byte record, null none
void* cmoPlayerAbilities(u32 playerId);   // 36-byte ability block, null none
void* cmoSpecialPlayerAbilities();        // the block of player 36867
u32 cmoTeamPlayerId(u32 team, u32 slot);  // 0 none
u32 cmoUserTeamPlayerId(u32 slot);        // 0 none
u32 cpoProgressAnswer();                  // 1 while the competition has a match due
