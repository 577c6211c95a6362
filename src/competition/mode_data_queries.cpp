#include "competition/mode_data_queries.h"

int mdaSeasonByte10() { return 255; }
const char* mdbCompetitionName(int) { return nullptr; }
int mdaEventLeague(int, int) { return 34; }
const char* mdaEventName(int) { return nullptr; }
int mdbCompetitionLeague(int, int) { return 34; }
const char* mdaTeamText(int) { return nullptr; }
