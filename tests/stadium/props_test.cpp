// Object tables, temporary blocks and props on fixtures laid out from the
// table format: {s32 count, u32 table offset}, then the offsets.
#include "stadium_rig.h"

#include "gfx3d/texture_manager.h"
#include "matchview/follow_camera.h"
#include "matchview/motion.h"
#include "packed_writer.h"
#include "runtime/memory_areas.h"
#include "stadium/object_tables.h"
#include "stadium/props.h"
#include "texture_writer.h"

namespace {

void put32(std::vector<u8>& b, u32 at, u32 v) {
    if (b.size() < at + 4) b.resize(at + 4, 0);
    std::memcpy(b.data() + at, &v, 4);
}

// A table of `n` entries at 8, each pointing at 16 bytes of its own after the table.
std::vector<u8> tableBytes(u32 n) {
    std::vector<u8> b;
    put32(b, 0, n);
    put32(b, 4, 8);
    for (u32 i = 0; i < n; ++i) put32(b, 8 + 4 * i, 8 + 4 * n + 16 * i), put32(b, 8 + 4 * n + 16 * i, 0xA0 + i);
    b.resize(8 + 20 * n, 0);
    return b;
}

struct Props : strig::Rig {
    void TearDown() override {
        stsPropsRemoveAll();
        stsTablesResetForMatch();
        marSetArea(11, 0, 0);
        Rig::TearDown();
    }
    u8* copy(const std::vector<u8>& b) {
        auto* p = static_cast<u8*>(memAllocAligned(1, 64, u32(b.size())));
        std::memcpy(p, b.data(), b.size());
        return p;
    }
};

TEST_F(Props, TemporaryBlocksStackDownAndSpillToTheHeaps) {
    auto* area = static_cast<u8*>(memAllocAligned(1, 64, 0x10000));
    const u32 base = mem::addrOf(area);
    marSetArea(11, base, 0x10000);
    u8* a = static_cast<u8*>(stsTempAlloc(0x1000));
    u8* b = static_cast<u8*>(stsTempAlloc(0x2000));
    u8* c = static_cast<u8*>(stsTempAlloc(0x800));
    EXPECT_EQ(mem::addrOf(a), base + 0x10000 - 0x1000);
    EXPECT_EQ(b + 0x2000, a);
    EXPECT_EQ(c + 0x800, b);
    EXPECT_EQ(stsTempBlocksInUse(), 3);
    u8* d = static_cast<u8*>(stsTempAlloc(0x100));   // a fourth: the heaps
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d < area || d >= area + 0x10000);
    stsTempFree(d);
    stsTempFree(b);
    // A block larger than what is left goes to the heaps too.
    u8* big = static_cast<u8*>(stsTempAlloc(0x20000));
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big < area || big >= area + 0x10000);
    stsTempFree(big);
    EXPECT_EQ(stsTempBlocksInUse(), 2);
}

TEST_F(Props, TablesParseWithinTheirBlocksAndSwapWholeSlots) {
    std::vector<u8> good = tableBytes(3);
    u8* g = copy(good);
    ASSERT_EQ(stsTableParseBlock(2, g, u32(good.size())), 1);
    EXPECT_EQ(rdU32(mem::ptr<u8>(stsTable(2)->entries[1])), 0xA1u);
    EXPECT_EQ(stsTableIsLoaded(2), 1);
    // A count that runs past the block is refused and the slot stays empty.
    std::vector<u8> bad = tableBytes(3);
    put32(bad, 0, 400);
    u8* p = copy(bad);
    EXPECT_EQ(stsTableParseBlock(3, p, u32(bad.size())), 0);
    EXPECT_EQ(stsTableIsLoaded(3), 0);
    memFree(p);
    // A swap carries the whole slot, its texture entries too.
    stsTable(0)->entries[139] = 77;
    stsTableSwap(0, 2);
    EXPECT_EQ(stsTable(2)->entries[139], 77u);
    EXPECT_EQ(stsTableIsLoaded(0), 1);
    EXPECT_EQ(rdU32(mem::ptr<u8>(stsTable(0)->entries[2])), 0xA2u);
    // A swap into slot 5 hands the new entries to the camera's library 1.
    stsTableSwap(5, 0);
    EXPECT_EQ(mcmAnimLibEntry(1, 0), mem::ptr<const u8>(stsTable(5)->entries[0]));
    stsTableFree(5);
    EXPECT_EQ(stsTableIsLoaded(5), 0);
}

