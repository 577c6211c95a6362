// Motion files installed into the motion bank: fixtures laid out byte by byte
// (entry table, the 32 bytes before block A, A's motion table, table B, the
// motions and their animation blocks), the default motion for null entries,
// length rounding, bank bounds, the read-ahead and its promotion.
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/animation.h"
#include "matchview/motion.h"
#include "motion_writer.h"
#include "packed_writer.h"
#include "players/character_rebuild.h"
#include "players/character_resource.h"
#include "players/shared_data.h"
#include "program/hooks.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/system.h"
#include "gfx3d/volatile_memory.h"
#include "gfx3d/skeleton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

void put32(std::vector<u8>& b, u32 at, u32 v) {
    if (b.size() < at + 4) b.resize(at + 4, 0);
    std::memcpy(&b[at], &v, 4);
}
void putF(std::vector<u8>& b, u32 at, f32 f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    put32(b, at, v);
}

// A two-entry motion file of three motions, by the format's table:
//   0 count 2, 4 table offset 8, 8 entry 0 = 16, 12 entry 1 (table B) = 96
//   16..47 the 32 bytes before A; A at 48: count 3, table offset 8, offsets 64, 0, 128 from A
//   96 table B: 3 offsets from B; 112 motion 0 (header, anim at +32 with length at +8)
//   176 motion 2 likewise
std::vector<u8> fixture(f32 len0, f32 len2) {
    std::vector<u8> b(256, 0);
    put32(b, 0, 2);
    put32(b, 4, 8);
    put32(b, 8, 16);
    put32(b, 12, 96);
    put32(b, 48, 3);
    put32(b, 52, 8);
    put32(b, 56, 64);   // motion 0 at 112
    put32(b, 60, 0);    // motion 1 null
    put32(b, 64, 128);  // motion 2 at 176
    put32(b, 96, 16);   // table B: motion 0's word at 112
    put32(b, 100, 48);
    put32(b, 104, 80);
    b[112] = 0x01 | (14 << 1);  // loops, contact 14
    b[112 + 13] = 12 << 1;      // class 12
    b[112 + 24] = 32;
    putF(b, 112 + 32 + 8, len0);
    b[176] = 19 << 1;
    b[176 + 24] = 32;
    putF(b, 176 + 32 + 8, len2);
    return b;
}

class MotionSlots : public ::testing::Test {
protected:
    MotionHeader* fallback = nullptr;

    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        sysInitMainArena();
        prgInstallHooks();
        marInit();
        motBankClear();
        chrResetResourceSlots();
        chrResetSharedData();
        anmSetTimeBase(1.0f);
    }
    void TearDown() override {
        anmResetTimeBase();
        memShutdown();
        kernel::halt();
    }
    // A block in console memory holding the bytes.
    static u8* place(const std::vector<u8>& bytes) {
        u8* p = static_cast<u8*>(memAllocAny(u32(bytes.size())));
        std::memcpy(p, bytes.data(), bytes.size());
        return p;
    }
};

TEST_F(MotionSlots, InstallFillsHeadersLengthsAndWords) {
    struct {
        f32 len0, len2;
        s32 frames0, frames2;
    } cases[] = {{59.5f, 59.49f, 60, 59}, {0.0f, 1.5f, 0, 2}, {30.0f, 29.5f, 30, 30}};
    for (auto c : cases) {
        motBankClear();
        u8* f = place(fixture(c.len0, c.len2));
        ASSERT_EQ(chrInstallMotions(100, f, 256), 1);
        EXPECT_EQ(motGetHeader(100), reinterpret_cast<const MotionHeader*>(f + 112));
        EXPECT_EQ(motLength(100), c.frames0);
        EXPECT_EQ(motLength(102), c.frames2);
        EXPECT_EQ(motClass(100), 12);
        EXPECT_EQ(motContactCode(100), 14);
        EXPECT_EQ(motContactCode(102), 19);
        EXPECT_EQ(motGetMotionWord(100), mem::addrOf(f + 112));
        EXPECT_EQ(motGetMotionWord(102), mem::addrOf(f + 176));
        // no default motion is installed yet: the null entry stays empty
        EXPECT_EQ(motGetHeader(101), nullptr);
        EXPECT_EQ(motLength(101), 0);
    }
}

