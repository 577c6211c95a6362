// Least form of the set-up overlay's leave check of the team select (non-zero:
// the screen may not be left yet); the overlay's own check replaces it.
#pragma once

int s1oTeamSelectLeaveCheck();
