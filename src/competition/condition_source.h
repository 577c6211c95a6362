// What the players' conditions of a competition or career match come from:
// each side's team slot in the mode's data blocks, block A's conditions and
// squad order, and whether the one-team mode plays in a league's context.
#pragma once

#include "competition/career_players.h"
#include "competition/career_record.h"
#include "competition/career_squads.h"
#include "competition/competition_catalogue.h"
#include "competition/competition_predicates.h"
#include "console/types.h"

u32 mdbSideTeamSlot(int side);   // block B's team slot of a match side, 255 none
// The condition (low four bits) of a squad entry of a block A team slot; 0 none.
int mdaPlayerCondition(u32 teamSlot, u32 squadSlot);
