// Kit and part files and the drawing of a composed kit: the scrambled words,
// whole kits and layered parts with their index offsets and reduced sizes,
// the kit palette from the colour slots, and the marks.
#include "kit_rig.h"
#include "players/kit_file.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/packed_file.h"
#include "packed_writer.h"
#include "texture_writer.h"

#include <tuple>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace kitrig;

u32 get32(const std::vector<u8>& f, size_t at) {
    u32 v;
    std::memcpy(&v, &f[at], 4);
    return v;
}
void put32(std::vector<u8>& f, size_t at, u32 v) { std::memcpy(&f[at], &v, 4); }

// A stored packed file laid down from the format: header (method 0, sizes,
// key words 4-7), the payload, then words 8, 9, 11 and 13 scrambled.
std::vector<u8> handKitFile(const std::vector<u8>& payload, const u32 key[4]) {
    std::vector<u8> f(32 + payload.size(), 0);
    put32(f, 4, u32(payload.size()));
    put32(f, 8, u32(payload.size()));
    for (int i = 0; i < 4; ++i) put32(f, 16 + 4 * size_t(i), key[i]);
    std::memcpy(&f[32], payload.data(), payload.size());
    const u32 w4 = key[0], w5 = key[1], w6 = key[2], w7 = key[3];
    put32(f, 32, get32(f, 32) ^ ((w6 + w7) & kKitFileMasks[0]));
    put32(f, 36, get32(f, 36) ^ ((w7 - w5) & kKitFileMasks[1]));
    put32(f, 44, get32(f, 44) ^ ((w5 & kKitFileMasks[2]) + w4));
    put32(f, 52, get32(f, 52) ^ (w4 - (w6 & kKitFileMasks[3])));
    return f;
}

std::vector<u8> partFile(u8 v, bool reduced, u32 key = 7) {
    const kitw::Indexed full = filled(512, 256, v), q = filled(128, 64, v), e = filled(64, 32, v);
    return kitw::kitFile(full, reduced ? &q : nullptr, reduced ? &e : nullptr, key);
}

class KitCompose : public KitRig {
protected:
    // Completes the taken job for file id with the bytes.
    void deliver(FileId id, const std::vector<u8>& file) {
        for (const Job& j : gJobs)
            if (j.id == id) return complete(j, file);
        ADD_FAILURE() << "no job for file " << std::hex << id;
    }
};

