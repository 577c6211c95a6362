/*
 * Checks side and slot before reading the match's squad ids; no list gives 0.
 */
#include "sound/misc/squad_list.h"

#include "match/match_players.h"

int mchMatchSquadPlayerId(int side, int slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= int(kSquadSlots)) return 0;
    const MatchSquadIds* list = mchSquadIds();
    return list ? int(list->ids[side][slot]) : 0;
}
