/*
 * Decodes packed ability bytes into player and pair values, and reads and writes the per-player
 * status entries and the small mode record held in block A. An ability block comes from the career
 * overlay or the player database, and the value methods take it apart through the flag and value
 * readers. The status and mode accessors look up their bytes again on each call, so without the
 * block reads give a default and writes are dropped. The clear works on the block's memory
 * directly and has to carry the career player flag across the fill.
 */
#include "competition/career_players.h"

#include "competition/career_record.h"
#include "competition/mode_blocks.h"
#include "competition/mode_settings.h"
#include "console/memory.h"
#include "football/players.h"
#include "net/online.h"
#include "overlays/career/career.h"
#include "runtime/overlay.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kModePlayerFirst = 6000, kModePlayerLast = 6824;
constexpr u32 kCareerOverlayFirst = 0x7000, kCareerOverlayLast = 0x701f;
constexpr u32 kBlockAFixedPlace = 0x5500;   // from the base of area 5
constexpr s32 kBlockAArea = 5;

// Ids 0x7000 to 0x701f go to the overlay only while mdaIsActive answers true; otherwise they are
// looked up in the database like other ids.
const u8* abilityBlock(u32 id) {
    if (id >= kCareerOverlayFirst && id <= kCareerOverlayLast && mdaIsActive())
        return static_cast<const u8*>(faoPlayerRecord(id));
    const PlayerAbilities* a = dbPlayerAbilities(id);
    return a ? a->bytes : nullptr;
}

u8* modeRecordAt(u32 off) {
    u8* r = mdaModeRecord();
    return r ? r + off : nullptr;
}

}  // namespace

// The flag is the top bit of a byte whose low seven bits mdaAbilityValue reads under the same
// index, so a change to one must keep the other.
u8 mdaAbilityFlagA(const u8* b, u32 i) {
    if (!b || i > 12 || i == 1) return 0;
    return b[2 + i] >> 7;
}

u8 mdaAbilityFlagB(const u8* b, u32 i) {
    if (!b || i > 22 || i == 10) return 0;
    if (i <= 9) return b[16 + i] >> 7;
    if (i == 11) return b[27] >> 7;
    if (i == 12) return b[15] >> 7;
    if (i == 13) return b[14] >> 7;
    if (i <= 21) return (b[30] >> (i - 14)) & 1;
    return b[32] >> 7;
}

u8 mdaAbilityValue(const u8* b, u32 i) {
    if (!b || i > 28) return 0;
    if (i <= 20) return b[2 + i] & 0x7f;
    if (i <= 24) return b[24 + (i - 21)];
    if (i == 25) return b[23];
    if (i == 26) return b[29] & 7;
    if (i == 27) return (b[29] >> 3) & 7;
    return (b[28] >> 3) & 7;
}

u16 mdaPlayerValueOf(const u8* b) {
    if (!b) return 1;
    static constexpr u32 kT[10] = {1, 2, 3, 5, 7, 12, 20, 30, 45, 70};
    u32 v = 0;
    // These flags set a floor and do not add up: 0, 2 or 3 gives 50, then 4, 5, 6 or 10 at least
    // 30, and 7, 8 or 9 at least 10. Flags 11 and 12 are not looked at.
    for (u32 i = 0; i <= 10; ++i) {
        if (!mdaAbilityFlagA(b, i)) continue;
        if (i == 0 || i == 2 || i == 3) v = 50;
        else if (i == 4 || i == 5 || i == 6 || i == 10) v = std::max<u32>(v, 30);
        else if (v < 50) v = std::max<u32>(v, 10);
    }
    for (u32 i = 0; i <= 28; ++i) {
        // The first 26 values are cut to tens, while the last three are three-bit fields used as
        // steps directly. A value of 85 takes step 8 and adds 45; a field of 7 adds 30.
        const u32 x = i < 26 ? mdaAbilityValue(b, i) / 10 : mdaAbilityValue(b, i);
        v += kT[std::min<u32>(x, 9)];   // values of 100 and more count as the top step
    }
    u32 n = 0;
    for (u32 i = 0; i <= 21; ++i) n += mdaAbilityFlagB(b, i);
    // The second flag set counts by its square: three flags add 36, six add 144.
    v += u16((2 * n) * (2 * n));
    return u16(std::clamp<u32>(v, 1, 5000));
}

u16 mdaPlayerValue(u32 id) { return mdaBlock() ? mdaPlayerValueOf(abilityBlock(id)) : 1; }

u8 mdaPlayerPairValue(u32 id1, u32 id2) {
    if (id1 == id2 || id1 == 0 || id2 == 0) return 0;
    const u8* a = abilityBlock(id1);
    const u8* b = abilityBlock(id2);
    if (!a || !b) return 0;
    // A base player with a status entry is rated by byte 15 of that entry, anyone else by byte 23
    // of the ability block.
    auto value = [](u32 id, const u8* block) {
        return id < kModeBasePlayers && mdaPlayerStatus(id) ? mdaPlayerStatusByte15(id) & 0x7f : block[23] & 0x7f;
    };
    u32 v = (value(id1, a) + value(id2, b)) / 2;
    // Values 80 and 85 average to 82, and equal nine-bit fields at byte 60 raise that to 86. The
    // cap of 99 takes effect from an average of 96.
    if ((rdU16(a + 60) & 0x1ff) == (rdU16(b + 60) & 0x1ff)) v = v * 105 / 100;
    return u8(std::min<u32>(v, 99));
}