TEST_F(KitCompose, ScrambledWordsComeBackAndTheFileStaysAsDelivered) {
    const kitw::Indexed full = filled(512, 256, 3);
    const std::vector<u8> payload = texw::textureSet({kitw::member(full, texw::kT8, true)});
    const u32 key[4] = {0x11111111u, 0x80000001u, 0xFFFFFFF0u, 0x00000013u};
    std::vector<u8> file = handKitFile(payload, key);
    ASSERT_NE(std::memcmp(&file[32], payload.data(), 24), 0);
    std::vector<u8> plain = file;
    ASSERT_TRUE(kitw::toggleScramble(plain));
    EXPECT_EQ(std::memcmp(&plain[32], payload.data(), payload.size()), 0);

    u8* placed = place(file);
    void* set = chrKitTexExpandPart(placed, u32(file.size()));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(std::memcmp(set, payload.data(), payload.size()), 0);
    EXPECT_EQ(std::memcmp(placed, file.data(), file.size()), 0);
    // a second expansion of the same delivery works as well
    void* again = chrKitTexExpandPart(placed, u32(file.size()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::memcmp(again, payload.data(), payload.size()), 0);
    // too short to hold the scrambled words, and a header past the file
    EXPECT_EQ(chrKitTexExpandPart(placed, 40), nullptr);
    EXPECT_EQ(std::memcmp(placed, file.data(), file.size()), 0);
}

TEST_F(KitCompose, LayeredPartsTakeTheirOffsetsAndRectangles) {
    u8* b = block(1);
    for (int k = 1; k <= 7; ++k) {
        const s32 one = 1;
        std::memcpy(b + KAB_PART_DESIGNS + 4 * (k - 1), &one, 4);
    }
    KitCompositionEntry* e = chrKitTexAcquire(wearer(2, b));
    ASSERT_NE(e, nullptr);
    const u32 s = e->slot;
    // small picture, two glyph sheets, then parts 0-7 in order
    ASSERT_EQ(gJobs.size(), 11u);
    const FileId parts[8] = {0x1057e, 0x105b5, 0x105b5, 0x105b5, 0x105b5, 0x10593, 0x10607, 0x10580};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(gJobs[3 + size_t(k)].id, parts[k]) << k;

    complete(gJobs[3], partFile(7, true));
    EXPECT_EQ(pixel(KIT_TEX_FULL + s, 0, 0), 7);       // part 0 is a raw copy
    EXPECT_EQ(pixel(KIT_TEX_QUARTER + s, 127, 63), 7);

    struct Probe {
        int k, x, y, expect;
    } probes[] = {{1, 0, 0, 85}, {1, 311, 188, 85}, {2, 0, 0, 64}, {3, 400, 100, 43}, {4, 0, 0, 22},
                  {5, 0, 143, 111}, {5, 309, 255, 111}, {6, 310, 189, 210}, {6, 309, 189, 111}};
    int drawn = 0;
    for (const Probe& p : probes) {
        while (drawn < p.k) complete(gJobs[3 + size_t(++drawn)], partFile(1, true));
        EXPECT_EQ(pixel(KIT_TEX_FULL + s, p.x, p.y), p.expect) << "part " << p.k << " at " << p.x << "," << p.y;
    }
    // part 7: the badges, index 2 + 251; its quarter rectangles (1, 4, 6, 4) and (41, 4, 6, 4)
    complete(gJobs[10], partFile(2, true));
    EXPECT_EQ(pixel(KIT_TEX_FULL + s, 5, 19), 253);
    EXPECT_EQ(pixel(KIT_TEX_FULL + s, 30, 35), 253);
    EXPECT_EQ(pixel(KIT_TEX_FULL + s, 31, 19), 22);
    EXPECT_EQ(pixel(KIT_TEX_FULL + s, 164, 19), 253);
    for (auto [x, y, v] : {std::tuple{1, 4, 253}, {6, 7, 253}, {7, 4, 22}, {0, 4, 22}, {1, 8, 22}, {41, 4, 253}, {46, 7, 253}, {47, 4, 22}})
        EXPECT_EQ(pixel(KIT_TEX_QUARTER + s, x, y), v) << x << "," << y;
    // the last part completed: marks and drawing copies followed, then ready
    EXPECT_EQ(pixel(KIT_TEX_QUARTER_DRAW + s, 1, 4), 253);
}

TEST_F(KitCompose, APartWithoutReducedMembersIsResampledWhole) {
    u8* b = block(1);
    const s32 one = 1;
    std::memcpy(b + KAB_PART_DESIGNS + 24, &one, 4);   // part 7
    KitCompositionEntry* e = chrKitTexAcquire(wearer(2, b));
    ASSERT_NE(e, nullptr);
    deliver(0x10580, partFile(2, false));
    // the whole resampled temporary lands, not only the badge rectangles
    EXPECT_EQ(pixel(KIT_TEX_QUARTER + e->slot, 100, 50), 253);
    EXPECT_EQ(pixel(KIT_TEX_EIGHTH + e->slot, 63, 31), 253);
}

TEST_F(KitCompose, WholeKitCarriesItsPaletteAndResamplesMissingSizes) {
    KitCompositionEntry* e = chrKitTexAcquire(wearer(2, block(0)));
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(gJobs.size(), 4u);   // small picture, numbers, names, the kit file
    EXPECT_EQ(gJobs[3].id, 0x21a3cu);
    kitw::Indexed full = filled(512, 256, 9);
    full.set(0, 0, 4);
    full.clut[9 * 4 + 1] = 200;
    complete(gJobs[3], kitw::kitFile(full, nullptr, nullptr, 99));
    const u32 s = e->slot;
    EXPECT_EQ(pixel(KIT_TEX_FULL + s, 0, 0), 4);
    EXPECT_EQ(pixel(KIT_TEX_QUARTER + s, 1, 1), 9);
    EXPECT_EQ(pixel(KIT_TEX_EIGHTH_DRAW + s, 1, 1), 9);
    EXPECT_EQ(clutEntry(KIT_TEX_EIGHTH + s, 9), clutEntry(KIT_TEX_EIGHTH_DRAW + s, 9));
    EXPECT_EQ((clutEntry(KIT_TEX_EIGHTH_DRAW + s, 9) >> 8) & 0xFF, 200u);
    EXPECT_EQ(e->state, 2);   // the kit file was the last job: its completing form
}

TEST_F(KitCompose, ColourSlotsRecolourTheirRangesAndSlotTenOwns228) {
    u8* b = block(1);
    auto colour = [b](int slot, u16 c) { b[KAB_COLOURS + 2 * slot] = u8(c), b[KAB_COLOURS + 2 * slot + 1] = u8(c >> 8); };
    colour(0, 0x001F);   // red
    colour(9, 0x03E0);   // green
    colour(10, 0x7C00);  // blue
    KitCompositionEntry* e = chrKitTexAcquire(wearer(2, b));
    ASSERT_NE(e, nullptr);
    const u32 pal = KIT_TEX_EIGHTH_DRAW + e->slot;
    auto rgb = [pal](int i) { return clutEntry(pal, i) & 0xFFFFFFu; };
    EXPECT_EQ(rgb(1), 0x0000F8u);   // 5 bits widened: 248, already the brightest
    EXPECT_EQ(rgb(21), 0x0000F8u);
    EXPECT_EQ(rgb(227), 0x00F800u);
    EXPECT_EQ(rgb(228), 0xF80000u);
    // 204-209 are the base palette's own; slots 15-22 colour nothing here
    EXPECT_EQ(rgb(205), 0xFFFFFFu);
    EXPECT_EQ(rgb(0), 0xFFFFFFu);
}

TEST_F(KitCompose, MarksFollowTheirPositionsAndFifteenDrawsNone) {
    u8* b = block(0, 1);
    b[KAB_MARK_A] = 15;
    b[KAB_MARK_B] = 0;
    b[KAB_PATCH] = 1;
    KitCompositionEntry* e = chrKitTexAcquire(wearer(2, b));
    ASSERT_NE(e, nullptr);
    complete(gJobs[3], partFile(0, true));
    const u32 s = e->slot;
    EXPECT_EQ(pixel(KIT_TEX_FULL + s, 498, 137), 233);   // B at layout 0 position 0
    EXPECT_EQ(pixel(KIT_TEX_FULL + s, 386, 137), 0);     // A = 15: none
    EXPECT_EQ(pixel(KIT_TEX_FULL + s, 5, 19), 86);       // patches: 2 + 84
    EXPECT_EQ(pixel(KIT_TEX_FULL + s, 164, 19), 86);
    EXPECT_EQ(pixel(KIT_TEX_QUARTER + s, 498 / 4, 137 / 4), 233);
    EXPECT_EQ(pixel(KIT_TEX_QUARTER + s, 1, 4), 86);
    // the mark palette: the kit palette and the sheet's first 24 entries above 232
    EXPECT_EQ(clutEntry(KIT_TEX_MARK_PAL + s, 232 + 5) & 0xFFu, 5u);
    EXPECT_EQ(clutEntry(KIT_TEX_MARK_PAL + s, 7), clutEntry(KIT_TEX_EIGHTH_DRAW + s, 7));
}

TEST_F(KitCompose, DamagedMembersAreNeverBlitted) {
    KitCompositionEntry* e = chrKitTexAcquire(wearer(2, block(0)));
    ASSERT_NE(e, nullptr);
    // a full picture of the wrong size, and a table entry pointing past the block
    const kitw::Indexed small = filled(256, 128, 5);
    complete(gJobs[3], kitw::kitFile(small, nullptr, nullptr, 3));
    EXPECT_EQ(pixel(KIT_TEX_FULL + e->slot, 0, 0), 0);
    std::vector<u8> set = texw::textureSet({kitw::member(filled(512, 256, 5), texw::kT8, true)});
    put32(set, 8, u32(set.size()) + 64);
    std::vector<u8> f = packw::packZlib(set);
    ASSERT_TRUE(kitw::toggleScramble(f));
    KitCompositionEntry fake = *e;
    chrKitTexComposeFile(&fake, place(f), u32(f.size()));
    EXPECT_EQ(pixel(KIT_TEX_FULL + e->slot, 0, 0), 0);
}

// In play the heaps hold no block the size of the inflater's state: a kit
// that arrives then still expands, through the work kept with the reserved
// expansion block.
TEST_F(KitCompose, AKitInPlayExpandsWithTheHeapsCutUp) {
    const std::vector<u8> file = partFile(6, true);
    u8* placed = place(file);
    ASSERT_EQ(chrKitTexReserveScratch(kKitScratchBytes), 1);
    std::vector<void*> fill;
    for (u32 n : {65536u, 4096u, 1024u})
        while (void* p = memAllocAny(n)) fill.push_back(p);
    ASSERT_EQ(memCallocAny(1, 4096), nullptr) << "the heaps still have room";
    void* set = chrKitTexExpandPart(placed, u32(file.size()));
    EXPECT_NE(set, nullptr);
    EXPECT_TRUE(set && chrKitSetRelocate(set, chrKitFileExpandedSize(placed)));
    chrKitTexFreeExpansion(set);
    for (void* p : fill) memFree(p);
    chrKitTexReleaseScratch();
}

// Without the reserved block the same heaps have no room for the expansion:
// that is told apart from a file that is bad, and the delivery is left as it came.
TEST_F(KitCompose, AnExpansionWithoutRoomIsToldFromADamagedFile) {
    const std::vector<u8> file = partFile(6, true);
    u8* placed = place(file);
    int noRoom = -1;
    EXPECT_EQ(chrKitTexExpandPart(placed, 40, 1, &noRoom), nullptr);
    EXPECT_EQ(noRoom, 0) << "a header past the file is damage";
    std::vector<void*> fill;
    for (u32 n : {65536u, 4096u, 1024u})
        while (void* p = memAllocAny(n)) fill.push_back(p);
    noRoom = -1;
    EXPECT_EQ(chrKitTexExpandPart(placed, u32(file.size()), 1, &noRoom), nullptr);
    EXPECT_EQ(noRoom, 1);
    EXPECT_EQ(std::memcmp(placed, file.data(), file.size()), 0);
    for (void* p : fill) memFree(p);
    void* set = chrKitTexExpandPart(placed, u32(file.size()), 1, &noRoom);
    EXPECT_NE(set, nullptr);
    EXPECT_EQ(noRoom, 0);
    chrKitTexFreeExpansion(set);
}

}  // namespace

