/*
 * Builds two sample kits and a list of sample shirt names in one static record and hands them to
 * the characters. chrFillSampleKitBlocks first writes the whole record through fill, then stores
 * in each character it finds the addresses of its block and name. The blocks use the layout that
 * kit_cache.cpp reads: side 0 takes its kit bank route and side 1 its part file route.
 */
#include "players/kit_block_least.h"

#include "console/memory.h"
#include "players/character_record.h"
#include "players/kit_cache.h"

#include <cstring>
#include <initializer_list>

namespace {

// Characters hold plain addresses into this record, so it must outlive them and stay where it is.
struct SampleKits {
    u8 blocks[2][2][kKitBlockBytes];   // side, outfield
    char names[23][17];
};

SampleKits* kits() {
    static SampleKits* k = mem::staticRecord<SampleKits>();
    return k;
}

void put16(u8* b, int at, u16 v) { b[at] = u8(v), b[at + 1] = u8(v >> 8); }
void put32(u8* b, int at, s32 v) { std::memcpy(b + at, &v, 4); }

constexpr const char* kNames[23] = {"",      "KOVAC",  "BRANDT", "OKAFOR", "LINDQVIST", "MORENO", "DUARTE", "VIDAL",
                                    "HALE",  "ASANTE", "WEBER",  "NAKATA", "PETROV",    "SOUZA",  "AVERY",  "MILLS",
                                    "YATES", "COSTA",  "FAVRE",  "TANAKA", "WOJCIK",    "REYES",  "LOPEZ"};

// 5-5-5 colours.
constexpr u16 c555(int r, int g, int b) { return u16((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10); }

void fill() {
    SampleKits* k = kits();
    for (int outfield = 0; outfield < 2; ++outfield) {
        // side 0: club A, team group 1 of the kit bank, whole kits
        u8* a = k->blocks[0][outfield];
        std::memset(a, 0, kKitBlockBytes);
        // A group spans 12 bank numbers with the outfield kit six after the goalkeeper's, so 12
        // and 18 both fall in group 1.
        const u16 bank = u16(12 + (outfield ? 6 : 0));
        put16(a, KAB_BANK_INDEX, bank);
        a[KAB_KIND] = 0;
        put32(a, KAB_BASE_DESIGN, bank);
        // The -1 in parts 5 and 6 keeps the bank route from queuing further files over the whole
        // kit.
        for (int p = 1; p <= 7; ++p) put32(a, KAB_PART_DESIGNS + 4 * (p - 1), p == 5 || p == 6 ? -1 : 0);
        a[KAB_SHIRT_NAME_MODE] = 1;
        a[KAB_SHIRT_NAME_STYLE] = outfield ? 1 : 0;
        // side 1: club B, eight part files and the style banks' glyphs
        u8* b = k->blocks[1][outfield];
        std::memset(b, 0, kKitBlockBytes);
        put16(b, KAB_BANK_INDEX, u16(24 + (outfield ? 6 : 0)));
        b[KAB_KIND] = 1;
        b[KAB_NUMBER_STYLE] = 1;
        b[KAB_NAME_STYLE] = outfield ? 2 : 1;
        static constexpr s32 kDesigns[7] = {1, 2, 3, 4, 5, 5, 7};
        // A design of 0 means no file for that part, so the goalkeeper block loads just the base
        // and parts 5 to 7.
        for (int p = 1; p <= 7; ++p) put32(b, KAB_PART_DESIGNS + 4 * (p - 1), outfield || p >= 5 ? kDesigns[p - 1] : 0);
        b[KAB_SHIRT_NAME_MODE] = 1;
        const u16 shirt = outfield ? c555(30, 60, 170) : c555(230, 200, 30);
        const u16 colours[15] = {shirt,          c555(250, 250, 250), c555(20, 20, 40),    c555(250, 250, 250),
                                 c555(200, 30, 40), c555(250, 250, 250), c555(250, 250, 250), c555(250, 250, 250),
                                 c555(250, 250, 250), c555(30, 60, 170), c555(250, 250, 250), c555(250, 250, 250),
                                 c555(250, 220, 40), c555(250, 250, 250), c555(20, 20, 20)};
        for (int i = 0; i < 15; ++i) put16(b, KAB_COLOURS + 2 * i, colours[i]);
        put16(b, KAB_COLOURS + 2 * 16, c555(250, 250, 250));
        for (int i : {18, 20, 22}) put16(b, KAB_COLOURS + 2 * i, c555(250, 250, 250));
    }
    // The names are all shorter than 16, so strncpy's zero fill ends each one.
    for (int n = 0; n < 23; ++n) std::strncpy(k->names[n], kNames[n], 16);
}

}  // namespace

void chrFillSampleKitBlocks() {
    fill();
    SampleKits* k = kits();
    for (u32 actor = 1; actor < 23; ++actor) {
        CharacterRecord* c = chrByIndex(actor);
        if (!c) continue;
        // Actors 1 to 11 are side 0 and 12 to 22 side 1, each side starting with its goalkeeper.
        const u32 side = actor >= 12 ? 1 : 0;
        const bool keeper = actor == 1 || actor == 12;
        c->kitBlock = mem::addrOf(k->blocks[side][keeper ? 0 : 1]);
        c->shirtName = mem::addrOf(k->names[actor]);
    }
}