TEST_F(MotionSlots, NullEntriesTakeTheDefaultMotionWithItsLength) {
    // list A's file: a block whose entry 0 is the default motion (24 frames)
    const auto def = motw::motionOf(0, 24, 19, 0, true, 0);
    std::vector<u8> motion(32, 0);
    motion[0] = def.flags;
    motion[24] = 32;
    motion.insert(motion.end(), def.anim.begin(), def.anim.end());
    packw::RelocBlockWriter w(1);
    w.add(0, motion.data(), motion.size());
    anmSetTimeBase(60.0f);
    gfxVolatileAcquire();
    const auto packed = packw::packZlib(w.finish());
    SharedFileEntry* e = const_cast<SharedFileEntry*>(chrSharedListA());
    chrSharedRawDone(e, place(packed), u32(packed.size()));
    ASSERT_NE(chrDefaultAnimation(0), nullptr);
    EXPECT_EQ(chrSharedDataFailed(), 0);

    ASSERT_EQ(chrInstallMotions(0, place(fixture(1.0f, 1.0f)), 256), 1);
    EXPECT_EQ(motGetHeader(1), chrDefaultAnimation(0));
    EXPECT_EQ(motLength(1), 24);
    EXPECT_EQ(motContactCode(1), 19);
    EXPECT_EQ(motClass(1), 0);
}

TEST_F(MotionSlots, BadFilesAreRefusedAndLeaveTheBank) {
    struct Case {
        const char* what;
        u32 first;
        void (*spoil)(std::vector<u8>&);
        u32 size;
    } cases[] = {
        {"past the bank", 1553, [](std::vector<u8>&) {}, 256},
        {"three entries", 0, [](std::vector<u8>& b) { put32(b, 0, 3); }, 256},
        {"entry 0 outside", 0, [](std::vector<u8>& b) { put32(b, 8, 4000); }, 256},
        {"motion count past the block", 0, [](std::vector<u8>& b) { put32(b, 48, 2000); }, 256},
        {"table B past the block", 0, [](std::vector<u8>& b) { put32(b, 12, 250); }, 256},
        {"short block", 0, [](std::vector<u8>&) {}, 12},
    };
    for (const Case& c : cases) {
        motBankClear();
        auto bytes = fixture(10.0f, 10.0f);
        c.spoil(bytes);
        EXPECT_EQ(chrInstallMotions(c.first, place(bytes), c.size), 0) << c.what;
        for (u32 m = 0; m < kMotionCount; ++m) ASSERT_EQ(motGetHeader(m), nullptr) << c.what;
    }
    // a motion whose animation block lies outside the file is a null entry
    auto bytes = fixture(10.0f, 10.0f);
    bytes[112 + 24] = 0xF0;
    bytes[112 + 25] = 0x0F;
    ASSERT_EQ(chrInstallMotions(0, place(bytes), 256), 1);
    EXPECT_EQ(motGetHeader(0), nullptr);
    EXPECT_EQ(motLength(2), 10);
}

TEST_F(MotionSlots, PerMotionWordsStopAtTheirTable) {
    // from 1505: motion 1505 has a word, 1506 and 1507 only headers and lengths
    u8* f = place(fixture(5.0f, 7.0f));
    ASSERT_EQ(chrInstallMotions(1505, f, 256), 1);
    EXPECT_EQ(motGetMotionWord(1505), mem::addrOf(f + 112));
    EXPECT_EQ(motLength(1507), 7);
    EXPECT_EQ(motBank()->keyTable.get(), nullptr);  // the word after the lengths is untouched
}

TEST_F(MotionSlots, LoadedSlotsAndSlotFour) {
    CharacterResourceSlot* s = chrResourceSlots();
    u8* old = place(std::vector<u8>(64, 1));
    s[2].data = mem::addrOf(old);
    chrLoadResource(2);  // slots 0-3 keep what they hold
    EXPECT_EQ(s[2].data, mem::addrOf(old));
    EXPECT_EQ(chrGetLoadedFileId(2), 0x104d7u);
    // slot 4 frees its block first; with no file id set the load is refused
    s[4].data = mem::addrOf(old);
    chrLoadResource(4);
    EXPECT_EQ(s[4].data, 0u);
    EXPECT_EQ(chrIsResourceFailed(4), 1);
    EXPECT_EQ(chrGetLoadedFileId(4), 0u);
    EXPECT_EQ(s[4].area, 8);
}