// A match's layout change makes a heap anew under the reserved expansion
// block: a later reservation takes a fresh block, expansions leave the
// region's new owner alone, and the release frees nothing of that owner's.
TEST_F(KitCompose, TheExpansionBlockGoesWithItsHeap) {
    const std::vector<u8> file = partFile(6, true);
    u8* placed = place(file);
    {
        MemHeapScope on12(12);
        ASSERT_EQ(chrKitTexReserveScratch(kKitScratchBytes), 1);
    }
    marRecreateHeap(12);
    auto* owner = static_cast<u8*>(memAlloc(12, kKitScratchBytes));
    ASSERT_NE(owner, nullptr);
    std::memset(owner, 0x5a, kKitScratchBytes);
    ASSERT_EQ(chrKitTexReserveScratch(kKitScratchBytes), 1);
    void* set = chrKitTexExpandPart(placed, u32(file.size()));
    ASSERT_NE(set, nullptr);
    EXPECT_NE(set, owner);
    chrKitTexFreeExpansion(set);
    EXPECT_TRUE(std::all_of(owner, owner + kKitScratchBytes, [](u8 b) { return b == 0x5a; })) << "the new owner's block was written";
    chrKitTexReleaseScratch();
    EXPECT_EQ(memFree(owner), 0) << "the release freed the new owner's block";
}
