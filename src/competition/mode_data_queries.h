// More queries of the competitions' and the career's mode blocks that the
// menus read (the current ones are in competition/mode_queries.h). Least
// forms: no mode block exists yet, so each answers its "absent" value
// (season byte 255, league 34 = none, no names).
#pragma once

#include "competition/mode_queries.h"
#include "console/types.h"

int mdaSeasonByte10();
const char* mdbCompetitionName(int id);
int mdaEventLeague(int event, int extra);
const char* mdaEventName(int event);
int mdbCompetitionLeague(int id, int extra);
const char* mdaTeamText(int slot);
