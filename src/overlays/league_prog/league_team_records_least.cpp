#include "overlays/league_prog/league_team_records_least.h"

// Neutral answers: no competition team keeps its own control settings.
const u8* lpoTeamRecord(u32) { return nullptr; }
void lpoTeamRecordSet(u32, const u8*) {}
u8* lpoTeamKeyRecord(u32) { return nullptr; }
