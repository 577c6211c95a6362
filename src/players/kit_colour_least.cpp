/*
 * Reads one little-endian 5-5-5 colour from a team's kit record and widens it to 8-bit RGBA. For
 * most teams, slots 2 to 4 answer only when the record's design code for that slot is in a
 * zero-ended list, while direct-colour teams answer slots 0, 3 and 5 alone, with entries 0 and 3
 * exchanged.
 */
#include "players/kit_colour.h"

#include "football/kits.h"

namespace {
bool inList(const u8* list, u8 code) {
    for (; *list; ++list)
        if (*list == code) return true;
    return false;
}
// The design codes whose slots 3 and 4 carry a colour, per design list.
constexpr u8 kList0[] = {67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 100, 101, 103, 104, 105,
                         106, 108, 109, 110, 111, 113, 0};
constexpr u8 kList1[] = {67, 68, 69, 70, 71, 72, 73, 74, 76, 77, 106, 108, 109, 111, 113, 0};
constexpr u8 kList2[] = {75, 110, 112, 0};
constexpr u8 kSlot2List[] = {32, 34, 35, 36, 38, 39, 40, 41, 0};
}  // namespace

int aprGetKitColour(u8* out, u16 team, int kit, int slot, int designList) {
    if (!out || kit < 0 || kit > 3 || slot < 0 || slot > 5) return 0;
    const u8* r = tkitColourRecord(team, kit);
    if (!r) return 0;
    int entry = slot;
    if (!tkitUsesDirectColours(team)) {
        const u8* list = designList == 2 ? kList2 : designList == 1 ? kList1 : kList0;
        if (slot == 4 && !inList(list, r[50])) return 0;
        if (slot == 3 && !inList(list, r[49])) return 0;
        if (slot == 2 && !inList(kSlot2List, r[48])) return 0;
    } else if (slot == 3) entry = 0;
    else if (slot == 0) entry = 3;
    else if (slot != 5) return 0;
    // The low five bits are red, so bytes 0x1F, 0x7C give 0x7C1F and the result (248, 0, 248,
    // 255); a full channel reaches 248, not 255.
    const u16 c = u16(r[2 * entry] | r[2 * entry + 1] << 8);
    out[0] = u8((c & 31) << 3);
    out[1] = u8((c >> 5 & 31) << 3);
    out[2] = u8((c >> 10 & 31) << 3);
    out[3] = 255;
    return 1;
}
