// Motion playback worked by hand: bank headers built byte by byte, frames,
// loops, blends, keep-phase and variant changes, follow-ons and root offsets.
#include "console/memory.h"
#include "matchview/motion.h"
#include "players/character_record.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Motion : public ::testing::Test {
protected:
    MotionHeader* headers = nullptr;
    int flips = 0;
    static Motion* self;

    void SetUp() override {
        mem::init();
        mem::reset();
        motBankClear();
        motSetFrameFactor(1.0f);
        headers = static_cast<MotionHeader*>(mem::staticAlloc(sizeof(MotionHeader) * 16));
        self = this;
        motSetPoseFlipHook([](u32) { ++self->flips; });
    }
    void TearDown() override { motSetPoseFlipHook(nullptr); }

    // A header from its table's bytes: flags, loop start/2, loop end/2, then
    // follow-on position, follow-on motion and event frame/2 (u16 little-endian).
    void define(int slot, u32 motion, s32 length, u8 flags, u8 ls2, u8 le2, u16 fpos = 0, u16 fmot = 0, u16 ev2 = 0,
                u8 classByte = 0) {
        u8* b = reinterpret_cast<u8*>(&headers[slot]);
        std::memset(b, 0, sizeof(MotionHeader));
        b[0] = flags, b[1] = ls2, b[2] = le2;
        b[4] = u8(fpos), b[5] = u8(fpos >> 8), b[6] = u8(fmot), b[7] = u8(fmot >> 8), b[8] = u8(ev2), b[9] = u8(ev2 >> 8);
        b[13] = classByte;
        u8* bank = reinterpret_cast<u8*>(motBank());
        const u32 addr = u32(reinterpret_cast<uintptr_t>(b));
        std::memcpy(bank + 6028 + 4 * motion, &addr, 4);
        std::memcpy(bank + 12248 + 4 * motion, &length, 4);
    }
    MotionController fresh() {
        MotionController c;
        motInit(&c, 0x08800000);
        return c;
    }
};
Motion* Motion::self = nullptr;

// A controller set up afresh poses its character again: the record is shown
// and marked for its refresh.
TEST_F(Motion, InitMarksItsCharacterForRefresh) {
    auto* c = static_cast<CharacterRecord*>(mem::staticAlloc(sizeof(CharacterRecord)));
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    c->refresh = 0;
    c->hidden = 1;
    MotionController m;
    motInit(&m, mem::addrOf(c));
    EXPECT_EQ(c->refresh, 1);
    EXPECT_EQ(c->hidden, 0);
    EXPECT_EQ(m.motion, kMotionIdle);
    EXPECT_EQ(m.character, mem::addrOf(c));
}

TEST_F(Motion, BankOffsetsAndHeaderFieldsReadAsLaidOut) {
    define(0, 447, 30, 0x01 | (14 << 1), 0, 15, 0, 0, 0, 12 << 1);
    define(1, 20, 40, 0x81, 2, 10, 2500, 447, 7);
    EXPECT_EQ(motGetHeader(447), &headers[0]);
    EXPECT_EQ(motLength(447), 30);
    EXPECT_EQ(motClass(447), 12);
    EXPECT_EQ(motContactCode(447), 14);
    EXPECT_EQ(motBankWord3(447), 30);
    EXPECT_EQ(motGetHeader(20)->followMotion, 447);
    EXPECT_EQ(motGetHeader(20)->eventFrame2, 7);
    // absent and out-of-range motions: no header, class 0, contact 19
    EXPECT_EQ(motGetHeader(21), nullptr);
    EXPECT_EQ(motClass(21), 0);
    EXPECT_EQ(motContactCode(21), 19);
    EXPECT_EQ(motGetHeader(1555), nullptr);
    EXPECT_EQ(motGetMotionWord(1505), 0u);
    EXPECT_EQ(motGetMotionWord(1506), 0u);   // past the words' room
    EXPECT_EQ(motLoopStart(20), 4);
    EXPECT_EQ(motLoopEnd(20), 20);
    EXPECT_EQ(motLoopRange(20), 16);
    EXPECT_EQ(motLoopEnd(447), 30);
    EXPECT_EQ(motLoopRange(447), 30);
}

