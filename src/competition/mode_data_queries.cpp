/*
 * Turns negative events and slots into absent answers before the unsigned career lookups.
 */
#include "competition/mode_data_queries.h"

#include "competition/career_squads.h"

int mdaEventLeague(int event, int extra) { return event < 0 ? 0 : mdaEventLeagueId(u32(event), u32(extra)); }
const char* mdaTeamText(int slot) { return slot < 0 ? nullptr : mdaTeamName(u32(slot)); }
