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
// In console memory, so a fresh console starts with every slot free.
struct LeastCache {
    LeastEntry entries[kSlots];
    u8 slotOf[kKitChars];   // slot + 1; 0 none
};

LeastCache& cache() {
    static LeastCache* c = mem::staticRecord<LeastCache>();
    return *c;
}

int find(const u8* block) {
    LeastEntry* e = cache().entries;
    for (int s = 0; s < kSlots; ++s)
        if (e[s].users && std::memcmp(e[s].block, block, kBlockBytes) == 0) return s;
    for (int s = 0; s < kSlots; ++s)
        if (!e[s].users) {
            std::memcpy(e[s].block, block, kBlockBytes);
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
    ++cache().entries[s].users;
    cache().slotOf[c->index] = u8(s + 1);
}

void chrKitTexAcquireAll() {
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get())
        if (c->modelState && c->kind <= 1 && c->kitBlock) chrKitTexAcquireFor(c);
}

void chrKitTexRelease(CharacterRecord* c, int) {
    const int s = chrKitTexSlotOf(c);
    if (s < 0) return;
    LeastEntry& e = cache().entries[s];
    if (e.users) --e.users;
    cache().slotOf[c->index] = 0;
}

// Nothing is kept on the heaps: the release flag a mode sets has nothing to free.
void chrKitTexReleaseAll() {}

int chrKitTexSlotOf(const CharacterRecord* c) { return c && c->index < kKitChars ? cache().slotOf[c->index] - 1 : -1; }
u8 chrKitTexModelTypeOf(const CharacterRecord* c) {
    const int s = chrKitTexSlotOf(c);
    return s < 0 ? 0 : cache().entries[s].block[72];
}
u8 chrKitTexVariantOf(const CharacterRecord*) { return 0; }

void chrUpdateNumberTexture(CharacterRecord*) {}
void chrUpdateNameTexture(CharacterRecord*) {}
void chrRestoreNumberTextures() {}
void chrRestoreNameTextures() {}