TEST_F(Motion, InitSetAndOutOfRangeFrames) {
    define(0, 447, 30, 1, 0, 0);
    define(1, 50, 20, 0, 0, 0);
    MotionController c = fresh();
    EXPECT_EQ(c.motion, 447);
    EXPECT_EQ(c.blendWeight, 1.0f);
    EXPECT_EQ(c.step, 1.0f);
    motSet(&c, 50, 25);   // above the length
    EXPECT_EQ(c.motion, 50);
    EXPECT_EQ(c.frame, 0.0f);
    EXPECT_EQ(c.motionChanged, 1);
    motSet(&c, 50, 12);
    EXPECT_EQ(c.frame, 12.0f);
    motSet(&c, 1555, 3);   // refused: no such motion slot
    EXPECT_EQ(c.motion, 50);
    motSet(&c, 1500, 40);   // optional motion without a header keeps the frame
    EXPECT_EQ(c.frame, 40.0f);
}

TEST_F(Motion, AdvanceWrapsLoopsAndStopsOthers) {
    define(0, 20, 40, 1, 0, 0);
    define(1, 50, 20, 0, 0, 0);
    MotionController c = fresh();
    motSet(&c, 20, 0);
    c.frame = 39.5f;
    motAdvance(&c);
    EXPECT_FLOAT_EQ(c.frame, 0.5f);
    EXPECT_EQ(c.counter, kMotionEnded);
    EXPECT_EQ(motIsAtEnd(&c), 1);
    motSet(&c, 50, 19);
    motAdvance(&c);
    EXPECT_EQ(c.frame, 20.0f);
    EXPECT_EQ(c.counter, kMotionEnded);
    c.step = 0.0f;   // a zero step stops everything
    c.frame = 3.0f;
    motAdvance(&c);
    EXPECT_EQ(c.frame, 3.0f);
}

TEST_F(Motion, BlendAtFactorTwoAndAtLeastOneFrame) {
    define(0, 20, 40, 1, 0, 0);
    motSetFrameFactor(2.0f);
    MotionController c = fresh();
    motSet(&c, 20, 6);
    motBlendFromCurrentPose(&c, 4);
    EXPECT_EQ(c.blendFrames, 2);
    EXPECT_FLOAT_EQ(c.blendWeight, 0.55f);
    EXPECT_EQ(flips, 1);
    motBlendFromCurrentPose(&c, 4);   // the buffer is flipped already
    EXPECT_EQ(flips, 1);
    motAdvance(&c);                   // 1.05: the blend ends
    EXPECT_EQ(c.blendFrames, 0);
    EXPECT_EQ(c.blendWeight, 1.0f);
    EXPECT_EQ(c.prevMotion, 20);
    // a one-frame blend at factor 2 still gets a frame, not a weight of 1/0
    motBlendFromCurrentPose(&c, 1);
    EXPECT_EQ(c.blendFrames, 1);
    EXPECT_FLOAT_EQ(c.blendWeight, 1.1f);
    EXPECT_EQ(flips, 2);
}

TEST_F(Motion, QueriesSeeTheStepWindowAndBlends) {
    define(0, 20, 40, 1, 0, 0, 0, 0, 6);
    MotionController c = fresh();
    motSet(&c, 20, 12);
    EXPECT_EQ(motIsAtFrame(&c, 12.4f), 1);
    EXPECT_EQ(motIsAtFrame(&c, 11.4f), 0);
    EXPECT_EQ(motIsAtEventFrame(&c), 1);
    motArmBlend(&c, 20, 12, 4);   // armed without the advance flag
    EXPECT_EQ(motIsAtFrame(&c, 12.0f), 0);
}

TEST_F(Motion, PercentFramesAndLoopProgress) {
    define(0, 60, 30, 0, 0, 0);
    define(1, 61, 31, 0, 0, 0);
    define(2, 62, 40, 1, 5, 5);   // a zero loop range
    define(3, 63, 40, 1, 5, 15);
    EXPECT_EQ(motFrameForPercent(60, 5000, 1), 15);
    EXPECT_EQ(motFrameForPercent(61, 5000, 1), 16);
    EXPECT_EQ(motFrameForPercent(61, 10000, 1), 31);
    MotionController c = fresh();
    motSet(&c, 62, 20);
    EXPECT_EQ(motLoopProgress(&c), 10000);
    motSetAtPercentOfLoop(&c, 63, 15000);   // taken modulo 10000: half the loop
    EXPECT_EQ(c.frame, 20.0f);
    EXPECT_EQ(motLoopProgress(&c), 5000);
    motSetAtPercentOfLength(&c, 63, 20000);   // capped at the whole motion
    EXPECT_EQ(c.frame, 40.0f);
    EXPECT_EQ(motKeyIndex(0x12345), kMotionKeyCount);
    motSetKeyTable(motBuiltKeyTable());
    EXPECT_EQ(motKeyIndex(0x10068), 1u);
    EXPECT_EQ(motKeyAt(210), 0u);
}

