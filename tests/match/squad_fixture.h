// A hand-built line-up work for the squad engine's tests.
#pragma once

#include "match/match_players.h"
#include "match/squad_engine.h"

#include <cstring>

namespace squadfix {

// A work of 32 real players, all available, slot s at order position s, in a
// 4-4-2 of position codes.
struct Squad {
    AbilitySnapshot snaps[32]{};
    LineupWork w{};
    Squad() {
        const u8 codes[11] = {0, 2, 3, 3, 1, 12, 11, 11, 10, 36, 36};
        std::memcpy(w.codes, codes, 11);
        for (int p = 0; p < 10; ++p) w.coords[p][0] = u8(10 + 4 * p), w.coords[p][1] = u8(10 + 8 * p);
        w.computerSide = 1;
        w.squadSize = 23;
        w.markLimit = w.benchMarkLimit = 255;
        w.excluded = 255;
        for (int s = 0; s < 32; ++s) {
            std::memset(snaps[s].bytes, 20, 36);
            snaps[s].bytes[1] = 0x50;   // registered outfield
            w.order[s] = u8(s);
            w.available[s] = 1;
            w.abilities[s] = &snaps[s];
            w.fitPercent[s] = 100;
        }
    }
    void keeper(int s, u8 v) {
        std::memset(snaps[s].bytes + 2, v, 34);
        snaps[s].bytes[1] = 0x00;
        snaps[s].bytes[2] = u8(v | 0x80);   // the keeper's aptitude flag
    }
};

}  // namespace squadfix
