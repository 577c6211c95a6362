/*
 * Keeps custom emblems in one block of the database: two counts, an index from id to slot, and 30
 * blocks that large emblems fill from the bottom and small ones, two to a block, from the top.
 * Lookups go from a team or id through the index to a slot, then to a part of its entry. Storing
 * and deleting change an entry, then compact each kind and rebuild the index from the ids in the
 * entry headers. Compaction moves entries, so slots and pointers taken earlier must be fetched
 * again.
 */
#include "football/custom_emblems.h"

#include "football/database.h"
#include "football/teams.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte offsets into the store. The 90 index bytes run from 6 to 95, one for each id from 354 to
// 443, and 104 + 30 * 5184 = 155624 is the size of database slot 17.
constexpr u32 kCountLarge = 4, kCountSmall = 5, kIndex = 6, kBlocks = 104;
constexpr u32 kLargeSlots = 30, kSmallSlots = 60, kCapacity = 60;
constexpr u32 kUserEmblemAt = 3172;   // in a user team's data block
constexpr s32 kFirstLarge = 354, kFirstSmall = 384, kLastSmall = 443;

u32 rd32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
void wr32(u8* p, u32 v) {
    for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

// The counts as the loops may use them: a damaged store never walks past its blocks.
u32 largeCount(const u8* s) { return std::min<u32>(s[kCountLarge], kLargeSlots); }
// Small slots never reach into the large blocks in use.
u32 smallCount(const u8* s) { return std::min<u32>(s[kCountSmall], kCapacity - 2 * largeCount(s)); }

// Small slots are laid out from the last block down: slot 30 opens block 29, slot 31 lies 2176
// bytes further on, slot 32 opens block 28. Large slots grow up from block 0 towards them.
u8* blockAt(u8* s, u32 slot) {
    if (slot < kLargeSlots) return s + kBlocks + slot * kCustomEmblemLargeBytes;
    const u32 j = slot - kLargeSlots;
    return s + kBlocks + (29 - j / 2) * kCustomEmblemLargeBytes + (j % 2) * kCustomEmblemSmallBytes;
}

// A slot other than 91 is taken for team 372, so callers pass only 91 or 92. Null while that team
// has no data block.
u8* userEmblem(u32 slot) {
    UserTeamRecord* r = dbUserTeamRecord(slot == 91 ? 371 : 372);
    u8* block = r ? r->dataBlock.get() : nullptr;
    return block ? block + kUserEmblemAt : nullptr;
}

// The pixels follow header and palette: at 1088 in a large entry, at 128 in a small one.
u8* partOf(u8* base, bool large, int part) {
    if (!base) return nullptr;
    return part == 0 ? base : part == 1 ? base + kCustomEmblemHeaderBytes : base + kCustomEmblemHeaderBytes + (large ? 1024 : 64);
}

// An id without an emblem gives 93, which dbCustomEmblemPart answers with null, so the id lookups
// need no check of their own.
u32 slotOfId(s32 id) {
    if (id == 444) return 91;
    if (id == 445) return 92;
    const u8* s = dbCustomEmblems();
    if (!s || id < kFirstLarge || id > kLastSmall) return kCustomEmblemNoSlot;
    return s[kIndex + u32(id - kFirstLarge)];
}

bool used(const u8* block) { return block[0] == 1; }

// Moves used entries of one kind down over free ones; the number in use.
u32 compactRun(u8* s, u32 first, u32 count, u32 bytes) {
    // Each free place takes the next used entry above it and the source is zeroed, so the order
    // survives and the gap moves up: used, free, used becomes used, used, free.
    for (u32 i = 0; i < count; ++i) {
        u8* at = blockAt(s, first + i);
        if (used(at)) continue;
        for (u32 j = i + 1; j < count; ++j) {
            u8* from = blockAt(s, first + j);
            if (!used(from)) continue;
            std::memmove(at, from, bytes);
            std::memset(from, 0, bytes);
            break;
        }
    }
    u32 n = 0;
    for (u32 i = 0; i < count; ++i) n += used(blockAt(s, first + i)) ? 1 : 0;
    return n;
}

// Byte 0 marks the entry as used, and bytes 4-7 hold the id from which the index is rebuilt. The
// header bytes not set here keep what they held.
void fill(u8* entry, const u8* palette, const u8* pixels, s32 id, u8 editorByte, bool large) {
    entry[0] = 1;
    entry[1] = editorByte;
    wr32(entry + 4, u32(id));
    std::memcpy(entry + kCustomEmblemHeaderBytes, palette, large ? 1024 : 64);
    std::memcpy(entry + kCustomEmblemHeaderBytes + (large ? 1024 : 64), pixels, large ? 4096 : 2048);
}

}  // namespace

