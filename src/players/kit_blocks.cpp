/*
 * Turns the match set-up into the kit appearance blocks that the kit cache compares and composes
 * from. aprBuildKitBlock picks colour records by the side's kit choice bits and takes one of three
 * routes: a plain kit, a kit put together from part designs, or a whole kit from the bank. The
 * blocks live in one static record and are rewritten in place. The other functions are separate
 * lookups: a kit's colour by kind, the fixed menu palette and the boot colour sets.
 */
#include "players/kit_blocks.h"

#include "console/memory.h"
#include "football/database.h"
#include "football/kits.h"
#include "football/match_conditions.h"
#include "football/settings_tracking.h"
#include "players/character_palettes.h"
#include "players/kit_cache.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {

struct KitBlocks {
    u8 bytes[2][2][kKitBlockBytes];   // side, role
};
KitBlocks* blocks() {
    static KitBlocks* k = mem::staticRecord<KitBlocks>();
    return k;
}

// Low byte first, the order in which kitBlock16 reads the value back.
void put16(u8* b, int at, u16 v) { b[at] = u8(v), b[at + 1] = u8(v >> 8); }
void put32(u8* b, int at, s32 v) { std::memcpy(b + at, &v, 4); }
u16 get16(const u8* r, int at) { return u16(r[at] | r[at + 1] << 8); }

constexpr u16 kBlack = 0x8000, kWhite = 0xFFFF;

// A side's plain kit: the set-up's plain colour with the fixed glyph styles.
void plainFill(u8* b) {
    // KAB_KIT_CHOICE must be set before this runs, since it picks the colour below. The bank index
    // the caller stored is replaced by 0.
    put16(b, 0, 256);
    for (int i = 2; i <= 11; ++i) b[i] = 14;
    b[4] = 22, b[5] = 15;
    // A negative reference keeps the kit cache on the numbered glyph files even where a style is
    // 0.
    put16(b, KAB_DESIGN_REF, u16(-1));
    b[15] = 0;
    b[KAB_NUMBER_STYLE] = 8;
    b[17] = 0;
    b[KAB_NAME_STYLE] = 1;
    b[KAB_SHIRT_NAME_STYLE] = 0;
    b[KAB_SHIRT_NAME_MODE] = 0;
    b[24] = 0;
    put16(b, KAB_BANK_INDEX, 0);
    b[KAB_KIND] = 2;
    b[33] = 1;
    b[KAB_MODEL_TYPE] = 0;
    const MatchSetup* m = mstSetup();
    const u8* rgb = m->plainKitColour[b[KAB_KIT_CHOICE] ? 1 : 0];
    // Each channel drops its low three bits and the top bit is set, so (255, 0, 0) gives 31 +
    // 0x8000 = 0x801F.
    put16(b, KAB_COLOURS, u16(rgb[0] >> 3 | (rgb[1] >> 3) << 5 | (rgb[2] >> 3) << 10 | 0x8000));
    put16(b, KAB_COLOURS + 2 * 17, kBlack);
    put16(b, KAB_COLOURS + 2 * 18, kWhite);
}

// What the parts and bank fills share from the shirt record R0.
void commonFill(u8* b, const u8* r0, const u8* r1) {
    b[2] = r0[75], b[3] = r0[76];
    std::memcpy(b + 4, r0 + 67, 8);
    b[12] = r0[80], b[13] = r0[81];
    // Byte 15 is the one value taken from r1, so it can differ from the shirt's kit when the
    // choice bits are mixed.
    b[15] = r1[59];
    b[17] = r0[58];
    b[KAB_SHIRT_NAME_STYLE] = r0[56];
    b[KAB_SHIRT_NAME_MODE] = r0[54];
    b[24] = r0[85];
    b[KAB_MODEL_TYPE] = r0[61];
    b[73] = r0[62], b[74] = r0[63];
    b[KAB_MARK_A] = r0[64], b[KAB_MARK_B] = r0[65];
    b[KAB_PATCH] = r0[66];
    b[KAB_MARK_LAYOUT] = r0[86];
}

void partsFill(u8* b, const u8* r0, const u8* r1, const u8* r2, u32 role, TeamId base) {
    commonFill(b, r0, r1);
    const u8 design = r0[46];
    put16(b, 0, design == 0 ? 1 : design == 1 ? 2 : 0);
    b[KAB_NUMBER_STYLE] = r0[57];
    b[KAB_NAME_STYLE] = r0[55];
    b[23] = design;
    b[25] = r0[78];
    b[26] = r1[79];
    b[KAB_KIND] = 1;
    b[33] = role == 0 ? 1 : 0;
    put32(b, KAB_BASE_DESIGN, design);
    for (int k = 0; k < 4; ++k) put32(b, KAB_PART_DESIGNS + 4 * k, r0[47 + k]);
    put32(b, KAB_PART_DESIGNS + 16, r1[51]);
    put32(b, KAB_PART_DESIGNS + 20, r2[52]);
    // A part design of 0 means no file to the kit cache; adding 1 makes a stored 0 count as the
    // first design.
    put32(b, KAB_PART_DESIGNS + 24, r0[53] + 1);
    // Entries 5 to 8, 21 and 22 come from r1, 9 to 11 from r2 and the rest from r0, which is how
    // one block can mix two kits.
    for (int i = 0; i < 23; ++i) {
        const u8* r = (i >= 5 && i <= 8) || i >= 21 ? r1 : (i >= 9 && i <= 11) ? r2 : r0;
        put16(b, KAB_COLOURS + 2 * i, get16(r, 2 * i));
    }
    // Has to follow commonFill, because it replaces the model type copied there.
    if (mmsGetSpecialFlagA() && base < 350) b[KAB_MODEL_TYPE] = 1;
}

