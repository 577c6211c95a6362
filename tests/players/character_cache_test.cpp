// The character caches: kit models, bodies and skins, player models; their
// sharing, replacement and failures, and the rebuild after a lend of the
// volatile memory. The completions are driven directly with packed files.
#include "character_samples.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "packed_writer.h"
#include "players/body_cache.h"
#include "players/character_pools.h"
#include "players/character_record.h"
#include "players/kit_model_cache.h"
#include "players/model_data_cache.h"
#include "players/shared_data.h"
#include "program/hooks.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class CharacterCaches : public ::testing::Test {
protected:
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        sysInitMainArena();
        prgInstallHooks();
        marInit();
        txmInit();
        // requests queue and stay there: the tests complete them by hand
        fileInit(FILE_DEV_NONE);
        chrResetSharedData();
        gfxVolatileReset();
        gfxVolatileAcquire();
        gfxVramSetPool(mem::ptr<void>(mem::kEdramBase + 0x80000), 0x180000);
        chrAllocCacheBuffers();
        chrResetList();
    }
    void TearDown() override {
        fileShutdown();
        gfxVolatileReset();
        memShutdown();
        kernel::halt();
    }
    // A block in console memory holding the bytes.
    static u8* place(const std::vector<u8>& bytes) {
        u8* p = static_cast<u8*>(memAllocAny(u32(bytes.size())));
        std::memcpy(p, bytes.data(), bytes.size());
        return p;
    }
    static CharacterRecord* character(u32 index, u32 kind) {
        CharacterRecord* c = chrCreate(index);
        c->kind = kind;
        c->modelState = 1;
        return c;
    }
};

TEST_F(CharacterCaches, BodyFileInstallsItsModelAndSkin) {
    CharacterRecord* c = character(3, 0);
    chrBodyKind(c) = 2;
    c->appearance[16] = 1;
    BodyEntry* e = chrBodyGet(c);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->key, 0x1195cu);
    const auto packed = packw::packZlib(chrw::bodyFile(0x1195c));
    chrBodyFileDone(e, place(packed), u32(packed.size()), true);
    EXPECT_EQ(chrBodyFailed(e), 0);
    EXPECT_EQ(e->state, 2);
}

}  // namespace

