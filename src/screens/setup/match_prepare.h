// Match preparation and match start: the random roll of the match
// conditions, the per-mode match parameters, the derby level, the
// preparation of both sides and the menu's start step.
#pragma once

#include "console/types.h"
#include "screens/setup/match_ball.h"

struct MstStadiumPick {
    s8 excluded;
    u8 stadium;
    u8 pad[2];
    u32 pictureId;
    u32 zero[3];
};
static_assert(sizeof(MstStadiumPick) == 20);
inline constexpr int kMstStadiumPicks = 25;   // entry 24: the random choice
MstStadiumPick* mstStadiumPickTable();

// The random-choice flags: bit 0 stadium, 1 time of day, 2 season,
// 3 weather, 4 officials, 5 and 6 the condition levels, 7 ball, 8 panel kind.
u16 mstRandomMask();
void mstRandomFlagSet(int n, int on);   // game modes 0, 5 and 7 only

void mstRollRandomConditions();
void mstApplyModeMatchParams();
void mstSetDerbyLevel(u16 teamA, u16 teamB);
int mstStadiumIndexOfTeam(u16 team);
int mstMatchOptionPick(int which);

void mstPrepareMatch();
void mstPrepareMatchQuick();
int mstRefereeKit();
int mstMenuStartMatchStep();            // 0 running, 1 handed over
