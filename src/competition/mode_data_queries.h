// More queries of the competitions' and the career's mode blocks that the
// menus read (the current ones are in competition/mode_queries.h).
#pragma once

#include "competition/career_presentation.h"
#include "competition/mode_queries.h"
#include "console/types.h"

int mdaEventLeague(int event, int extra);   // the event's league id, 0 none
const char* mdaTeamText(int slot);          // null for an unused slot
