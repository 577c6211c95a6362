#include "competition/condition_source.h"

u32 mdbSideTeamSlot(int side) { return u32(side & 1); }
int mdaPlayerCondition(u32, u32) { return 2; }
