// Block A's career record: its fields at their offsets and the few
// accessors with logic of their own.
#include "mode_rig.h"

#include "competition/career_record.h"
#include "players/special_match.h"
#include "runtime/settings.h"

namespace {

using namespace moderig;

class CareerRecord : public Fixture {
protected:
    // The base set-up comes first. The record's own reset follows because the mirror of byte 381
    // is held outside the record and would otherwise carry over between tests.
    void SetUp() override {
        Fixture::SetUp();
        mdaCareerRecordResetForTest();
    }
    u8* r(u32 off) { return a(kCareerRecordOffset + off); }
};

TEST_F(CareerRecord, FieldsSitAtTheirOffsets) {
    wrU16(r(372), 0x7123);
    EXPECT_EQ(mdaCareerPlayerId(), 0x7123);
    EXPECT_EQ(mdaRecHalf372IsZero(), 0);
    mdaSetRecPair382(4, 5);
    EXPECT_EQ(r(382)[0], 4);
    EXPECT_EQ(r(383)[0], 5);
    // Bits are numbered across 32-bit words starting at 468: bit 40 is word 1, at 472, and bit 8
    // within it.
    mdaSetBit468(40);
    EXPECT_EQ(rdU32(r(472)), 1u << 8);
    EXPECT_NE(mdaTestBit468(40), 0u);
    // The pair's index counts from 517, so 1 reads byte 518. Index 2 is past the pair and gives 0.
    r(518)[0] = 9;
    EXPECT_EQ(mdaRecPair517(1), 9);
    EXPECT_EQ(mdaRecPair517(2), 0);
    mdaSetBit26408(48);
    EXPECT_EQ(mdaAnyBit47to49(), 1);
    mdaClearAll26408();
    EXPECT_EQ(mdaAnyBit47to49(), 0);
    r(29448)[0] = 1;
    EXPECT_EQ(mdaCareerPlayerFlag(), 1);
    EXPECT_EQ(mdaLeagueSubRecord(), r(936));
    mdaSubOrMask5924(0x30);
    EXPECT_EQ(mdaSubTestMask5924(0x10), 1);
    mdaSetRecByte381(2);
    EXPECT_EQ(mdaMirror381Class(), 2);
    // Online, getters answer with fixed values whatever the record holds: 0 for the id, null for
    // the pointer and 6 for the event kind, the same kind that event 26 gets offline.
    onlSetOnline(1);
    EXPECT_EQ(mdaCareerPlayerId(), 0);
    EXPECT_EQ(mdaRecPtr26264(), nullptr);
    EXPECT_EQ(mdaEventKind(3), 6);
    mdaSetRecByte381(7);
    EXPECT_EQ(mdaMirror381Class(), 2);   // nothing stored, the mirror keeps its value
}

TEST_F(CareerRecord, RandomFlagsOnlyAccumulateBelowBit30) {
    // A fixed seed keeps the run repeatable. Bit 30 is set beforehand to show that the new bits
    // are ORed in below it: the second pass may add bits but must keep those of the first, and bit
    // 31 stays clear.
    rndSeed(3);
    wrU32(r(388), 1u << 30);
    mdaRandomiseFlags();
    const u32 first = rdU32(r(388));
    EXPECT_NE(first & 0x3fffffffu, 0u);
    mdaRandomiseFlags();
    const u32 second = rdU32(r(388));
    EXPECT_EQ(second & first, first);
    EXPECT_EQ(second >> 30, 1u);
    EXPECT_EQ(mdaTestBit388(31), 0u);
    for (u32 i = 0; i < 30; ++i) EXPECT_EQ(mdaTestBit388(i) != 0, ((second >> i) & 1) != 0);
}

TEST_F(CareerRecord, CounterTotalFloorsTheRunAtZero) {
    u8* c = r(26352);
    auto w = [c](u32 off, s32 v) { wrU32(c + off, u32(v)); };
    // The words at 20, 24 and 28 form the run: -8 + 2 + 1 is -5, which counts as 0 and takes
    // nothing from the other counters. With 8 in place of -8 the run adds 11, for a total of 46.
    w(4, 10); w(8, 20); w(12, 3); w(20, -8); w(24, 2); w(28, 1);
    const f32 f = 1.7f;
    std::memcpy(c + 16, &f, 4);
    EXPECT_EQ(mdaCounterTotal(), 10u + 20u + 5u);   // (0.5 + 1.7 + 3) -> 5
    w(20, 8);
    EXPECT_EQ(mdaCounterTotal(), 11u + 10u + 20u + 5u);
}

TEST_F(CareerRecord, CurrentEventSetsItsPresentationClass) {
    struct Case {
        u8 event, season, classBefore, classAfter, special;
    } cases[] = {
        {14, 0, 0, 7, 4}, {3, 0, 5, 0, 0}, {0, 2, 5, 5, 0}, {0, 1, 5, 1, 0},
        {6, 1, 5, 5, 0},  {6, 0, 5, 1, 0}, {15, 3, 0, 7, 4},
    };
    // The season byte must be set before the event, since it decides the class: event 0 gives
    // class 1 in season 1 but leaves 5 alone in season 2. The special flag starts at 9 so that a
    // reset to 0 shows.
    for (const Case& c : cases) {
        a(12 + 3)[0] = c.classBefore;
        mdaSetSeasonStateByte(c.season);
        mmsSetSpecialFlagA(9);
        mdaSetCurrentEvent(c.event);
        EXPECT_EQ(mdaCurrentEvent(), c.event);
        EXPECT_EQ(mdaPresentationClass(), c.classAfter) << int(c.event) << " " << int(c.season);
        EXPECT_EQ(mmsGetSpecialFlagA(), c.special) << int(c.event);
    }
    EXPECT_EQ(a(kSeasonStateOffset)[0], 3);
    const u8 kinds[][2] = {{0, 0}, {1, 2}, {2, 1}, {5, 5}, {11, 5}, {25, 1}, {26, 6}};
    for (auto k : kinds) EXPECT_EQ(mdaEventKind(k[0]), k[1]) << int(k[0]);
}

// Negative minutes borrow hours until the minutes are back in 0 to 59. From 10:00, -121 is two
// hours and one minute, so a third hour is borrowed and 7:59 remains. Going up, 50 + 130 = 180
// carries three hours.
TEST(CareerTime, AddMinutesCarriesIntoHours) {
    struct Case {
        ModeTime start;
        s32 minutes;
        ModeTime end;
    } cases[] = {{{10, 50}, 130, {13, 0}}, {{10, 50}, -20, {10, 30}}, {{0, 0}, 59, {0, 59}},
                 {{10, 50}, -60, {9, 50}}, {{10, 0}, -121, {7, 59}}, {{1, 0}, -60, {0, 0}}};
    for (const Case& c : cases) {
        ModeTime t = c.start;
        mdaAddMinutes(&t, c.minutes);
        EXPECT_EQ(t.hours, c.end.hours);
        EXPECT_EQ(t.minutes, c.end.minutes);
    }
}

}  // namespace
