// Competition programme overlay (overlay 17, area 5): the league and cup
// programme of flow mode 7 and the competition's view of teams and players.
#pragma once

#include "console/types.h"

inline constexpr s32 kLpoOverlay = 17;
inline constexpr s32 kLpoArea = 5;
// The programme's own players: ids 0x7000-0x701F.
inline constexpr u32 kLpoFirstPlayer = 0x7000;
inline constexpr u32 kLpoPlayers = 32;

int lpoModeFrame();
// 0 no competition, 1 the area-13 competition overlay serves players,
// 2 a competition in progress serves squads, shirt numbers and abilities.
int lpoProgState();
void* lpoModePlayerRecord(u32 playerId);     // 124-byte record, null none
u32 lpoModePlayerSlot(u32 playerId);         // low byte, 255 none
int lpoOwnsPlayer(u32 playerId);
u32 lpoModeTeamPlayerId(u32 team, u32 slot, u32 source);
u32 lpoSquadPlayerId(u32 team, u32 slot);
u32 lpoSquadShirtNumber(u32 team, u32 slot);  // low byte, 255 none
void lpoSetSquadShirtNumber(u32 team, u32 slot, u32 number);
u32 lpoUserTeamId();                          // 0xffff none
int lpoPlayerCondition(u32 teamSlot, u32 squadSlot);  // 0-4
u32 lpoSquadOrder(u32 teamSlot, u32 position);
u32 lpoPairValue(u32 playerA, u32 playerB);           // understanding byte
u32 lpoPairValueCareer(u32 playerA, u32 playerB);
u32 lpoCupTeamCount(u32 stage);
u32 lpoCurrentStage();
u32 lpoStageTeamId(u32 index);                // 0xffff past the end

// The programme's stages: byte 0 the current round, 3 the half-season
// length, 4 the last round index plus one.
inline constexpr u32 kLpoStages = 16;
inline constexpr u32 kLpoStageBytes = 12;
u32 lpoPhaseKind(u32 competition);            // 0-4
const u8* lpoStageRecord(u32 index);          // null past the stages
void lpoCalendarTouch();
u32 lpoCalendarDate();                        // days from the first of August

// Host control of the programme's state (tests, later competition work).
void lpoSetProgState(int state);
void lpoSetPhaseKind(u32 kind);
void lpoSetStage(u32 index, u8 round, u8 halfLength, u8 rounds);
void lpoSetCalendarDate(u32 date);