TEST_F(Motion, KeepPhaseBetweenCyclicMotions) {
    define(0, 17, 30, 1, 0, 15);   // cyclic, loop 0-30
    define(1, 20, 40, 1, 0, 20);   // cyclic, loop 0-40
    define(2, 50, 20, 0, 2, 8);    // not cyclic
    MotionController c = fresh();
    motSet(&c, 17, 18);   // 60 % of the loop
    motChangeKeepPhase(&c, 20, 18);
    EXPECT_EQ(c.motion, 20);
    EXPECT_FLOAT_EQ(c.frame, 24.5f);   // 60 % of 40, plus half a frame
    EXPECT_EQ(c.blendFrames, 3);
    motChangeKeepPhase(&c, 50, 24);   // to a motion outside the list: its loop start
    EXPECT_EQ(c.frame, 4.0f);
    const f32 f = c.frame;
    motChangeKeepPhase(&c, 50, 3);   // the current motion: nothing
    EXPECT_EQ(c.frame, f);
}

TEST_F(Motion, VariantChangeShiftsHalfACycle) {
    define(0, 17, 30, 1, 0, 15);
    define(1, 182, 40, 1, 2, 18);   // loop section 4-36
    MotionController c = fresh();
    motSet(&c, 17, 6);
    motChangeVariant(&c, 17, 1);   // same motion, new variant: half of 30
    EXPECT_EQ(c.variant, 1);
    EXPECT_EQ(c.frame, 21.0f);
    motChangeVariant(&c, 17, 1);   // same variant and motion: unchanged
    EXPECT_EQ(c.frame, 21.0f);
    motSet(&c, 182, 30);
    motChangeVariant(&c, 182, 0);   // within 4-36: +16, wrapped by the section
    EXPECT_EQ(c.frame, 14.0f);
}

TEST_F(Motion, FollowOnByHeaderAndTheFixedOnes) {
    define(0, 41, 30, 0x80, 0, 0, 5000, 447);   // on the whole motion
    define(1, 447, 30, 1, 0, 10);
    define(2, 300, 20, 0, 0, 0, 100, 41);
    define(3, 554, 30, 1, 0, 0);
    MotionController c = fresh();
    motSet(&c, 41, 29);
    motFollowOn(&c);
    EXPECT_EQ(c.motion, 447);
    EXPECT_EQ(c.frame, 15.0f);
    motSet(&c, 300, 19);
    motFollowOnBlend(&c);   // 300 continues in 554 at 64.70 %
    EXPECT_EQ(c.motion, 554);
    EXPECT_EQ(c.frame, 20.0f);
    EXPECT_NE(c.blendFrames, 0);
}

TEST_F(Motion, RootOffsetTurnsAndScalesTheRootTrack) {
    define(0, 20, 40, 1, 0, 0);
    const s16 k0[3] = {10, 20, 30}, k1[3] = {30, 40, 50};
    MotionRootRequest r{{0, 0, 0}, 0.125f, 20, 0, 4, 49152, k0, k1};
    f32 out[3];
    motRootOffset(out, r);   // a facing of 49152 is no turn at all
    EXPECT_NEAR(out[0], -10.0f, 1e-3f);
    EXPECT_NEAR(out[1], 20.0f, 1e-3f);
    EXPECT_NEAR(out[2], -30.0f, 1e-3f);
    r.frame = 5;   // odd: half way to the next key
    r.mirror = 1;
    motRootOffset(out, r);
    EXPECT_NEAR(out[0], 20.0f, 1e-3f);
    r.angle = 0;   // a quarter turn moves x into z
    r.frame = 4;
    r.mirror = 0;
    motRootOffset(out, r);
    EXPECT_NEAR(out[0], -30.0f, 1e-2f);
    EXPECT_NEAR(out[2], 10.0f, 1e-2f);
}

}  // namespace
