// Questions about the running competition of block B: league context, kinds
// and cups, the stage's progress, the entrants and a team's side in a round.
#pragma once

#include "console/types.h"

inline constexpr u8 kMatchKindNone = 255;
// Where the programme's fixture tables lie in its competition record.
inline constexpr u32 kLpoStageEntriesOffset = 35756;
inline constexpr u32 kLpoStageEntryBytes = 12;

int mdbIsLeagueContext();
int mdbIsLeagueClass2();
u8 mdbLeagueClass();
int mdbLeagueFlag14();

u8 mdbMatchKindOf(u8 competitionKind);
u8 mdbEventMatchKind();
u8 mdbCurrentKind();
u8 mdbEventKindFlag();
// 1 for block B's special competitions: 30 or 34 in game mode 4, the
// companion's bit 17 in game mode 5; 0 online.
int mdbSpecialCompetition();
u8 mdbIsCupCompetition(u32 id);
u8 mdbCompetitionClassB(u32 id);
u32 mdbCupQuery();

u32 mdbEventStageCheck();
int mdbStageAtLastRound();
int mdbGroupAtLastRound();
int mdbStageNotStarted();
int mdbGroupNotStarted();
int mdbCupTieDecided();

int mdbOnlyOneEntry();
u8 mdbTeamSideInRound(u32 teamSlot, u32 competition, u32 round);
u8 mdbTeamSideInCurrent(u32 teamSlot, u32 round);
int mdbTeamInDecidedTie(u32 teamSlot);

int mdbInCupSet(u32 id);
int mdbInLeagueSet(u32 id);
int mdbInGroupSet(u32 id);
int mdbInDomesticCupSet(u32 id);
