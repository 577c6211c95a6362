// Loading a slot with a given motion file; the slot's loader is the
// character resources' own.
#include "players/character_resource.h"

void chrLoadResourceFile(int slot, u32 file) {
    CharacterResourceSlot* s = slot >= 0 && slot < kChrResourceSlots ? &chrResourceSlots()[slot] : nullptr;
    if (!s) return;
    s->fileId = file;
    chrLoadResource(slot);
}
