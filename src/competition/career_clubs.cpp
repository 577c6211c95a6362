#include "competition/career_clubs.h"

#include "competition/mode_blocks.h"

u8* mdaTeamSlot(u32 slot) {
    if (slot >= kModeTeamSlots) return nullptr;
    return mdaAt(kModeTeamSlotsOffset + kModeTeamSlotBytes * slot);
}

u16 mdaTeamSlotTeamId(u32 slot) {
    const u8* t = mdaTeamSlot(slot);
    return t ? rdU16(t) : 0xffff;
}

u8 mdaTeamSlotUserMark(u32 slot) {
    const u8* t = mdaTeamSlot(slot);
    return t ? t[2] : 0;
}
