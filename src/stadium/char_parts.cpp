/*
 * Finds the character by index and asks its instance; an unlisted index gives 0.
 */
#include "stadium/char_parts.h"

#include "players/character_record.h"
#include "stadium/props.h"

int stsCharPartShown(u32 character, u32 slot, u32 part) {
    const CharacterRecord* c = chrByIndex(character);
    return c ? stsInstPartVisible(c->instance.get(), int(part), int(slot)) : 0;
}