TEST_F(Props, TexturesOfTheFirstSlotsRegisterAndGoWithTheSlot) {
    // Member 0: a model table; member 1: a texture set; each 32 bytes after its member start.
    const std::vector<u8> models = tableBytes(1);
    texw::Picture pic;
    pic.w = pic.h = 16;
    pic.rgba.assign(16 * 16 * 4, 200);
    texw::Record rec;
    texw::fromPicture(pic, texw::kT8, 0xD2F0, 0, &rec);
    const std::vector<u8> set = texw::textureSet({texw::recordBytes(rec)});
    std::vector<u8> m0(32, 0), m1(32, 0);
    m0.insert(m0.end(), models.begin(), models.end());
    m1.insert(m1.end(), set.begin(), set.end());
    packw::RelocBlockWriter w(2);
    w.add(0, m0.data(), m0.size(), 64);
    w.add(1, m1.data(), m1.size(), 64);
    const std::vector<u8> file = w.finish();
    u8* b = copy(file);
    ASSERT_EQ(stsTableParseTexBlock(0, b, u32(file.size())), 1);
    EXPECT_EQ(stsTable(0)->entries[60], 0xD2F0u);
    EXPECT_NE(txmFind(0xD2F0), nullptr);
    stsTableFree(0);
    EXPECT_EQ(txmFind(0xD2F0), nullptr);
    EXPECT_EQ(stsTable(0)->entries[60], 0u);
}

TEST_F(Props, RefusedEntriesAndKinds) {
    EXPECT_EQ(stsInstFromTable(40, 1, 1), nullptr);
    EXPECT_EQ(stsInstFromTable(0, 1, 0), nullptr);
    EXPECT_EQ(stsInstFromTable(0, 1, 1), nullptr);   // an empty entry
    EXPECT_EQ(stsPropCreate(stsProp(0), 0, 11, 0, nullptr), 0);
    EXPECT_EQ(stsPropCreate(stsProp(0), 0, 8, 0, nullptr), 1);
    EXPECT_EQ(stsProp(0)->instance, nullptr);
    EXPECT_EQ(stsProp(28), nullptr);
}

TEST_F(Props, TheMotionStepCountsItsLoops) {
    // A prop needs an instance; one from a sample model in slot 0.
    const std::vector<u8> model = scnw::sampleTrophyModel();
    std::vector<u8> table;
    put32(table, 0, 1);
    put32(table, 4, 8);
    put32(table, 8, 64);
    table.resize(64, 0);
    table.insert(table.end(), model.begin(), model.end());
    u8* b = copy(table);
    ASSERT_EQ(stsTableParseBlock(0, b, u32(table.size())), 1);
    PropRecord* p = stsProp(3);
    ASSERT_EQ(stsPropCreate(p, 0, 2, 0, nullptr), 1);
    ASSERT_NE(p->instance, nullptr);
    stsChanStart(&p->chan, 10, 1);
    int results[3] = {};
    for (int loop = 0; loop < 3; ++loop) {
        for (int f = 0; f < 10; ++f) stsChanAdvance(&p->chan, 0);
        results[loop] = stsPropMotionStep(p, 2, 0, 3);
        if (!results[loop]) {
            EXPECT_EQ(p->chan.time, 2.0f);   // back to frame a
        }
    }
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(results[2], 1);
    EXPECT_EQ(p->loops, 0);
    // a count of 0 never ends the loop
    for (int loop = 0; loop < 4; ++loop) {
        for (int f = 0; f < 10; ++f) stsChanAdvance(&p->chan, 0);
        EXPECT_EQ(stsPropMotionStep(p, 2, 0, 0), 0) << loop;
        EXPECT_EQ(p->chan.time, 2.0f);
    }
    // a channel at time 0 is at its end: a loop counts and the time jumps to a
    stsChanStart(&p->chan, 10, 1);
    p->loops = 0;
    EXPECT_EQ(stsPropMotionStep(p, 4, 0, 3), 0);
    EXPECT_EQ(p->loops, 1);
    EXPECT_EQ(p->chan.time, 4.0f);
}

TEST(PropChannels, AnAdvanceClearsThePerFrameFlagsKeepingTheKeptOneWhenAsked) {
    struct {
        u8 playing, before;
        int keep;
        u8 after;
        f32 time;
    } cases[] = {
        {1, 0xff, 0, 0x00, 3}, {1, 0xff, 1, 0x40, 3}, {1, 0x3f, 1, 0x00, 3}, {1, 0x40, 0, 0x00, 3},
        {0, 0xff, 0, 0xff, 2},   // a stopped channel neither moves nor clears
    };
    for (const auto& c : cases) {
        PropChannel ch{2, 1, 1, 10, c.playing, c.before};
        stsChanAdvance(&ch, 0, c.keep);
        EXPECT_EQ(ch.frameFlags, c.after) << int(c.before) << " keep " << c.keep;
        EXPECT_EQ(ch.time, c.time);
    }
}

}  // namespace
