/*
 * Gives access to block A's club slots, match-up header and season bytes, with a fallback value
 * whenever mdaAt yields no pointer. The match-up header holds slot numbers, so a team id is
 * reached in two steps: header to slot, then the u16 at the slot's start. An absent header yields
 * slot 255, which mdaTeamSlot refuses, so the chain ends in 0xffff without a check of its own.
 */
#include "competition/career_clubs.h"

#include "competition/career_record.h"
#include "competition/mode_blocks.h"

u8* mdaTeamSlot(u32 slot) {
    // Slot 3 lies at 385044 + 3 * 1300 = 388944. The markers 254 and 255 fail this test too, so
    // callers can pass them on unchecked.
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

u8* mdaMatchUpHeader() { return mdaAt(kMatchUpHeaderOffset); }
u8 mdaMatchSlot1() {
    const u8* h = mdaMatchUpHeader();
    return h ? h[1] : 255;
}
u8 mdaMatchSlot2() {
    const u8* h = mdaMatchUpHeader();
    return h ? h[2] : 255;
}
u16 mdaMatchTeam1() { return mdaTeamSlotTeamId(mdaMatchSlot1()); }
u16 mdaMatchTeam2() { return mdaTeamSlotTeamId(mdaMatchSlot2()); }

u8* mdaSeasonBytes() { return mdaAt(kSeasonBytesOffset); }

namespace {
u8 seasonByte(u32 n, u8 absent) {
    const u8* b = mdaSeasonBytes();
    return b ? b[n] : absent;
}
void setSeasonByte(u32 n, u8 v) {
    // While the record is absent the write is dropped and the caller gets no sign of it.
    if (u8* b = mdaSeasonBytes()) b[n] = v;
}
}  // namespace

u8 mdaSeasonByte1() { return seasonByte(1, 255); }
u8 mdaSeasonByte2() { return seasonByte(2, 255); }
u8 mdaSeasonByte4() { return seasonByte(4, 0); }
u8 mdaSeasonByte5() { return seasonByte(5, 255); }
u8 mdaSeasonByte6() { return seasonByte(6, 255); }
u8 mdaSeasonByte9() { return seasonByte(9, 255); }
u8 mdaSeasonByte10() { return seasonByte(10, 255); }
u8 mdaSeasonByte11() { return seasonByte(11, 255); }
void mdaSetSeasonByte1(u8 v) { setSeasonByte(1, v); }
void mdaSetSeasonByte3(u8 v) { setSeasonByte(3, v); }
void mdaSetSeasonByte4(u8 v) { setSeasonByte(4, v); }
void mdaSetSeasonByte5(u8 v) { setSeasonByte(5, v); }
void mdaSetSeasonByte6(u8 v) { setSeasonByte(6, v); }
void mdaSetSeasonByte9(u8 v) { setSeasonByte(9, v); }
void mdaSetSeasonByte10(u8 v) { setSeasonByte(10, v); }
void mdaSetSeasonByte11(u8 v) { setSeasonByte(11, v); }

u8 mdaEventKindClass(u32 event) {
    const u8 k = mdaEventKind(event);
    if (k == 1) return 1;
    if (k == 4 || k >= 6) return 255;
    return 0;
}

u8 mdaEventKindFlag() { return mdaEventKindClass(mdaCurrentEvent()); }
