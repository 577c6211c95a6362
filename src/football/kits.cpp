/*
 * Turns a team id, part number and kit number into a raw pointer inside one of several kit tables,
 * and reads or edits the bytes found there. kitSet picks the table by id range and reports the set
 * size, part adds the offset, and tkitFindRecord joins the two with a fallback to a shared default
 * set. The named accessors mostly fix the part and the source. The fallback set, the in-memory
 * sets and the per-side special bytes share one console memory record reached through kits().
 * Pointers lead into live tables, so writing through them changes the data itself.
 */
#include "football/kits.h"

#include "console/memory.h"
#include "football/teams.h"

namespace {

struct KitState {
    u8 inMemorySets[2 * kClubKitSetSize];
    u8 inMemoryColours[2 * 4 * kKitColourRecordSize];
    u8 defaultSet[kNationalKitSetSize];
    u8 special[2];
    u8 specialFlag;
};
KitState* gKits = nullptr;

// Filled again whenever console memory was wiped under it.
KitState* kits() {
    if (!gKits) gKits = mem::staticRecord<KitState>();
    // The first colour doubles as the filled marker: if it no longer reads 0x7FFF, the three
    // colours are written again, so a changed first colour lasts only until the next call.
    if (rdU16(gKits->defaultSet) != 0x7FFF) {
        // The default set: kit 0 a white shirt over black shorts and socks.
        wrU16(gKits->defaultSet + 0, 0x7FFF);
        wrU16(gKits->defaultSet + 2, 0x0000);
        wrU16(gKits->defaultSet + 4, 0x0000);
    }
    return gKits;
}

bool in(u32 v, u32 lo, u32 hi) { return v >= lo && v <= hi; }

// A missing table must stay null here; adding the offset first would give a bad non-null pointer.
u8* at(u8* table, u32 index, u32 size) { return table ? table + index * size : nullptr; }

// The team's kit set for a source and its size (0 when the team has none).
u8* kitSet(TeamId t, u32 source, u32* size) {
    // The source matters only for ids 0-201; from 202 up both sources give the same set.
    const bool dflt = source == 1;
    *size = kClubKitSetSize;
    if (t <= 66) { *size = kNationalKitSetSize; return at(dflt ? dbLangKitSetsNationalDefault() : dbKitSetsNational(), t, *size); }
    if (in(t, 67, 201)) return at(dflt ? dbLangKitSetsClubDefault() : dbKitSetsClub(), t - 67, *size);
    if (in(t, 202, 241)) { *size = kNationalKitSetSize; return at(dbLangKitSets202(), t - 202, *size); }
    if (in(t, 242, 279)) return at(dbLangKitSets242(), t - 242, *size);
    if (in(t, 280, 310)) return at(dbLangKitSets280(), t - 280, *size);
    if (in(t, 311, 326)) { *size = kNationalKitSetSize; return at(dbLangKitSets311(), t - 311, *size); }
    if (t == 327 || t == 328) return kits()->inMemorySets + (t - 327) * kClubKitSetSize;
    if (in(t, 331, 349)) return at(dbLangKitSets331(), t - 331, *size);
    if (t == kUserTeamA || t == kUserTeamB) {
        // A user team's kit set lies directly behind its club record in the same data block.
        u8* b = dbUserTeamDataBlock(t);
        return b ? b + kClubRecordSize : nullptr;
    }
    *size = 0;
    return nullptr;
}

// A club set is four 88-byte colour records (0-351), two 4-byte entries (352-359), four 24-byte
// links (360-455) and four 48-byte extras from 456, which end at 648. Part 1 ignores n. The caller
// must have rejected a negative n.
u8* part(u8* set, u32 size, u32 p, s32 n) {
    switch (p) {
    case 0: return n < 4 ? set + n * kKitColourRecordSize : nullptr;
    case 1: return set + 352;
    case 2: return n < 2 ? set + 352 + 4 * n : nullptr;
    case 3: return n < 4 ? set + kKitDesignLinksAt + 24 * n : nullptr;
    case 4: return n < 4 && size == kClubKitSetSize ? set + 456 + 48 * n : nullptr;
    default: return nullptr;
    }
}

// Nine blocks of 92 bytes, so a runs from 0 to 8.
u8* blockAt(u8* blocks, u32 a) { return blocks && a <= 8 ? blocks + 92 * a : nullptr; }

}  // namespace

