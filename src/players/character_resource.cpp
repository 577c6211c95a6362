#include "players/character_resource.h"

#include "runtime/memory_areas.h"

namespace {

CharacterResourceSlot gSlots[kChrResourceSlots] = {
    {0, 0x104db, 0, 0, 6, {}},     {1, 0x104da, 0, 541, 7, {}},   {2, 0x104d7, 0, 1007, 9, {}},
    {3, 0x104d6, 0, 1208, 10, {}}, {4, 0, 0, 1482, 8, {}},        {5, 0, 0, 1434, 11, {}},
    {5, 0, 0, 1434, 11, {}},       {6, 0x104d8, 0, 1506, -1, {}}, {6, 0x104dd, 0, 1434, -1, {}},
    {6, 0x104dc, 0, 1506, -1, {}}, {7, 0x104de, 0, 1554, -1, {}},
};

CharacterResourceSlot* slotAt(int slot) { return slot >= 0 && slot < kChrResourceSlots ? &gSlots[slot] : nullptr; }

}  // namespace

CharacterResourceSlot* chrResourceSlots() { return gSlots; }

void chrFreeResource(int slot) {
    CharacterResourceSlot* s = slotAt(slot);
    if (!s || !s->data) return;
    marFree(reinterpret_cast<void*>(static_cast<std::uintptr_t>(s->data)));
    s->data = 0;
}

int chrIsResourceLoaded(int slot) {
    CharacterResourceSlot* s = slotAt(slot);
    return s && s->data ? 1 : 0;
}

u32 chrGetLoadedFileId(int slot) {
    CharacterResourceSlot* s = slotAt(slot);
    return s && s->data ? s->fileId : 0;
}

int chrResourceInUse(int) { return 0; }

namespace { u32 gLoadRequests = 0; }
void chrLoadResource(int slot) {
    if (slot >= 0 && slot < kChrResourceSlots) gLoadRequests++;
}
u32 chrLoadRequests() { return gLoadRequests; }
