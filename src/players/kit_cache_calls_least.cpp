// Least form of the kit composition cache until it lands: characters with the
// same kit block share one of four slots, taken in order and kept while in
// use; nothing is composed or drawn, so the slots' textures stay blank.
#include "players/kit_cache_calls.h"

#include "console/memory.h"
#include "players/character_record.h"

#include <cstring>

namespace {

constexpr int kSlots = 4, kKitChars = 23, kBlockBytes = 128;

struct LeastEntry {
    u8 block[kBlockBytes];
    u8 users;
};
LeastEntry gEntries[kSlots];
s8 gSlotOf[kKitChars] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

int find(const u8* block) {
    for (int s = 0; s < kSlots; ++s)
        if (gEntries[s].users && std::memcmp(gEntries[s].block, block, kBlockBytes) == 0) return s;
    for (int s = 0; s < kSlots; ++s)
        if (!gEntries[s].users) {
            std::memcpy(gEntries[s].block, block, kBlockBytes);
            return s;
        }
    return -1;
}

}  // namespace

void chrKitTexAcquireFor(CharacterRecord* c) {
    if (!c || !c->kitBlock || c->index >= kKitChars) return;
    chrKitTexRelease(c, 0);
    const int s = find(mem::ptr<const u8>(c->kitBlock));
    if (s < 0) return;
    ++gEntries[s].users;
    gSlotOf[c->index] = s8(s);
}

void chrKitTexAcquireAll() {
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get())
        if (c->modelState && c->kind <= 1 && c->kitBlock) chrKitTexAcquireFor(c);
}

void chrKitTexRelease(CharacterRecord* c, int) {
    if (!c || c->index >= kKitChars || gSlotOf[c->index] < 0) return;
    LeastEntry& e = gEntries[gSlotOf[c->index]];
    if (e.users) --e.users;
    gSlotOf[c->index] = -1;
}

int chrKitTexSlotOf(const CharacterRecord* c) { return c && c->index < kKitChars ? gSlotOf[c->index] : -1; }
u8 chrKitTexModelTypeOf(const CharacterRecord* c) {
    const int s = chrKitTexSlotOf(c);
    return s < 0 ? 0 : gEntries[s].block[72];
}
u8 chrKitTexVariantOf(const CharacterRecord*) { return 0; }

void chrUpdateNumberTexture(CharacterRecord*) {}
void chrUpdateNameTexture(CharacterRecord*) {}
void chrRestoreNumberTextures() {}
void chrRestoreNameTextures() {}
