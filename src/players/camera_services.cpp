// What the camera asks of the player models about an actor's character.
#include "players/camera_services.h"

#include "console/memory.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "players/character_build.h"
#include "players/character_record.h"
#include "players/match_characters.h"

void chrMarkDirty(u32 character) { chrMarkDirty(mem::ptr<CharacterRecord>(character)); }

int pmdActorShown(u32 actor) {
    const CharacterRecord* c = chrMatchCharacter(actor);
    return c && c->modelState == 2 && c->shown ? 1 : 0;
}

// The height in cm of the actor's player: bits 2-8 of the height field above 148.
u8 pmdActorHeight(u32 actor) {
    if (actor < 1 || actor > 22 || !chrMatchCharacter(actor)) return 183;
    const MatchActor* a = mchActor(actor);
    const MatchPlayer* p = a ? mchPlayer(a->team, a->slot) : nullptr;
    return p ? u8(148 + (p->abilityTail[0] & 127)) : 183;
}
