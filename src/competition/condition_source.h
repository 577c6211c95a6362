// What the players' conditions of a competition or career match come from:
// each side's team slot in the mode's data blocks, block A's conditions and
// squad order, and whether the one-team mode plays in a league's context. The
// data blocks are not built yet: the least forms answer "no slot".
#pragma once

#include "console/types.h"

u32 mdbSideTeamSlot(int side);   // block B's team slot of a match side
u32 mdaSideTeamSlot(int side);   // block A's
int mdaPlayerCondition(u32 teamSlot, u32 squadSlot);   // 0-4
u32 mdaSquadOrder(u32 teamSlot, u32 position);
int mdbIsLeagueContext();

// Competition questions of the formation screen: block B's competition is one
// of 36-38; block A's current event is 14 or 15.
int mdbIsCompetition36to38();
int mdaIsEvent14or15();
