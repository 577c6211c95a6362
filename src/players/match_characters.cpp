#include "players/match_characters.h"

#include "players/character_record.h"

CharacterRecord* chrMatchCharacter(u32 actor) { return actor < 23 ? chrByIndex(actor) : nullptr; }

// One extra-motion file per entry, in the motion category.
u32 motExtraFileKey(u32 n) { return 0x20200 + n; }
