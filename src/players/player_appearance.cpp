#include "players/player_appearance.h"

#include "overlays/game/game_appearance.h"
#include "players/character_record.h"

#include <cstring>

// Least form until the match's player models unpack the players' own data:
// every player's character takes the match engine's sample look; the referee
// is the engine's, from its first official slot.
void pmdSetupPlayerModels() {
    for (u32 actor = 1; actor < 23; ++actor) {
        CharacterRecord* c = chrByIndex(actor);
        if (!c) continue;
        u8 block[44];
        gmoSampleAppearance(actor, block, c->options);
        c->kitModelId = u16(block[0] | block[1] << 8);
        std::memcpy(c->appearance, block + 2, sizeof c->appearance);
        c->side = actor >= 12 ? 1 : 0;
    }
}
