#include "competition/mode_data_queries.h"

int mdaEventLeague(int, int) { return 34; }
const char* mdaEventName(int) { return nullptr; }
const char* mdaTeamText(int) { return nullptr; }
