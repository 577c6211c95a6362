// Least form of the statistics query until the match runtime services land:
// no player has events.
#include "match/stat_query.h"

u32 statPlayerQuery(u32, u32, u32, u32, u32) { return 0; }