u8* tkitFindRecord(u32 p, TeamId team, s32 n, u32 source) {
    if (n < 0) return nullptr;
    // Ids 311-326 count as category 0 without asking dbTeamCategory, so they can use the default
    // set.
    const TeamCategory cat = in(team, 311, 326) ? 0 : dbTeamCategory(team);
    u32 size = 0;
    u8* set = kitSet(team, source, &size);
    if (cat == 3) {
        if (!set || size != kClubKitSetSize) {
            // Teams 329 and 330 own colour records but no whole set, so only part 0 works for
            // them. Team 330 with kit 2 gives record (1 * 4 + 2) = 6, at byte 528.
            if (p == 0 && (team == 329 || team == 330) && n < 4)
                return kits()->inMemoryColours + ((team - 329) * 4 + n) * kKitColourRecordSize;
            return nullptr;
        }
        return part(set, size, p, n);
    }
    // Outside category 3 a missing set is replaced by the shared default, and part 4 is refused
    // because only club sets have it.
    if (!set) set = kits()->defaultSet;
    return p == 4 ? nullptr : part(set, kNationalKitSetSize, p, n);
}

u8* tkitColourRecord(TeamId team, s32 kit) { return tkitFindRecord(0, team, kit, 0); }
u8* tkitColourRecordDefault(TeamId team, s32 kit) { return tkitFindRecord(0, team, kit, 1); }
u8* tkitPart2(TeamId team, s32 n) { return tkitFindRecord(2, team, n, 0); }
u8* tkitDesignLink(TeamId team, s32 kit) { return tkitFindRecord(3, team, kit, 0); }
u8* tkitClubExtra(TeamId team, s32 kit) { return tkitFindRecord(4, team, kit, 0); }

// Indices 0-79 are the common designs, 80-83 user team A and 84-87 user team B; index 86 is B's
// design 2. Index 88, the none value, falls through to null.
u8* tkitDesignRecordByIndex(u32 i) {
    if (i < 80) return at(dbKitDesigns(), i, kKitDesignSize);
    if (i < 88) {
        u8* b = dbUserTeamDataBlock(i < 84 ? kUserTeamA : kUserTeamB);
        return b ? b + 740 + (i % 4) * kKitDesignSize : nullptr;
    }
    return nullptr;
}

u8* tkitDesignRecord(TeamId team, s32 kit) {
    const u8* link = tkitDesignLink(team, kit);
    return link ? tkitDesignRecordByIndex(link[3]) : nullptr;
}

// Unpacks a 15-bit colour, five bits per channel with red lowest. Scaling by 8 turns 0x7FFF into
// 248, 248, 248, not 255. On bad input out is left untouched.
void tkitColourToRgba(TeamId team, s32 kit, u32 entry, u8* out) {
    const u8* r = tkitColourRecord(team, kit);
    if (!r || !out || entry >= 40) return;
    const u16 c = rdU16(r + 2 * entry);
    out[0] = u8((c & 31) * 8);
    out[1] = u8((c >> 5 & 31) * 8);
    out[2] = u8((c >> 10 & 31) * 8);
    out[3] = 255;
}

int tkitUsesDirectColours(TeamId team) {
    const u8* r = tkitColourRecord(team, 0);
    // A missing record also answers 1; only a set top bit in byte 80 gives 0.
    return !r || !(r[80] & 0x80) ? 1 : 0;
}

int tkitAnyKitFlag84(TeamId team) {
    for (s32 k = 0; k < 4; ++k)
        if (const u8* r = tkitColourRecord(team, k); r && r[84] == 1) return 1;
    return 0;
}

void tkitResetDesignLinks(TeamId team, u32 source) {
    for (s32 k = 0; k < 4; ++k)
        if (u8* l = tkitFindRecord(3, team, k, source)) l[3] = kKitDesignIndexNone;
}

