// Least form: the statistics know no player's start.
#include "match/player_start_least.h"

s32 mssPlayerStartIndex(u8) { return -1; }
