// Squads and shirt numbers by team and slot.
#pragma once

#include "console/types.h"
#include "football/database.h"

struct PlayerAbilities;

// Kind 0 national table, 1 club table, 2 user team list, 3 language table,
// 4 none; team becomes the row and slot the column.
u32 dbSquadTableIndex(u32* team, u32* slot);
u8* dbSquadSlotRef(TeamId team, u32 slot);       // the u16 cell, null none
u8* dbSquadSlotRefAlt(TeamId team, u32 slot);
u16 dbSquadSlotValue(TeamId team, u32 slot);
void dbSquadSetPlayerId(TeamId team, u32 slot, u16 player);
u16 dbSquadPlayerId(TeamId team, u32 slot, u32 source);
PlayerAbilities* dbSquadPlayerAbilities(TeamId team, u32 slot, u32 source);
u32 dbSquadSize(TeamId team);
u32 dbSquadIndexOfPlayer(u32 player, TeamId team);
TeamId dbFindTeamOfPlayer(u32 player, u32 kind, u32 source, u32 unused);
u8 dbSquadShirtNumber(TeamId team, u32 slot, u32 source);
u8 dbSquadShirtNumberMode(TeamId team, u32 slot);
void dbSetSquadShirtNumber(TeamId team, u32 slot, u32 source, u8 number);
