// Queries of the competitions' and the career's mode blocks that the menus
// read. Least forms: no mode block exists yet, so each answers its "absent"
// value (event and competition 0, season bytes 255, league 34 = none).
#pragma once

#include "console/types.h"

int mdaCurrentEvent();
int mdaSeasonStateByte();
int mdaSeasonByte9();
int mdaSeasonByte10();
int mdbCurrentCompetition();
const char* mdbCompetitionName(int id);
int mdaEventLeague(int event, int extra);
const char* mdaEventName(int event);
int mdbCompetitionLeague(int id, int extra);
const char* mdaTeamText(int slot);
