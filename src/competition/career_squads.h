// The career clubs' squads in block A: each team slot's 32 player entries,
// reached by squad position through its order table.
#pragma once

#include "console/types.h"

inline constexpr u32 kSquadEntriesAt = 484;   // inside a team slot
inline constexpr u32 kSquadOrderAt = 1265;
inline constexpr u32 kSquadSize = 32;

u8 mdaSlotOfBaseTeam(u16 teamId);            // 255 when no slot holds it
const char* mdaTeamName(u32 slot);           // the override, else the data's name; null unused
void mdaSetUserMark(u32 slot, u8 v);
u8 mdaUserMark(u32 slot);
int mdaIsUserClub(u32 slot);
u32 mdaCountTeamsOfKind();                   // the player's clubs among slots 0-130
u8* mdaTeamHistory(u32 slot);
void mdaShiftTeamHistory(u32 slot);
u8 mdaSlotCounter(u32 slot);
void mdaBumpSlotCounter(u32 slot);
void mdaClearSlotCounters();
u8 mdaSquadOrderIndex(u32 slot, u32 n);      // 255 past 31
u32 mdaSquadOrder(u32 slot, u32 n);          // the same, for the match's condition readers
u32 mdaSideTeamSlot(int side);               // the team slot of a match side (companion record)
void mdaTeamSlotPair(u8 out[2]);             // both sides' slots, 255 for a side without one
u8* mdaSquadEntry(u32 slot, u32 i);
u16 mdaSquadPlayerIdOf(u32 slot, u32 pos);
u16 mdaSquadPlayerId(u32 teamId, u32 pos);   // the slot found by team id; 0 none
u8 mdaSquadShirtOfTeam(u32 teamId, u32 pos); // among slots 0-178; 0 none
// A club copied into a team slot: its squad in squad order, the first 11 as
// starters, its formation record.
void mdaFillTeamSlot(u16 teamId, u32 slot);
void mdaFillSquadEntry(u16 teamId, u32 slot, u32 pos);
// The user teams' players (ids 311 and 312 in slots 179 and 180), 16 bits.
u16 mdaUserTeamPlayerId(u32 teamId, u32 pos, u32 source);