// The second range multiplies by the full id, so its first entry, id 6000, lies 143636 bytes past
// the season record's offset. Ids 4990 to 5999 and those above 6824 have no entry.
u8* mdaPlayerStatus(u32 id) {
    if (id < kModeBasePlayers) return mdaAt(kModePlayerEntriesOffset + kModePlayerEntryBytes * id);
    if (id >= kModePlayerFirst && id <= kModePlayerLast)
        return mdaAt(kSeasonRecordOffset - 364 + kModePlayerEntryBytes * id);
    return nullptr;
}

u8 mdaPlayerStatusByte14(u32 id) {
    const u8* e = mdaPlayerStatus(id);
    // A stored 255 wraps to 0, the same answer as a missing entry.
    return e ? u8(e[14] + 1) : 0;
}
u16 mdaPlayerStatusBits4(u32 id) {
    const u8* e = mdaPlayerStatus(id);
    return e ? rdU16(e + 4) & 0x3ff : 0;
}
u16 mdaPlayerStatusBits2(u32 id) {
    const u8* e = mdaPlayerStatus(id);
    return e ? u16(rdU16(e + 2) >> 5) : 0;
}
u16 mdaPlayerStatusBits10(u32 id) {
    const u8* e = mdaPlayerStatus(id);
    return e ? u16((rdU32(e) >> 10) & 0x7ff) : 0;
}
u8 mdaPlayerStatusByte15(u32 id) {
    const u8* e = mdaPlayerStatus(id);
    return e ? e[15] : 0;
}
void mdaSetPlayerStatusByte15(u32 id, u8 v) {
    if (u8* e = mdaPlayerStatus(id)) e[15] = v;
}
u16 mdaPlayerStatusBits4Of(u32, u32 id) { return mdaPlayerStatusBits4(id); }
u16 mdaPlayerStatusBits2Of(u32, u32 id) { return mdaPlayerStatusBits2(id); }
u16 mdaPlayerStatusBits10Of(u32, u32 id) { return mdaPlayerStatusBits10(id); }

u8* mdaModeRecord() { return mdaAt(kModeRecordOffset); }
u8* mdaModeRecordAt8() { return modeRecordAt(8); }
u16 mdaModeWord() {
    const u8* r = mdaModeRecord();
    return r ? rdU16(r) : 0;
}
void mdaSetModeWord(u16 v) {
    if (u8* r = mdaModeRecord()) wrU16(r, v);
}
int mdaModeWordIs(u16 v) { return mdaModeRecord() && mdaModeWord() == v ? 1 : 0; }
u32 mdaModeValue() {
    const u8* r = mdaModeRecord();
    return r ? rdU32(r + 4) : 5;
}
void mdaSetModeValue(u32 v) {
    if (u8* r = mdaModeRecord()) wrU32(r + 4, v);
}
u8 mdaModeByte69() {
    const u8* r = mdaModeRecord();
    return r ? r[69] : 0;
}
void mdaSetModeByte69(u8 v) {
    if (u8* r = mdaModeRecord()) r[69] = v;
}
// Flag numbers wrap instead of being refused: 18 reads bit 2.
int mdaModeFlag16(u32 n) {
    const u8* r = mdaModeRecord();
    return r && (rdU16(r + 38) >> (n % 16)) & 1 ? 1 : 0;
}
void mdaSetModeFlag16(u32 n) {
    if (u8* r = mdaModeRecord()) wrU16(r + 38, u16(rdU16(r + 38) | 1u << (n % 16)));
}
int mdaModeFlagA(u32 n) {
    const u8* r = mdaModeRecord();
    return r && (r[42] >> (n % 8)) & 1 ? 1 : 0;
}
void mdaSetModeFlagA(u32 n) {
    if (u8* r = mdaModeRecord()) r[42] = u8(r[42] | 1u << (n % 8));
}
int mdaModeFlagB(u32 n) {
    const u8* r = mdaModeRecord();
    return r && (r[70] >> (n % 8)) & 1 ? 1 : 0;
}
void mdaSetModeFlagB(u32 n) {
    if (u8* r = mdaModeRecord()) r[70] = u8(r[70] | 1u << (n % 8));
}

void mdaModeMapSet(u16 key, u8 v) {
    u8* r = mdaModeRecord();
    if (!r) return;
    u8* free = nullptr;
    for (u32 n = 0; n < kModeMapEntries; ++n) {
        u8* e = r + 72 + 4 * n;
        if (rdU16(e) == key) {
            e[2] = v;
            return;
        }
        // Remember the first free entry but keep searching, since the key may stand further on and
        // would otherwise be stored twice.
        if (!free && rdU16(e) == 0xffff) free = e;
    }
    if (!free) return;   // a full map takes no new key
    wrU16(free, key);
    free[2] = v;
}

u8 mdaModeMapGet(u16 key) {
    const u8* r = mdaModeRecord();
    for (u32 n = 0; r && n < kModeMapEntries; ++n)
        if (rdU16(r + 72 + 4 * n) == key) return r[72 + 4 * n + 2];
    return 0;
}

void mdaClearModeData() {
    if (onlIsOnline()) return;
    // The flag lies inside the block, so it must be read before the fill.
    const u8 flag = mdaCareerPlayerFlag();
    const u32 at = ovlAreaFixedBase(kBlockAArea) + kBlockAFixedPlace;
    if (!mem::contains(at, kModeBlockASize)) return;
    u8* block = mem::ptr(at);
    std::memset(block, 0, kModeBlockASize);
    // These eight halfwords start right behind the map, 72 + 131 * 4 = 596, and rest at 0xffff
    // instead of zero.
    for (u32 n = 0; n < 8; ++n) wrU16(block + kModeRecordOffset + 596 + 2 * n, 0xffff);
    mdaSetCareerPlayerFlag(flag);
}

// Block A's own per-player query: answered only while its switch is set.
u8 mdaPlayerCondition(u32 id) { return mdaGetQuerySwitch() ? mdaPlayerStatusByte14(id) : 0; }