void tkitResetPart2(TeamId team, u32 source) {
    if (u8* e = tkitFindRecord(2, team, 0, source)) {
        e[0] = 85;
        e[1] = 0;
        e[2] = 1;
        e[3] = 0;
    }
}

u32 tkitModelVariant(u32 kind, u32 flag) { return kind == 0 ? (flag ? 1 : 0) : (flag ? 3 : 2); }

// A block holds four 18-byte rows of nine 2-byte entries, then nine single bytes from 72. Row 3,
// column 8 sits at 54 + 16 = 70, just below them. Out of range, out keeps its old bytes.
void tkitColourBlockReadCurrent(u32 a, u32 b, u32 c, u8* out) {
    const u8* blk = blockAt(dbColourBlocks(), a);
    if (blk && b <= 8 && c <= 3 && out) {
        out[0] = blk[18 * c + 2 * b];
        out[1] = blk[18 * c + 2 * b + 1];
    }
}

void tkitColourBlockRead(u32 a, u32 b, u32 c, u8* out) {
    const u8* blk = blockAt(dbLangColourBlocksDefault(), a);
    if (blk && b <= 8 && c <= 3 && out) {
        out[0] = blk[18 * c + 2 * b];
        out[1] = blk[18 * c + 2 * b + 1];
    }
}

void tkitColourBlockWrite(u32 a, u32 b, u32 c, const u8* value) {
    u8* blk = blockAt(dbColourBlocks(), a);
    if (blk && b <= 8 && c <= 3 && value) {
        blk[18 * c + 2 * b] = value[0];
        blk[18 * c + 2 * b + 1] = value[1];
    }
}

// Returns 0 for a bad index too, so 0 does not prove that the byte exists.
u8 tkitColourBlockByte(u32 a, u32 b) {
    const u8* blk = blockAt(dbColourBlocks(), a);
    return blk && b <= 8 ? blk[72 + b] : 0;
}

u8 tkitColourBlockByteDefault(u32 a, u32 b) {
    const u8* blk = blockAt(dbLangColourBlocksDefault(), a);
    return blk && b <= 8 ? blk[72 + b] : 0;
}

void tkitSetColourBlockByte(u32 a, u32 b, u8 value) {
    if (u8* blk = blockAt(dbColourBlocks(), a); blk && b <= 8) blk[72 + b] = value;
}

u8* tkitClubKitSet(TeamId team) {
    u32 size;
    u8* s = kitSet(team, 0, &size);
    // kitSet sets the size on each path, 0 for a team without a set, so this test also covers that
    // case.
    return size == kClubKitSetSize ? s : nullptr;
}

u8* tkitClubKitSetDefault(TeamId team) {
    u32 size;
    u8* s = kitSet(team, 1, &size);
    return size == kClubKitSetSize ? s : nullptr;
}

u8* tkitNationalKitSet(TeamId team) {
    u32 size;
    u8* s = kitSet(team, 0, &size);
    // A club-size set is swapped for the default too, so the result has the national layout.
    return s && size == kNationalKitSetSize ? s : kits()->defaultSet;
}

u8* tkitNationalKitSetDefault(TeamId team) {
    u32 size;
    u8* s = kitSet(team, 1, &size);
    return s && size == kNationalKitSetSize ? s : kits()->defaultSet;
}

u8 tkitSpecialKit(u32 side) { return side < 2 ? kits()->special[side] : 0; }

void tkitSetSpecialKit(u32 side, u8 value) {
    KitState* k = kits();
    if (side >= 2) return;
    k->special[side] = value;
    // Worked out from both sides, so clearing one side keeps the flag while the other still holds
    // 1. Other nonzero values do not raise it.
    k->specialFlag = k->special[0] == 1 || k->special[1] == 1 ? 1 : 0;
}

u8 tkitSpecialKitFlag() { return kits()->specialFlag; }

u8* tkitInMemoryKitSets() { return kits()->inMemorySets; }
u8* tkitInMemoryColourRecords() { return kits()->inMemoryColours; }