namespace {

// A kit appearance block of a kit model id with design byte d3 (bytes 2-11 are the key) and d12 (byte 72).
u32 kitBlock(u16 id, u8 d3, u8 d12) {
    u8* b = static_cast<u8*>(memCallocAny(128, 1));
    b[0] = u8(id), b[1] = u8(id >> 8);
    b[3] = d3;
    b[72] = d12;
    return mem::addrOf(b);
}

u8* placed(const std::vector<u8>& bytes) {
    u8* p = static_cast<u8*>(memAllocAny(u32(bytes.size())));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

void readyKit(KitModelEntry* e) {
    const auto packed = packw::packZlib(chrw::kitModelFile(e->kitModelId));
    chrKitModelRawDone(e, placed(packed), u32(packed.size()));
}
void readyShared(int variant) {
    const auto packed = packw::packZlib(chrw::bodyPartsFile(variant));
    chrKitModelSharedDone(chrKitModelShared(), placed(packed), u32(packed.size()));
}

CharacterRecord* withKit(CharacterRecord* c, u16 id, u32 block) {
    c->kitModelId = id;
    c->kitBlock = block;
    return c;
}

TEST_F(CharacterCaches, KitsAreSharedByDesign) {
    // the list runs from the last made: the players first, the extra character last
    const u32 outfield = kitBlock(3, 1, 0), keeperBlock = kitBlock(3, 1, 5);
    CharacterRecord* extra = withKit(character(23, 1), 3, outfield);
    CharacterRecord* referee = withKit(character(0, 2), 3, 0);
    CharacterRecord* keeper = withKit(character(1, 0), 3, keeperBlock);
    for (u32 i = 2; i <= 12; ++i) withKit(character(i, 1), 3, outfield);
    chrKitModelAcquireAll();
    KitModelEntry* shared = chrKitModelRef(2);
    ASSERT_NE(shared, nullptr);
    // eleven outfield players, the referee (any design matches) and the extra character
    EXPECT_EQ(shared->users, 13);
    EXPECT_NE(chrKitModelRef(keeper->index), shared);
    EXPECT_EQ(chrKitModelRef(keeper->index)->users, 1);
    EXPECT_EQ(chrKitModelRef(referee->index), shared);
    EXPECT_EQ(chrKitModelRef(extra->index), shared);   // slots 0-4 before its own slot 5
    EXPECT_EQ(chrKitModelShared()->kitModelId, 1);     // the common body parts asked for
    EXPECT_EQ(chrKitModelShared()->state, 1);
    // a kit model id past the table is refused
    CharacterRecord* bad = withKit(character(13, 1), 267, 0);
    EXPECT_EQ(chrKitModelGet(bad), nullptr);
}

TEST_F(CharacterCaches, AFifthKitReplacesByTheCounterAndNeverAWornOne) {
    CharacterRecord* c[4];
    for (u32 i = 0; i < 4; ++i) {
        c[i] = withKit(character(1 + i, 1), u16(i), 0);
        KitModelEntry* e = chrKitModelGet(c[i]);
        ASSERT_EQ(e->slot, i);
        readyKit(e);
        ASSERT_EQ(e->state, 2);
    }
    // all four worn: no slot for a fifth
    for (CharacterRecord* x : c) chrKitModelAcquire(x);
    CharacterRecord* fifth = withKit(character(9, 1), 4, 0);
    EXPECT_EQ(chrKitModelGet(fifth), nullptr);
    EXPECT_EQ(chrKitModelEntry(0)->kitModelId, 0);
    // none worn: the counter picks; the freed slot becomes the counter
    for (CharacterRecord* x : c) chrKitModelRelease(x, 0);
    const u8 before = chrKitModelCounter();
    KitModelEntry* e = chrKitModelGet(fifth);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->slot, (before + 1) % 4);
    EXPECT_EQ(chrKitModelCounter(), e->slot);
    EXPECT_EQ(e->kitModelId, 4);
    EXPECT_EQ(e->state, 1);
}

TEST_F(CharacterCaches, KitPartsAndTheSharedBodyParts) {
    CharacterRecord* a = withKit(character(2, 1), 5, 0);
    KitModelEntry* e = chrKitModelGet(a);
    readyKit(e);
    readyShared(1);
    const KitModelEntry* s = chrKitModelShared();
    ASSERT_EQ(s->state, 2);
    EXPECT_EQ(e->parts[0].get(), e->parts[1].get());
    EXPECT_NE(e->parts[1].get(), nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e->parts[2 + i].get(), s->parts[i].get()) << i;
    // kit 256 takes the second variant and its own parts 4 and 5; the other variant's request goes
    CharacterRecord* b = withKit(character(3, 1), 256, 0);
    KitModelEntry* f = chrKitModelGet(b);
    EXPECT_EQ(s->kitModelId, 2);
    EXPECT_EQ(s->state, 1);
    readyKit(f);
    readyShared(2);
    EXPECT_EQ(f->parts[2].get(), s->parts[0].get());
    EXPECT_EQ(f->parts[3].get(), s->parts[1].get());
    EXPECT_NE(f->parts[4].get(), s->parts[2].get());
    EXPECT_EQ(f->parts[4].get(), f->parts[5].get());
    // the referee kit's six parts are its own detail versions, in slot 4
    CharacterRecord* r = withKit(character(0, 2), 257, 0);
    KitModelEntry* g = chrKitModelGet(r);
    EXPECT_EQ(g->slot, 4);
    readyKit(g);
    ASSERT_EQ(g->state, 2);
    for (int i = 1; i < 6; ++i) EXPECT_NE(g->parts[i].get(), g->parts[i - 1].get()) << i;
}

TEST_F(CharacterCaches, KitFilesOverTheirPoolsFail) {
    CharacterRecord* a = withKit(character(2, 1), 5, 0);
    KitModelEntry* e = chrKitModelGet(a);
    std::vector<u8> big(40000, 7);   // stored: 40,032 bytes over the 30,720 of a slot's copy
    const auto packed = packw::packStored(big);
    chrKitModelRawDone(e, placed(packed), u32(packed.size()));
    EXPECT_EQ(e->failed, 1);
    EXPECT_EQ(e->state, 1);
    KitModelEntry* again = chrKitModelGet(a);   // a missing or refused file is not asked again
    EXPECT_EQ(again, e);
    chrKitModelRawDone(e, nullptr, 0);
    EXPECT_EQ(e->failed, 1);
}

}  // namespace