u8* dbCustomEmblemPart(u32 slot, int part) {
    u8* s = dbCustomEmblems();
    // Even the user teams' slots answer null without the store, though their entries lie outside
    // it.
    if (!s || part < 0 || part > 2) return nullptr;
    if (slot == 91 || slot == 92) {   // a user team that never painted one shows the team's own emblem
        u8* e = userEmblem(slot);
        return e && e[0] == 1 ? partOf(e, true, part) : nullptr;
    }
    if (slot < kLargeSlots) {
        // The loops clamp a count that is too high; a lookup refuses the whole kind instead.
        if (slot >= s[kCountLarge] || s[kCountLarge] > kLargeSlots) return nullptr;
        return partOf(blockAt(s, slot), true, part);
    }
    if (slot < kLargeSlots + kSmallSlots) {
        if (slot - kLargeSlots >= s[kCountSmall] || s[kCountSmall] > kSmallSlots) return nullptr;
        return partOf(blockAt(s, slot), false, part);
    }
    return nullptr;
}

u8* dbCustomEmblemHeader(s32 id) { return dbCustomEmblemPart(slotOfId(id), 0); }
u8* dbCustomEmblemPalette(s32 id) { return dbCustomEmblemPart(slotOfId(id), 1); }
u8* dbCustomEmblemPixels(s32 id) { return dbCustomEmblemPart(slotOfId(id), 2); }
const u8* dbTeamCustomEmblemPalette(u16 team) { return dbCustomEmblemPalette(s32(dbTeamEmblemId(team))); }
const u8* dbTeamCustomEmblemPixels(u16 team) { return dbCustomEmblemPixels(s32(dbTeamEmblemId(team))); }

int dbCustomEmblemKind(s32 id) {
    if ((id >= kFirstLarge && id < kFirstSmall) || id == 444 || id == 445) return 2;
    return id >= kFirstSmall && id <= kLastSmall ? 1 : 0;
}

int dbTeamCustomEmblemKind(u16 team) { return dbCustomEmblemKind(s32(dbTeamEmblemId(team))); }

// The user teams' ids answer 1 even when dbCustomEmblemHeader gives null because the team has not
// painted one.
int dbCustomEmblemExists(s32 id) {
    if (id == 444 || id == 445) return 1;
    const u8* s = dbCustomEmblems();
    return s && id >= kFirstLarge && id <= kLastSmall && s[kIndex + u32(id - kFirstLarge)] != kCustomEmblemNoSlot ? 1 : 0;
}

// The raw count bytes, not clamped as in largeCount and smallCount.
int dbCustomEmblemCount(int small) {
    const u8* s = dbCustomEmblems();
    return s ? (small ? s[kCountSmall] : s[kCountLarge]) : 0;
}

// An odd small emblem costs the large kind a whole block. With 10 large and 5 small there is room
// for 60 - 20 - 5 = 35 small or 30 - 10 - 3 = 17 large.
int dbCustomEmblemFree(int small) {
    const int large = dbCustomEmblemCount(0), sm = dbCustomEmblemCount(1);
    return small ? int(kCapacity) - 2 * large - sm : int(kLargeSlots) - large - (sm + 1) / 2;
}

s32 dbCustomEmblemIdOfSlot(u32 slot) {
    const u8* h = dbCustomEmblemPart(slot, 0);
    return h ? s32(rd32(h + 4)) : kCustomEmblemNoId;
}

// out needs room for 5184 bytes when the emblem is large, 2176 when it is small.
int dbCustomEmblemCopyOut(u8* out, u16 team, s32 newId) {
    const s32 id = s32(dbTeamEmblemId(team));
    const int kind = dbCustomEmblemKind(id);
    const u8* h = dbCustomEmblemHeader(id);
    if (!out || !kind || !h) return 0;
    std::memcpy(out, h, kind == 2 ? kCustomEmblemLargeBytes : kCustomEmblemSmallBytes);
    if (newId != kCustomEmblemNoId) wr32(out + 4, u32(newId));
    return 1;
}

// Relies on a current index, where a free id has the entry 93. Nothing is reserved, so asking
// twice without a store in between gives the same id.
s32 dbCustomEmblemFreeId(int small) {
    const u8* s = dbCustomEmblems();
    if (!s || dbCustomEmblemFree(small) <= 0) return kCustomEmblemNoId;
    const int large = dbCustomEmblemCount(0), sm = dbCustomEmblemCount(1);
    if (small) {
        if (large >= 30) return kCustomEmblemNoId;
        if (sm == 0) return kFirstSmall;
        for (s32 id = kFirstSmall; id <= kLastSmall; ++id)
            if (s[kIndex + u32(id - kFirstLarge)] == kCustomEmblemNoSlot) return id;
        return kCustomEmblemNoId;
    }
    if (int(kCapacity) - 2 * large - sm < 2 || sm >= 59) return kCustomEmblemNoId;   // two free halves for a block
    if (large == 0) return kFirstLarge;
    for (s32 id = kFirstLarge; id < kFirstSmall; ++id)
        if (s[kIndex + u32(id - kFirstLarge)] == kCustomEmblemNoSlot) return id;
    return kCustomEmblemNoId;
}

