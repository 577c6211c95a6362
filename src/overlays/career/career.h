// Career overlays of game mode 13: the career common code (overlay 39,
// area 10) and the career screens (overlay 36, area 9).
#pragma once

#include "console/types.h"

inline constexpr s32 kFaoOverlay = 39;
inline constexpr s32 kFaoArea = 10;
inline constexpr s32 kFaoScreenOverlay = 36;
inline constexpr s32 kFaoScreenArea = 9;
inline constexpr u32 kFaoSettingsRecordBytes = 128;

void* faoModePlayerRecord(u32 playerId);    // 124-byte record, null none
void* faoCareerPlayerRecord();              // the career player's own record
void* faoPlayerRecord(u32 playerId);        // the player's 72-byte ability block, null none
u32 faoSquadPlayerId(u32 team, u32 pos);    // the career's own squads: player id, 0 none
u32 faoSquadShirt(u32 team, u32 pos);
u32 faoTeamPlayerInfo(u32 team, u32 slot);  // player id, 0 none
u32 faoTeamShirtNumber(u32 team, u32 slot); // low byte, 255 none
u32 faoSituationCode();                     // 14: the career data does not apply
int faoModeBit0(u32 playerId);
int faoModeBit1(u32 playerId, u32 side);
void faoModeBit1Next(u32 playerId, u32 side);
int faoModeBit3(u32 playerId, u32 side);
void faoModeBit3Next(u32 playerId, u32 side);
int faoModeBit4(u32 playerId, u32 side);
void faoModeBit4Next(u32 playerId, u32 side);
s32 faoModeValueA(u32 playerId, u32 slot);  // -1 none
s32 faoModeValueB(u32 playerId);            // -1 none
u32 faoModeValueC(u32 playerId);            // 255 none
// Seasons saved while the career's players were numbered 6000 onwards: an
// old id's player now (0x7000 onwards; 0 for one past the 32), and every id
// block A keeps (squads, player list, career player) moved to it.
u32 faoMovedPlayerId(u32 playerId);
void faoMoveSavedPlayerIds();
// The career's own players, made in block A's player list where missing
// (the career's first frame of every visit).
void faoMakeOwnPlayers();
// Host control: the career's own player and a player's mode bits and values.
void faoSetCareerPlayer(u32 playerId);
void faoSetModeData(u32 playerId, u8 bits, s32 valueA, s32 valueB, u32 valueC);

// The season calendar (kind, week 0-52, day slot 0-1): 1 when the kind has a
// match then, its round from 1, its leg code (0 one leg, 1 first, 2 second)
// and, for the league, the club's opponent (255 none).
u32 faoGroupQueryA(u32 kind, u32 week, u32 day);
u32 faoGroupQueryB(u32 kind, u32 week, u32 day);
u32 faoGroupQueryC(u32 kind, u32 week, u32 day);
u32 faoGroupQueryD(u32 week, u32 day, u32 club);
// The round query: the player's club's result code of a league round (0 not
// played, 1 won, 2 lost, 3 drawn); tests may set an answer of their own.
u32 faoRoundQuery(u32 round);
void faoScriptRoundAnswer(int on, u32 value);
// Tests: a calendar of their own in place of the built season's (round 1-63).
void faoScriptCalendar(u32 kind, u32 week, u32 day, u8 round, u8 leg);

// The career's frame and its way out: leave, save and exit steps.
void faoCareerFrame();
void faoCareerLeave();
void faoCareerSave();
void faoCareerExit();

// Career screens (area 9): 1 when the side's squad slot is the career player.
int faoIsOwnPlayer(u32 side, u32 slot);
// Career screens: 1 when the side's line-up slot gets a match rating.
int faoIsRatedPlayer(u32 side, u32 slot);

// The month (8 onwards, past 12 in the next year) of a season week, the scene
// before the next match and the overlay's settings record.
u32 faoWeekToMonth(u32 week);
u32 faoSceneQuery();
u8* faoSettingsRecordPtr();

// The career work overlay's steps after a match (overlay 16): the player's
// result into the season, then its screens' records.
void faoAfterMatchA();
void faoAfterMatchB();
void faoAfterMatchC();
u32 faoAfterMatchCount();   // steps run since the overlay started
// The player's own match on its way through a played match: sent (a league
// match, or a cup leg), then its goals (home, away) from the snapshot by the
// first after-match step, with a shoot-out's tallies when one decided it.
void faoOwnMatchSent(u32 cup = 0);
// 0 none, 1 sent without a result, 2 result; clears it. `cup` and `shootout`
// may be null.
u32 faoOwnMatchTake(u8* goals, u8* cup = nullptr, u8* shootout = nullptr);
u32 faoFullMatches();   // own league matches sent since the work overlay started
u32 faoCupMatches();    // own cup legs sent since then