void bankFill(u8* b, const u8* r0, const u8* r1, u32 role, TeamId base) {
    commonFill(b, r0, r1);
    b[0] = r0[82], b[1] = r0[83];
    b[KAB_NUMBER_STYLE] = 0;
    b[KAB_NAME_STYLE] = 0;
    b[23] = 0;
    b[KAB_KIND] = 0;
    b[33] = role == 0 ? 1 : 0;
    // A team owns 12 bank numbers, six per role and three per kit choice: team 2, outfield, second
    // choice gives 24 + 6 + 3 = 33.
    const u32 e = u32(base) * 12 + role * 6;
    put32(b, KAB_BASE_DESIGN, s32(e + 3 * b[KAB_KIT_CHOICE]));
    for (int k = 0; k < 6; ++k) put32(b, KAB_PART_DESIGNS + 4 * k, -1);
    put32(b, KAB_PART_DESIGNS + 24, 0);
    // Byte 10 of the record is colour entry 5; this route copies no other colour.
    put16(b, KAB_COLOURS + 2 * 5, get16(r1, 10));
    if (mmsGetSpecialFlagA()) {
        if (mmsIsMarkTeam(base)) b[KAB_MODEL_TYPE] = 2;
        else if (base < 350) b[KAB_MODEL_TYPE] = 1;
    }
}

// Design codes whose colour kinds 3 and 4 carry a colour, per design row; and those of kind 2.
bool inList(const u8* list, u8 code) {
    // Zero ends the list, so a design code of 0 is never found.
    for (; *list; ++list)
        if (*list == code) return true;
    return false;
}
constexpr u8 kRow0[] = {67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 100, 101, 103, 104, 105,
                        106, 108, 109, 110, 111, 113, 0};
constexpr u8 kRow1[] = {67, 68, 69, 70, 71, 72, 73, 74, 76, 77, 106, 108, 109, 111, 113, 0};
constexpr u8 kRow2[] = {75, 110, 112, 0};
constexpr u8 kKind2[] = {32, 34, 35, 36, 38, 39, 40, 41, 0};

// 14 groups of five shades, light to dark.
constexpr u32 kMenuPalette[70] = {
    0xF8F8F8, 0xA0A0A0, 0x606060, 0x303030, 0x080808, 0x90E8F8, 0x30C8E8, 0x0090B0, 0x005870, 0x003038,
    0x90D0F8, 0x30A8E8, 0x1070B0, 0x004070, 0x002038, 0x88A0E8, 0x6078E8, 0x004080, 0x181860, 0x001030,
    0xC090F8, 0x5000B0, 0x300070, 0x180038, 0x080010, 0xE888E8, 0xF068F0, 0x800090, 0x580068, 0x200020,
    0xF090B0, 0xF05090, 0xB82060, 0x780030, 0x500018, 0xF87060, 0xB03830, 0x801818, 0x500000, 0x300000,
    0xF89058, 0xE87010, 0xC04000, 0x682800, 0x301000, 0xF8C080, 0xE88010, 0xC06000, 0x801800, 0x482800,
    0xF8E880, 0xF8D010, 0xC0A000, 0x807000, 0x484000, 0xD0F880, 0xB0E860, 0x88C000, 0x608000, 0x304800,
    0xA8F880, 0x58E850, 0x38A000, 0x206000, 0x103000, 0x58F8C0, 0x08D890, 0x00A068, 0x006030, 0x003020,
};

constexpr u32 kBootSetBytes = 92;
const u8* bootSet(u32 set) {
    // In each 92-byte set, four variants of nine 16-bit colours fill bytes 0 to 71 and the option
    // bytes start at 72. Null stands for both an absent database block and a set above 8.
    u8* all = dbColourBlocks();
    return all && set <= 8 ? all + set * kBootSetBytes : nullptr;
}

}  // namespace

u8* aprKitBlock(u32 side, u32 role) { return side < 2 && role < 2 ? blocks()->bytes[side][role] : nullptr; }

void aprBuildTeamKitBlocks(u32 side) {
    aprBuildKitBlock(side, 0, 0);
    aprBuildKitBlock(side, 1, 1);
}

