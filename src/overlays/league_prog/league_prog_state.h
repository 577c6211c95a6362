// The programme stand-in's state, in its area's data and zero parts.
#pragma once

#include "overlays/common/mode_roster.h"
#include "overlays/common/standin.h"
#include "overlays/league_prog/league_prog.h"

constexpr u32 kTeams = 373;
constexpr u32 kSlots = 32;
constexpr u32 kStageTeams = 8;

inline constexpr u32 kLpoCups = 4;
inline constexpr u32 kLpoBracketSlots = 32;
inline constexpr u32 kLpoSlotBytes = 24;
inline constexpr u32 kLpoEntrants = 64;
inline constexpr u32 kLpoTeamSlots = 110;
inline constexpr u32 kLpoFixtureRounds = 38;
inline constexpr u32 kLpoFixtureMatches = 10;
inline constexpr u32 kLpoSquadEntryBytes = 16;
inline constexpr u32 kLpoValuePlayers = 8;
inline constexpr u32 kLpoEntrySlots = 24;

// The short league of game mode 2 (league_prog_league.cpp): every club meets
// every other twice, one round a frame.
inline constexpr u32 kLpoLeagueClubs = 4;
struct LpoLeague {
    u8 started;
    u8 clubs;
    u8 round;     // rounds played
    u8 rounds;
    u8 won[kLpoLeagueClubs], drawn[kLpoLeagueClubs], lost[kLpoLeagueClubs];
    u8 scored[kLpoLeagueClubs], conceded[kLpoLeagueClubs];
    u16 points[kLpoLeagueClubs];
};

// The group match of game mode 14 (league_prog_group.cpp): one match of a
// five-club group played in full, then back to the main menu.
struct LpoGroupMatch {
    u8 step;      // 0 to set up, 1 the match has been handed over
    u8 pad[3];
};

struct LpoState {
    s32 progState;
    u32 frames;
    u32 userTeam;
    u32 stage;
    u16 stageTeams[kStageTeams];
    u8 stageTeamCount;
    u8 pad[3];
    u8 players[kLpoPlayers][kPlayerRecordSize];
    u8 shirts[kTeams][kSlots];  // number + 1, 0 = not set
    u8 stages[kLpoStages][kLpoStageBytes];
    u32 phaseKind;
    u32 calendarDate;
    u32 calendarTouches;
    u8 matchUp[8];                 // byte 1 the cup; all zero: none
    u8 brackets[kLpoCups][kLpoSlotBytes];
    u8 slots[kLpoCups][kLpoBracketSlots][kLpoSlotBytes];
    u8 order[kLpoCups][kLpoBracketSlots];
    u8 entrantSlot[kLpoEntrants];
    u8 teamMarked[kLpoTeamSlots];
    u8 teamUsed[kLpoTeamSlots];
    u8 teamStage[kLpoTeamSlots];
    u8 teamOfIndex[kLpoTeamSlots];
    u8 fixtures[kLpoStageCount][kLpoFixtureRounds][kLpoFixtureMatches][2];
    u32 eventFlag;
    u32 cupFlag;
    // Squads by team slot (league_prog_squads.cpp).
    u8 userSlot;
    u8 pad2[3];
    u16 slotTeam[kLpoTeamSlots];   // team id + 1; 0: the slot's own number
    u8 squadEntries[kLpoEntrySlots][kSlots][kLpoSquadEntryBytes];   // the first team slots only
    u16 valueIds[kLpoValuePlayers];
    u16 values[kLpoValuePlayers][3];
    LpoLeague league;
    LpoGroupMatch group;
    u16 sideTeams[2];              // the programme's match: team id + 1 by side, 0 none
};

const StandInFn* lpoFns();
LpoState* lpoLive(const char* entry);   // null when the programme is not resident
int lpoLeagueStep(LpoState* s);         // 1 once the league has ended
int lpoGroupStep(LpoState* s);          // 1 once the group match is over