// Overwrites the entry the index names, or appends one at the end of its kind. The index is left
// alone, so a compaction or rebuild must follow; until then, storing a new id twice would append
// two entries.
int dbCustomEmblemStoreInStore(const u8* palette, const u8* pixels, s32 id, u8 editorByte) {
    u8* s = dbCustomEmblems();
    const int kind = dbCustomEmblemKind(id);
    if (!s || !palette || !pixels || id < kFirstLarge || id > kLastSmall) return 0;
    const bool large = kind == 2;
    u32 slot = s[kIndex + u32(id - kFirstLarge)];
    // An index entry that names no slot of the id's kind inside the counts is a new emblem.
    const bool valid = large ? slot < largeCount(s) : slot >= kLargeSlots && slot - kLargeSlots < smallCount(s) &&
                                                          slot < kLargeSlots + kSmallSlots;
    const bool fresh = !valid;
    if (fresh) {
        // Room in half blocks, signed so that counts too high for the store come out negative and
        // are refused. With 27 large and 5 small it is 1: enough for a small emblem, but 1 / 2 = 0
        // refuses a large one, since the small ones already reach down into block 27.
        const int room = int(kCapacity) - int(s[kCountSmall]) - 2 * int(s[kCountLarge]);
        if (large ? room / 2 <= 0 || s[kCountLarge] >= kLargeSlots : room <= 0 || s[kCountSmall] >= kSmallSlots) return 0;
        slot = large ? s[kCountLarge] : kLargeSlots + s[kCountSmall];
    }
    fill(blockAt(s, slot), palette, pixels, id, editorByte, large);
    if (fresh) s[large ? kCountLarge : kCountSmall]++;
    return 1;
}

int dbCustomEmblemStore(const u8* palette, const u8* pixels, s32 id, u8 editorByte) {
    int r = 0;
    if (id == 444 || id == 445) {
        u8* e = userEmblem(id == 444 ? 91 : 92);
        if (e && palette && pixels) {
            fill(e, palette, pixels, id, editorByte, true);
            r = 1;
        }
    } else {
        r = dbCustomEmblemStoreInStore(palette, pixels, id, editorByte);
    }
    // Runs after a refusal too, and for the user teams' emblems, which take no room in the store.
    dbCustomEmblemCompact();
    return r;
}

// Zeroing the entry clears its used mark; the compaction then closes the gap and drops the id from
// the index. Ids 444 and 445 are out of range here and give 0.
int dbCustomEmblemDelete(s32 id) {
    u8* s = dbCustomEmblems();
    int r = 0;
    if (s && id >= kFirstLarge && id <= kLastSmall) {
        const u32 slot = s[kIndex + u32(id - kFirstLarge)];
        if (dbCustomEmblemKind(id) == 2 && slot < largeCount(s)) {
            std::memset(blockAt(s, slot), 0, kCustomEmblemLargeBytes);
            r = 1;
        } else if (dbCustomEmblemKind(id) == 1 && slot >= kLargeSlots && slot < kLargeSlots + smallCount(s)) {
            std::memset(blockAt(s, slot), 0, kCustomEmblemSmallBytes);
            r = 1;
        }
    }
    dbCustomEmblemCompact();
    return r;
}

void dbCustomEmblemCompact() {
    u8* s = dbCustomEmblems();
    if (!s) return;
    // The large kind goes first because smallCount is limited by the large count and has to see
    // the new one.
    s[kCountLarge] = u8(compactRun(s, 0, largeCount(s), kCustomEmblemLargeBytes));
    s[kCountSmall] = u8(compactRun(s, kLargeSlots, smallCount(s), kCustomEmblemSmallBytes));
    dbCustomEmblemRebuildIndex();
}

void dbCustomEmblemRebuildIndex() {
    u8* s = dbCustomEmblems();
    if (!s) return;
    // Ids without an entry keep this mark. The used byte is not looked at below; a zeroed entry
    // drops out because its id 0 is outside both ranges.
    std::memset(s + kIndex, kCustomEmblemNoSlot, 90);
    for (u32 k = largeCount(s); k-- > 0;) {   // the first match wins
        const u32 id = rd32(blockAt(s, k) + 4);
        if (id >= u32(kFirstLarge) && id < u32(kFirstSmall)) s[kIndex + id - kFirstLarge] = u8(k);
    }
    for (u32 j = 0; j < smallCount(s); ++j) {   // the last match wins
        const u32 id = rd32(blockAt(s, kLargeSlots + j) + 4);
        if (id >= u32(kFirstSmall) && id <= u32(kLastSmall)) s[kIndex + id - kFirstLarge] = u8(kLargeSlots + j);
    }
}
