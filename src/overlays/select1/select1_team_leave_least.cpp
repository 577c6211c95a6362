/*
 * Lets the team select be left at once, keeping no state.
 */
#include "overlays/select1/select1_team_leave_least.h"

int s1oTeamSelectLeaveCheck() { return 0; }