// block says where the result is stored and role which kit is built.
void aprBuildKitBlock(u32 side, u32 block, u32 role) {
    u8* b = aprKitBlock(side, block);
    // A null block also rules out a side above 1, so teamId[side] below stays in range.
    if (!b || role > 1) return;
    const MatchSetup* m = mstSetup();
    const TeamId team = TeamId(m->teamId[side]);
    const TeamId base = dbBaseTeamId(team);
    // Cleared first so that values of the previous kit do not survive in these ranges when a route
    // leaves them unwritten.
    std::memset(b + 80, 0, 46);
    std::memset(b + 32, 0, 40);
    b[126] = u8(cndIsCold());
    const u8 k = m->sideKitChoice[side];
    // The outfield choices are bits 0 to 2 and the goalkeeper's bits 3 to 5. With k = 10 (binary
    // 001010) the outfield gets 0, 1, 0 and the goalkeeper 1, 0, 0.
    const u32 s = role == 0 ? 3 : 0;
    b[KAB_KIT_CHOICE] = u8(k >> s & 1);
    b[KAB_KIT_CHOICE + 1] = u8(k >> (s + 1) & 1);
    b[KAB_KIT_CHOICE + 2] = u8(k >> (s + 2) & 1);
    b[14] = u8(side);
    b[33] = role == 0 ? 1 : 0;
    put16(b, KAB_BANK_INDEX, u16(u32(base) * 12 + role * 6));
    if (gwbGameMode() == 5 || sctMode10Flag() == 1) {
        plainFill(b);
        return;
    }
    // Records 0 and 1 are the first goalkeeper and outfield kits, 2 and 3 the second ones.
    const u8* r0 = tkitColourRecord(team, s32(role + 2 * b[KAB_KIT_CHOICE]));
    const u8* r1 = tkitColourRecord(team, s32(role + 2 * b[KAB_KIT_CHOICE + 1]));
    const u8* r2 = tkitColourRecord(team, s32(role + 2 * b[KAB_KIT_CHOICE + 2]));
    // a team without its records wears a plain kit rather than reading past the sets
    if (!r0 || !r1 || !r2) {
        plainFill(b);
        return;
    }
    // Bytes 80 and 81 both being 255 select the part designs; other values select the bank.
    if (s16(get16(r0, 80)) == -1) partsFill(b, r0, r1, r2, role, base);
    else bankFill(b, r0, r1, role, base);
}

int aprGetKitColour(u8* out, u16 team, int kit, int c, int d) {
    if (!out || kit < 0 || kit > 3) return 0;
    const u8* r = tkitColourRecord(team, kit);
    if (!r) return 0;
    int entry = c;
    // Without direct colours the kind is itself the entry, and kinds 2 to 4 must also have their
    // design code listed. With direct colours just kinds 0, 3 and 5 answer, 0 and 3 trading
    // places.
    if (!tkitUsesDirectColours(team)) {
        const u8* row = d == 2 ? kRow2 : d == 1 ? kRow1 : kRow0;
        if (c == 4 && !inList(row, r[50])) return 0;
        if (c == 3 && !inList(row, r[49])) return 0;
        if (c == 2 && !inList(kKind2, r[48])) return 0;
        // an entry past the 88-byte record reads nothing
        if (c < 0 || c > 43) return 0;
    } else if (c == 5) entry = 5;
    else if (c == 3) entry = 0;
    else if (c == 0) entry = 3;
    else return 0;
    const u16 v = get16(r, 2 * entry);
    // The low three bits stay 0, so a full channel of 31 comes out as 248.
    out[0] = u8((v & 31) << 3);
    out[1] = u8((v >> 5 & 31) << 3);
    out[2] = u8((v >> 10 & 31) << 3);
    out[3] = 255;
    return 1;
}

void aprGetPaletteColour(int index, u8* out) {
    if (!out || index < 0 || index >= 70) return;
    const u32 c = kMenuPalette[index];
    out[0] = u8(c >> 16), out[1] = u8(c >> 8), out[2] = u8(c), out[3] = 255;
}

void aprLoadBootVariant(u32 set, u32 v) {
    const u8* s = bootSet(set);
    if (!s || v > 3) return;
    // Variant 3 starts at byte 54 and its ninth colour ends at byte 71, just before the options.
    for (u32 c = 0; c < 9; ++c) *chrBootColour(int(set), int(v), int(c)) = get16(s, int(18 * v + 2 * c));
}

u8 aprLoadBootOption(u32 set, u32 k) {
    const u8* s = bootSet(set);
    // Without data the flag is still stored, as 0, so an earlier flag does not linger.
    const u8 v = s && k <= 8 ? s[72 + k] : 0;
    chrSetBootFlag(int(set), int(k), v);
    return v;
}

void aprLoadBootColours(u32 set) {
    // Needed here because aprLoadBootOption sets a flag even when the set has no data.
    if (set > 8) return;
    for (u32 v = 0; v < 4; ++v) aprLoadBootVariant(set, v);
    for (u32 k = 0; k < 8; ++k) aprLoadBootOption(set, k);
}

void aprLoadAllBootColours() {
    for (u32 s = 0; s < 9; ++s) aprLoadBootColours(s);
}

u8* tkitEditableSets() { return tkitInMemoryColourRecords(); }
