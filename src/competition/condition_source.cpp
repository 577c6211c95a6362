#include "competition/condition_source.h"

u32 mdbSideTeamSlot(int side) { return u32(side & 1); }
u32 mdaSideTeamSlot(int side) { return u32(side & 1); }
int mdaPlayerCondition(u32, u32) { return 2; }
u32 mdaSquadOrder(u32, u32 position) { return position; }
int mdbIsLeagueContext() { return 0; }
int mdbIsCompetition36to38() { return 0; }
int mdaIsEvent14or15() { return 0; }
