// Least forms of the programme's standings answers: the current stage has
// no teams, so the commentary's table stays empty outside the career.
#include "overlays/league_prog/standings_least.h"

u32 lpoStageTeams(u32) { return 0; }
u32 lpoStageTeamIndexAt(u32) { return 255; }
u32 lpoTeamIdOfIndex(u32) { return 0xffff; }
s32 lpoStandingPoints(u32) { return 0; }
s32 lpoStandingGoalsFor(u32) { return 0; }
s32 lpoStandingGoalsAgainst(u32) { return 0; }
s32 lpoStandingPosition(u32) { return 0; }
