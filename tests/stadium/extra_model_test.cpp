// The extra models' step: turn windows by motion file, root movement from the
// motion's table, mirror, and the guards on the table's end and the divisor.
#include "stadium_rig.h"

#include "matchview/motion.h"
#include "players/character_record.h"
#include "players/character_resource.h"
#include "players/extra_pose.h"
#include "players/match_rate.h"
#include "stadium/extra_model_step.h"

#include <cmath>

namespace {

struct ExtraModel : strig::Rig {
    u32* keys = nullptr;
    u8* root = nullptr;
    CharacterRecord* chr = nullptr;
    ExtraModelSlot slot{};

    void SetUp() override {
        Rig::SetUp();
        keys = static_cast<u32*>(memAlloc(1, kMotionKeyCount * 4));
        for (u32 i = 0; i < kMotionKeyCount; ++i) keys[i] = 90000 + i;
        motBank()->keyTable.set(keys);
        mchSetFrameRate(2);   // 30 fps: K = 128, frame factor 2
        chr = chrCreate(23);
        ASSERT_NE(chr, nullptr);
        slot.character = mem::addrOf(chr);
        slot.active = 1;
    }
    void TearDown() override {
        chrResetResourceSlots();
        motBank()->keyTable.set(nullptr);
        Rig::TearDown();
    }
    // The extra motion file at key index `index`, and motion `m` with a root
    // table of `entries` two-frame entries all of (dir, speed).
    void motion(u32 index, u16 m, u32 entries, u8 dir, u8 speed) {
        chrResourceSlots()[5].fileId = keys[index];
        chrResourceSlots()[5].data = 1;
        root = static_cast<u8*>(memAlloc(1, 2 * entries + 2));
        for (u32 i = 0; i < entries; ++i) root[2 * i] = dir, root[2 * i + 1] = speed;
        motBank()->words[m] = mem::addrOf(root);
        motBank()->lengths[m] = s32(2 * entries);
        rtbExtraModelStartMotion(&slot, m, 0);
    }
};

TEST_F(ExtraModel, TheMascotTurnsInItsWindowAndMirrored) {
    // File 173, motion 1434: (96, 148, +90000, 26) at frame step 2 and factor 2 gives n = 6.
    for (int mirror = 0; mirror < 2; ++mirror) {
        motion(173, 1434, 200, 0, 0);
        rtbExtraModelSetMirror(&slot, mirror);
        slot.facing = 0;
        slot.frame = 94;
        rtbExtraModelStepSlot(&slot);   // frame 96: inside
        EXPECT_EQ(slot.facing, mirror ? u16(65536 - 2730) : 2730);
        slot.frame = 146;
        rtbExtraModelStepSlot(&slot);   // frame 148: outside
        EXPECT_EQ(slot.facing, mirror ? u16(65536 - 2730) : 2730);
        EXPECT_EQ(slot.baseSpeed, 0x700);
        EXPECT_EQ(chrPosedFrame(chr), 148.0f);
    }
}

TEST_F(ExtraModel, RootMovementDirectionAndSpeed) {
    motion(173, 1434, 10, 0x90, 128);
    slot.facing = 0x4000;
    rtbExtraModelStepSlot(&slot);
    EXPECT_EQ(slot.moveDir, u16(0x4000 - 0x7000));
    EXPECT_EQ(slot.speed, 0x700 * 128 / 256);
    EXPECT_TRUE(slot.disp[0] != 0 || slot.disp[2] != 0);
    EXPECT_EQ(chr->position[0], slot.pos[0]);
    // Speed byte 0: no movement, still posed.
    motion(173, 1434, 10, 0x90, 0);
    slot.pos[0] = slot.pos[2] = 5;
    rtbExtraModelStepSlot(&slot);
    EXPECT_EQ(slot.pos[0], 5.0f);
    EXPECT_EQ(slot.disp[0], 0.0f);
    EXPECT_EQ(chrPosedFrame(chr), 2.0f);
}

// K is the ticks per frame of the match's rate: the same root entry moves the
// model by polar(speed) / K, further at the slower logic rates.
TEST_F(ExtraModel, RootMovementTakesTheRateOfTheMatch) {
    struct {
        int type;
        f32 k;
    } cases[] = {{0, 256.0f}, {1, 256.0f * 50 / 60}, {2, 128.0f}};
    for (const auto& c : cases) {
        mchSetFrameRate(c.type);
        EXPECT_FLOAT_EQ(rtbRootDivisor(), c.k) << c.type;
        motion(173, 1434, 10, 0, 128);
        slot.facing = 0;
        slot.pos[0] = slot.pos[2] = 0;
        rtbExtraModelStepSlot(&slot);
        const f32 step = std::hypot(slot.disp[0], slot.disp[2]);
        EXPECT_NEAR(step, f32(slot.speed) / c.k, 0.02f * f32(slot.speed) / c.k) << c.type;
    }
    mchSetFrameRate(2);
}

TEST_F(ExtraModel, GuardsAndStillFiles) {
    // File 93 with motion 1440 stands still while the motion plays.
    motion(93, 1440, 10, 0, 255);
    rtbExtraModelStepSlot(&slot);
    EXPECT_EQ(slot.speed, 0);
    EXPECT_EQ(slot.frame, 2.0f);
    // A frame past the root table reads its last entry.
    motion(173, 1434, 4, 0, 200);
    slot.frame = 5000;
    rtbExtraModelStepSlot(&slot);
    EXPECT_EQ(slot.speed, 0x700 * 200 / 256);
    // An unlisted file advances the frame only; an inactive slot nothing.
    motion(50, 1434, 4, 0, 200);
    slot.speed = 77;
    rtbExtraModelStepSlot(&slot);
    EXPECT_EQ(slot.frame, 2.0f);
    EXPECT_EQ(slot.speed, 77);
    slot.active = 0;
    rtbExtraModelStepSlot(&slot);
    EXPECT_EQ(slot.frame, 2.0f);
}

}  // namespace
