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
// 1 while the programme is in its area (its entries answer without a log line).
int lpoResident();
const u8* lpoStageRecord(u32 index);          // null past the stages
void lpoCalendarTouch();
u32 lpoCalendarDate();                        // days from the first of August

// The competition's records: the current match-up (byte 1 its cup), the cups'
// bracket headers (+2 current slot, +6 slot count, +10 order count, byte 16
// state) and slots (bytes 5 and 6 the entrants, byte 22 bit 0 decided), the
// competition record with its stage entries, and the team slots' marks.
inline constexpr u32 kLpoStageCount = 4;
inline constexpr u32 kLpoCompetitionRecordOffset = 400000;   // in block B
const u8* lpoCurrentMatchUp();
const u8* lpoBracketHeader(u32 cup);
const u8* lpoBracketSlot(u32 cup, u32 slot);
u32 lpoBracketOrder(u32 cup, u32 i);
u32 lpoCupEntrantSlot(u32 entrant);           // team slot, 255 none
u32 lpoTeamSlotMarked(u32 teamSlot);
u32 lpoTeamSlotUsed(u32 teamSlot);
u32 lpoTeamStageIndex(u32 competition, u32 teamSlot);
u32 lpoFixtureTeam(u32 round, u32 match, u32 side, u32 stage);
u32 lpoTeamSlotOfIndex(u32 index);
const u8* lpoCompetitionRecord();
u32 lpoEventFlag();
// The current match's event kind: 1 for a cup tie (a match-up is set), 0 for a
// league or group round, 0 with the programme away.
u8 lpoEventKind();
u32 lpoCupFlag();

// Host control of the programme's state (tests, later competition work).
void lpoSetProgState(int state);
void lpoSetPhaseKind(u32 kind);
void lpoSetStage(u32 index, u8 round, u8 halfLength, u8 rounds);
void lpoSetCalendarDate(u32 date);
u8* lpoEditMatchUp();                          // host-side editing of the records above
u8* lpoEditBracketHeader(u32 cup);
u8* lpoEditBracketSlot(u32 cup, u32 slot);
void lpoSetBracketOrder(u32 cup, u32 i, u32 slot);
void lpoSetEntrant(u32 entrant, u32 teamSlot);
void lpoSetTeamSlot(u32 teamSlot, u32 marked, u32 used, u32 stage, u32 index);
void lpoSetFixture(u32 round, u32 match, u32 stage, u32 home, u32 away);
void lpoSetFlags(u32 eventFlag, u32 cupFlag);

// The names the screens show (league_prog_names.cpp): the team on a side of
// the programme's match (side % 2) and the stage's team `index`, null none.
const char* lpoSideTeamName(u32 side);
const char* lpoStageTeamText(u32 index);
void lpoSetSideTeams(u32 home, u32 away);   // 0xffff none

// Squads by team slot, the player values of the career league and the
// programme record (league_prog_squads.cpp).
u32 lpoUserTeamSlot();                               // 255 none
u32 lpoSquadSlotPlayerId(u32 teamSlot, u32 pos);     // 16-bit id, 0 none
const u8* lpoSquadEntry(u32 teamSlot, u32 entry);    // 16 bytes, null past the squad
u32 lpoPlayerValueA(u32 playerId);
u32 lpoPlayerValueB(u32 playerId);
u32 lpoPlayerValueC(u32 playerId);
u32 lpoPlayerQuery(u32 playerId, u32 a, u32 b);
u8* lpoProgramRecord();
void lpoSetUserTeamSlot(u32 teamSlot);
void lpoSetSlotTeam(u32 teamSlot, u32 teamId);
u8* lpoEditSquadEntry(u32 teamSlot, u32 entry);
void lpoSetPlayerValues(u32 playerId, u16 a, u16 b, u16 c);
