#include "players/kit_release_least.h"

void unxReleaseTeamKits(s32) {}
