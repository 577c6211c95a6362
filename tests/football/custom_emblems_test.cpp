// The custom emblem store: slots, storing, refusals, deleting with compaction.
#include "db_rig.h"
#include "football/custom_emblems.h"

#include <vector>

namespace {

constexpr u32 kStoreAt = 923704;   // slot 17 in the image
constexpr u32 kBlocks = 104, kBlock = 5184, kHalf = 2176;

struct EmblemStore : dbrig::Rig {
    u8* store = nullptr;
    std::vector<u8> pal = std::vector<u8>(1024), px = std::vector<u8>(4096);
    void SetUp() override {
        Rig::SetUp();
        install();
        store = img + kStoreAt;
        std::memset(store + 6, 93, 90);   // an empty index
        ASSERT_EQ(dbCustomEmblems(), store);
    }
    // A used header written by hand, as a saved store holds it.
    void header(u8* at, u32 id) {
        at[0] = 1;
        at[4] = u8(id), at[5] = u8(id >> 8);
    }
    u8* block(u32 k) { return store + kBlocks + k * kBlock; }
};

TEST_F(EmblemStore, EmptyStoreAnswers) {
    EXPECT_EQ(dbCustomEmblemFreeId(0), 354);
    EXPECT_EQ(dbCustomEmblemFreeId(1), 384);
    EXPECT_EQ(dbCustomEmblemExists(444), 1);   // never painted
    EXPECT_EQ(dbCustomEmblemExists(354), 0);
    EXPECT_EQ(dbCustomEmblemIdOfSlot(0), 460);
    EXPECT_EQ(dbCustomEmblemPart(90, 0), nullptr);
    EXPECT_EQ(dbCustomEmblemPart(93, 0), nullptr);
    struct { s32 id; int kind; } kinds[] = {{353, 0}, {354, 2}, {383, 2}, {384, 1}, {443, 1}, {444, 2}, {445, 2}, {446, 0}};
    for (auto k : kinds) EXPECT_EQ(dbCustomEmblemKind(k.id), k.kind) << k.id;
}

// Small slots fill the blocks from the back, two to a block.
TEST_F(EmblemStore, SmallSlotsLieInTheLastBlocks) {
    for (int i = 0; i < 3; ++i) {
        px[0] = u8(0x10 + i);
        ASSERT_EQ(dbCustomEmblemStore(pal.data(), px.data(), 384 + i, 7), 1);
    }
    EXPECT_EQ(dbCustomEmblemCount(1), 3);
    EXPECT_EQ(dbCustomEmblemPart(30, 0), block(29));
    EXPECT_EQ(dbCustomEmblemPart(31, 0), block(29) + kHalf);
    EXPECT_EQ(dbCustomEmblemPart(32, 0), block(28));
    EXPECT_EQ(dbCustomEmblemPart(32, 2), block(28) + 64 + 64);
    EXPECT_EQ(block(28)[64 + 64], 0x12);
    EXPECT_EQ(block(28)[1], 7);   // the editor byte
    EXPECT_EQ(dbCustomEmblemIdOfSlot(31), 385);
    EXPECT_EQ(dbCustomEmblemPixels(386), block(28) + 128);
    EXPECT_EQ(dbCustomEmblemPart(33, 0), nullptr);   // past the count
    // Storing again under the same id overwrites in place.
    px[0] = 0x55;
    ASSERT_EQ(dbCustomEmblemStore(pal.data(), px.data(), 385, 0), 1);
    EXPECT_EQ(dbCustomEmblemCount(1), 3);
    EXPECT_EQ(block(29)[kHalf + 128], 0x55);
}

// 29 large and 2 small emblems leave no room for either kind.
TEST_F(EmblemStore, FullStoreRefusesBothKinds) {
    store[4] = 29, store[5] = 2;
    for (u32 k = 0; k < 29; ++k) header(block(k), 354 + k);
    header(block(29), 384);
    header(block(29) + kHalf, 385);
    dbCustomEmblemRebuildIndex();
    EXPECT_EQ(dbCustomEmblemFree(1), 0);
    EXPECT_EQ(dbCustomEmblemFreeId(1), 460);
    EXPECT_EQ(dbCustomEmblemFreeId(0), 460);
    const std::vector<u8> before(store, store + 155624);
    EXPECT_EQ(dbCustomEmblemStore(pal.data(), px.data(), 386, 0), 0);
    EXPECT_EQ(dbCustomEmblemStore(pal.data(), px.data(), 383, 0), 0);
    EXPECT_EQ(dbCustomEmblemStore(pal.data(), px.data(), 460, 0), 0);   // not custom
    EXPECT_TRUE(std::equal(before.begin(), before.end(), store));
    EXPECT_EQ(dbCustomEmblemStore(pal.data(), px.data(), 360, 0), 1);   // one already stored still takes a new picture
}

// Deleting the emblem of block 1 of four moves blocks 2 and 3 down.
TEST_F(EmblemStore, DeleteCompactsAndReindexes) {
    store[4] = 4;
    const u32 ids[4] = {370, 354, 377, 360};
    for (u32 k = 0; k < 4; ++k) {
        header(block(k), ids[k]);
        block(k)[64 + 1024] = u8(0xA0 + k);
    }
    dbCustomEmblemRebuildIndex();
    EXPECT_EQ(store[6 + 370 - 354], 0);
    ASSERT_EQ(dbCustomEmblemDelete(354), 1);
    EXPECT_EQ(store[4], 3);
    EXPECT_EQ(dbCustomEmblemExists(354), 0);
    EXPECT_EQ(store[6 + 377 - 354], 1);
    EXPECT_EQ(store[6 + 360 - 354], 2);
    EXPECT_EQ(dbCustomEmblemPixels(377)[0], 0xA2);
    EXPECT_EQ(dbCustomEmblemPixels(360)[0], 0xA3);
    EXPECT_EQ(block(3)[0], 0);   // the moved block is cleared
    EXPECT_EQ(dbCustomEmblemDelete(354), 0);   // gone already
    EXPECT_EQ(dbCustomEmblemDelete(444), 0);
    EXPECT_EQ(dbCustomEmblemFreeId(0), 354);
}

// The user teams' emblems live in their team blocks.
TEST_F(EmblemStore, UserTeamEmblems) {
    px[4095] = 9;
    ASSERT_EQ(dbCustomEmblemStore(pal.data(), px.data(), 445, 3), 1);
    const u8* b = dbSlot(DB_SLOT_USER_TEAM_B);
    EXPECT_EQ(dbCustomEmblemHeader(445), b + 3172);
    EXPECT_EQ(b[3172], 1);
    EXPECT_EQ(b[3172 + 64 + 1024 + 4095], 9);
    EXPECT_EQ(dbCustomEmblemIdOfSlot(92), 445);
    EXPECT_EQ(dbCustomEmblemCount(0), 0);   // not in the store
}

// A damaged store: an index entry past every slot, counts past the blocks.
TEST_F(EmblemStore, DamagedStoreStaysInsideItsBlocks) {
    store[6 + 2] = 200;   // 356
    EXPECT_EQ(dbCustomEmblemPixels(356), nullptr);
    ASSERT_EQ(dbCustomEmblemStore(pal.data(), px.data(), 356, 0), 1);   // taken as a new emblem
    EXPECT_EQ(dbCustomEmblemPixels(356), block(0) + 64 + 1024);
    store[4] = 250, store[5] = 250;
    EXPECT_EQ(dbCustomEmblemPart(0, 0), nullptr);
    dbCustomEmblemCompact();
    EXPECT_EQ(store[4], 1);   // only the used blocks inside the store count
    EXPECT_EQ(store[5], 0);
    EXPECT_EQ(dbCustomEmblemPixels(356), block(0) + 64 + 1024);
}

}  // namespace