TEST_F(MotionSlots, PromoteReadAheadExpandsToTheAreaBase) {
    int hooked = -1;
    static int* seen;
    seen = &hooked;
    chrSetInstallHook([](u32 group) { *seen = int(group); });
    chrPromoteReadAhead();  // nothing read ahead: nothing happens
    EXPECT_EQ(hooked, -1);
    EXPECT_EQ(chrIsResourceLoaded(5), 0);

    for (bool compressed : {true, false}) {
        motBankClear();
        const auto file = fixture(12.0f, 13.0f);
        const auto packed = compressed ? packw::packZlib(file) : packw::packStored(file);
        const u32 base = marGetRawBase(11), size = marGetSize(11);
        ASSERT_NE(base, 0u);
        const u32 at = base + size - u32(packed.size());
        std::memcpy(mem::ptr(at), packed.data(), packed.size());
        CharacterResourceSlot* s = chrResourceSlots();
        s[6].data = at;
        s[6].fileId = 0x104e0;
        chrPromoteReadAhead();
        EXPECT_EQ(s[5].data, base) << compressed;
        EXPECT_EQ(s[5].fileId, 0x104e0u);
        EXPECT_EQ(s[6].data, 0u);
        EXPECT_EQ(hooked, 5);
        EXPECT_EQ(motLength(1434), 12);
        EXPECT_EQ(motLength(1436), 13);
        EXPECT_EQ(motGetHeader(1434), mem::ptr<const MotionHeader>(base + 112));
    }
}

TEST_F(MotionSlots, ReadAheadOfAnUnknownSizeHasNoTarget) {
    EXPECT_EQ(chrReadAheadTarget(0x104e0), nullptr);
}

TEST_F(MotionSlots, DefaultAnimationsRebuildIntoTheSameBytes) {
    gfxVolatileAcquire();
    const auto file = motw::defaultAnimationFile();
    const auto packed = packw::packZlib(file);
    SharedFileEntry* e = const_cast<SharedFileEntry*>(chrSharedListA());
    chrSharedRawDone(e, place(packed), u32(packed.size()));
    ASSERT_NE(e->data, 0u);
    const u32 data = e->data, copy = e->packedCopy;
    const std::vector<u8> before(mem::ptr(data), mem::ptr(data) + file.size());
    // the lend loses the bottom of the volatile block; the top comes back
    std::memset(mem::ptr(data), 0, file.size());
    chrRestoreTextureLists();
    EXPECT_EQ(e->data, data);
    EXPECT_EQ(std::vector<u8>(mem::ptr(data), mem::ptr(data) + file.size()), before);
    // a second load reuses both buffers
    chrSharedRawDone(e, place(packed), u32(packed.size()));
    EXPECT_EQ(e->data, data);
    EXPECT_EQ(e->packedCopy, copy);
    EXPECT_EQ(chrDefaultAnimation(0), mem::ptr(data + 16));  // entry 0 after the 12-byte table
    EXPECT_EQ(chrSharedDataFailed(), 0);
}

TEST_F(MotionSlots, SampleFilesInstallTheEngineMotions) {
    anmSetTimeBase(60.0f);
    for (int slot = 0; slot < 4; ++slot) {
        const auto file = motw::sampleSlotFile(slot);
        u8* p = place(file);
        ASSERT_EQ(chrInstallMotions(motw::kSlotFiles[slot].first, p, u32(file.size())), 1) << slot;
    }
    // the idle: class 12, contact 14, 30 frames, and its length from its animation block
    const MotionHeader* idle = motGetHeader(kMotionIdle);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(motClass(kMotionIdle), 12);
    EXPECT_EQ(motContactCode(kMotionIdle), 14);
    u16 off;
    std::memcpy(&off, reinterpret_cast<const u8*>(idle) + 24, 2);
    const f32 t = sklAnimLength(reinterpret_cast<const u8*>(idle) + off);
    EXPECT_EQ(motLength(kMotionIdle), s32(anmTimeToFrames(t) + 0.5f));
    EXPECT_EQ(motLength(kMotionIdle), 30);
    EXPECT_EQ(motLength(120), 24);  // the kick
    EXPECT_EQ(motContactCode(120), 19);
}

}  // namespace
