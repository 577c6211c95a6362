/*
 * Both calls return at once and change no state.
 */
#include "players/character_refresh_least.h"

void chrReleaseShared() {}
void chrRefreshAll() {}
