// More queries of the competitions' and the career's mode blocks that the
// menus read (the current ones are in competition/mode_queries.h). The
// event names and leagues and the team texts are least forms still: they
// answer their "absent" values (league 34 = none, no names).
#pragma once

#include "competition/mode_queries.h"
#include "console/types.h"

int mdaEventLeague(int event, int extra);
const char* mdaEventName(int event);
const char* mdaTeamText(int slot);
