#include "competition/mode_data_queries.h"

int mdaCurrentEvent() { return 0; }
int mdaSeasonStateByte() { return 0; }
int mdaSeasonByte9() { return 255; }
int mdaSeasonByte10() { return 255; }
int mdbCurrentCompetition() { return 0; }
const char* mdbCompetitionName(int) { return nullptr; }
int mdaEventLeague(int, int) { return 34; }
const char* mdaEventName(int) { return nullptr; }
int mdbCompetitionLeague(int, int) { return 34; }
const char* mdaTeamText(int) { return nullptr; }
