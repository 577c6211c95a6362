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
