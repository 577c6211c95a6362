// Injury records of each full level, found through the level rule itself.
#pragma once

#include "match/injuries.h"
#include "match/match_players.h"

namespace injrec {

// A record of that level (0-2); an empty record when none has it.
inline InjuryRecord ofLevel(int level) {
    for (u8 kind = 0; kind < 14; ++kind)
        for (u8 row = 0; row < 6; ++row)
            for (u8 length = 0; length < 6; ++length) {
                InjuryRecord r{kind, row, length, 0, {0, 0, 0, 0}};
                if (mchGetInjuryLevel(&r) == level) return r;
            }
    return {};
}

}  // namespace injrec
