/*
 * Small accessors that turn a slot, position or record number into an address in block A and read
 * or write one field there. Squad access comes in two forms: by position, which goes through the
 * slot's order table, and by raw entry index, which does not. The helpers pass null along, so an
 * absent block or an index out of range ends as the accessor's neutral value or as no write.
 */
#include "competition/career_squad_entries.h"

#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/career_squads.h"
#include "competition/mode_blocks.h"

namespace {

constexpr u32 kEntryBytes = 24;
constexpr u32 kSeasonFlagAt = 313905, kSeasonSubAt = 306712;
constexpr u32 kMatchUpRecords = 32;

// A position past 31 gives order index 255, which mdaSquadEntry refuses, so the result is null
// without a separate check here.
u8* entryAtPos(u32 slot, u32 pos) { return mdaSquadEntry(slot, mdaSquadOrderIndex(slot, pos)); }

u8* header(u32 offset) {
    u8* h = mdaHeader();
    return h ? h + offset : nullptr;
}

u8* matchUp(u32 offset) {
    u8* m = mdaMatchUpHeader();
    return m ? m + offset : nullptr;
}

}  // namespace

u32 mdaSquadCount() {
    const u8 slot = mdaMatchSlot1();
    u32 n = 0;
    for (u32 i = 0; i < kSquadSize; ++i)
        if (const u8* e = mdaSquadEntry(slot, i)) n += rdU16(e) != 0;
    return n;
}

u8 mdaSquadPositionOf(u32 slot, u32 entry) {
    // Without this test an absent slot would answer 255 for each position, and a search for entry
    // 255 would wrongly match position 0.
    if (!mdaTeamSlot(slot)) return 255;
    for (u32 pos = 0; pos < kSquadSize; ++pos)
        if (mdaSquadOrderIndex(slot, pos) == entry) return u8(pos);
    return 255;
}

void mdaSetSquadPlayer(u32 slot, u32 pos, u16 id) {
    if (u8* e = entryAtPos(slot, pos)) {
        wrU16(e, id);
        e[2] = u8(slot);
    }
}

u8 mdaSquadShirt(u32 slot, u32 pos) {
    const u8* e = entryAtPos(slot, pos);
    return e ? e[3] : 0;
}

void mdaSetSquadShirt(u32 slot, u32 pos, u8 v) {
    if (u8* e = entryAtPos(slot, pos)) e[3] = v;
}

u16 mdaSquadEntryId(u32 slot, u32 i) {
    const u8* e = mdaSquadEntry(slot, i);
    return e ? rdU16(e) : 0;
}

void mdaSetSquadEntryId(u32 slot, u32 i, u16 id) {
    if (u8* e = mdaSquadEntry(slot, i)) wrU16(e, id);
}

void mdaSetSquadEntryShirt(u32 slot, u32 i, u8 v) {
    if (u8* e = mdaSquadEntry(slot, i)) e[3] = v;
}

u8* mdaSquadEntryAt12(u32 slot, u32 i) {
    u8* e = mdaSquadEntry(slot, i);
    return e ? e + 12 : nullptr;
}

u8 mdaSquadEntryNibble12(u32 slot, u32 i) {
    const u8* b = mdaSquadEntryAt12(slot, i);
    return b ? u8(*b & 0x0f) : 0;
}

u8* mdaSquadEntryByte16(u32 slot, u32 i) {
    u8* e = mdaSquadEntry(slot, i);
    return e ? e + 16 : nullptr;
}

// Takes the first entry whose id matches, then picks a bit field by kind: the low 5 bits of byte
// 6, or the low 4 bits of byte 8 or 10. A byte 6 of 0xE3 gives 3 for kind 0.
u8 mdaSquadPlayerStat(u32 slot, u16 playerId, u32 kind) {
    const u8* e = nullptr;
    for (u32 i = 0; i < kSquadSize && !e; ++i)
        if (const u8* c = mdaSquadEntry(slot, i); c && rdU16(c) == playerId) e = c;
    if (!e) return 0;
    switch (kind) {
    case 0:
    case 6: return u8(e[6] & 0x1f);
    case 1:
    case 2:
    case 7:
    case 8: return u8(e[8] & 0x0f);
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 25: return u8(e[10] & 0x0f);
    default: return 0;
    }
}

u8* mdaSeasonRecord() { return mdaAt(kSeasonRecordOffset); }

u8 mdaSeasonFlag() {
    const u8* b = mdaAt(kSeasonRecordOffset + kSeasonFlagAt);
    return b ? *b : 0;
}

void mdaSetSeasonFlag(u8 v) {
    if (u8* b = mdaAt(kSeasonRecordOffset + kSeasonFlagAt)) *b = v;
}

u8* mdaSeasonSub() { return mdaAt(kSeasonRecordOffset + kSeasonSubAt); }

int mdaHeaderFlag14() {
    const u8* b = header(14);
    return b && (*b & 0x10) ? 1 : 0;
}

u8 mdaHeaderByte49() {
    const u8* b = header(49);
    return b ? *b : 0;
}

u8 mdaHeaderPairByte(u32 n) {
    // The range test comes before the address is formed, so only offsets 5303 and 5304 can be
    // reached.
    const u8* b = n < 2 ? header(5303 + n) : nullptr;
    return b ? *b : 0;
}

u8* mdaMatchUpAt2996() { return matchUp(2996); }
// The 32 records of 54 bytes fill 499 to 2226, and the 24-byte records begin right after them at
// 2227 (499 + 54 * 32). Raising the limit would make the two tables overlap.
u8* mdaMatchUpRecord54(u32 n) { return n < kMatchUpRecords ? matchUp(499 + 54 * n) : nullptr; }
u8* mdaMatchUpRecord24(u32 n) { return n < kMatchUpRecords ? matchUp(2227 + kEntryBytes * n) : nullptr; }
u8* mdaRecordAt783760() { return mdaAt(783760); }
u8* mdaRecordAt784020() { return mdaAt(784020); }
