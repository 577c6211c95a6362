// Least form of the extra scene model slots until the presentation scenes
// land: plain records, nothing drawn, and a pose step that does nothing.
#include "matchview/extra_slots.h"

#include <cstring>

namespace {
u8 gSlots[kExtraSlots][kExtraSlotSize];
u8 gDrawn[kExtraSlots];
template <typename T>
T rd(const u8* p, u32 off) {
    T v;
    std::memcpy(&v, p + off, sizeof v);
    return v;
}
}  // namespace

u8* mcmExtraSlot(u32 slot) { return slot < kExtraSlots ? gSlots[slot] : nullptr; }

int mcmExtraSlotRead(u32 slot, ExtraSlotView* out) {
    if (slot >= kExtraSlots) return 0;
    const u8* p = gSlots[slot];
    out->speed = rd<s32>(p, 8);
    out->facing = rd<u16>(p, 20);
    for (int i = 0; i < 3; ++i) out->pos[i] = rd<f32>(p, 28 + 4 * i);
    for (int i = 0; i < 3; ++i) out->vel[i] = rd<f32>(p, 40 + 4 * i);
    out->drawn = gDrawn[slot];
    return 1;
}

void mcmExtraSlotSetDrawn(u32 slot, int on) {
    if (slot < kExtraSlots) gDrawn[slot] = u8(on != 0);
}

