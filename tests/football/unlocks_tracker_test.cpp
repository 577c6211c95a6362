// Unlock flags and point awards over the user data record, and the settings
// change tracker's rows against the saved copy.
#include "db_rig.h"

#include "football/settings_tracking.h"
#include "football/unlock_fields.h"
#include "football/user_data.h"
#include "net/online.h"
#include "net/session_data.h"
#include "runtime/game_work.h"

#include <cstring>

namespace {

using namespace dbrig;

class Unlocks : public Rig {
protected:
    u8* u = nullptr;
    void SetUp() override {
        Rig::SetUp();
        u = install() + kUserDataAt;
        unlResetTransient();
        sctReset();
        gwbGet()->gameMode = 0;
    }
    void TearDown() override {
        unlResetTransient();
        sctReset();
        Rig::TearDown();
    }
    void setTotal(s32 v) { std::memcpy(u + 72, &v, 4); }
};

TEST_F(Unlocks, FixedFlagsAndTheRangeOfIds) {
    EXPECT_EQ(unlIsUnlocked(166), 1);
    unlSetFlag(170, 1);
    EXPECT_EQ(u[170 / 8] & (1 << 170 % 8), 1 << 170 % 8);   // the bit is set...
    EXPECT_EQ(unlIsUnlocked(170), 0);                       // ...but the flag reads clear
    unlSetFlag(12, 1);
    EXPECT_EQ(unlIsUnlocked(12), 1);
    unlSetFlag(12, 2);
    EXPECT_EQ(unlIsUnlocked(12), 0);
    // past flag 206 nothing is read or written (byte 28 starts the next field)
    u[28] = 0;
    unlSetFlag(224, 1);
    EXPECT_EQ(u[28], 0);
    EXPECT_EQ(unlIsUnlocked(207), 0);
    unlSetFlag(200, 1);
    EXPECT_EQ(unlNationalTeamUnlocked(60), 1);
    EXPECT_EQ(unlNationalTeamUnlocked(59), 0);
    EXPECT_EQ(unlNationalTeamUnlocked(67), 0);
    // every settable flag set: the share stops at a whole
    for (u32 n = 0; n < kUnlockFlags; ++n) unlSetFlag(n, 1);
    EXPECT_FLOAT_EQ(unlCompletion(), 1.0f);
    unlSetField85(0x23);
    EXPECT_EQ(unlGetField85(), 3);
    unlSetField85Flag(1);
    unlSetField85(0x2);
    EXPECT_EQ(unlGetField85Flag(), 1);
    EXPECT_EQ(unlGetField85(), 2);
}

TEST_F(Unlocks, PointAwardsStopAtTheCap) {
    setTotal(95000);
    EXPECT_EQ(unlAwardAchievement(5, 0.1f, 0.1f), 1);
    EXPECT_EQ(unlPointTotal(), kPointCap);
    EXPECT_EQ(unlAwardMarked(5), 1);
    EXPECT_EQ(unlAwardAchievement(6, 0.1f, 0.1f), 1);
    EXPECT_EQ(unlAwardMarked(6), 0);
    setTotal(0);
    EXPECT_EQ(unlAwardAchievement(18, 0.1f, 0.1f), 1);
    EXPECT_EQ(unlAwardAchievement(18, 0.1f, 0.1f), 1);
    EXPECT_EQ(unlPointTotal(), 14000);
    // a marked award is not given again; "no award" and ids past it change nothing
    EXPECT_EQ(unlAwardAchievement(5, 0.1f, 0.1f), 1);
    EXPECT_EQ(unlPointTotal(), 14000);
    u8 marks[12];
    std::memcpy(marks, u + 56, 12);
    EXPECT_EQ(unlAwardAchievement(70, 0.1f, 0.1f), 1);
    EXPECT_EQ(unlAwardAchievement(300, 0.1f, 0.1f), 1);
    EXPECT_EQ(std::memcmp(marks, u + 56, 12), 0);
    EXPECT_EQ(unlPointTotal(), 14000);
}

TEST_F(Unlocks, ACompetitionWithoutAnAwardFinishesOnTheNextCall) {
    // the sample has no competition running: no trophy, no award
    EXPECT_EQ(unlRewardIsDone(), 1);
    EXPECT_EQ(unlRewardStep(), 0);
    EXPECT_EQ(unlRewardStep(), 1);
    u32 trophies;
    std::memcpy(&trophies, u + 44, 4);
    EXPECT_EQ(trophies, 0u);
}

TEST_F(Unlocks, TrackerRows) {
    u8* saved = static_cast<u8*>(memCalloc(1, 1, kUserDataSize));
    dbSetSlot(saved, DB_SLOT_USER_DATA_SAVED);
    // the tracker writes the current languages into the live record first
    sctCompareSettings();
    sctClearDirty();
    std::memcpy(saved, u, kUserDataSize);
    struct Row {
        u32 at;
        u8 value;
        u32 word76;
        u32 a, b;
    } rows[] = {
        {796, 1, 0, 0, 0x40},          // the autosave switch alone
        {800, 7, 0, 0, 0x80},          // a byte of the settings block with no row of its own
        {72, 9, 0, 0, 0},              // the point total while word 76 is 0
        {72, 9, 1, 0, 0x80000008u},    // ... and while it is 1 (word 76 itself differs too)
        {528 + 24 * 7, 1, 0, 0, 0x10000000},
        {1030, 5, 0, 0, 0},            // the one byte of the 4024 that is not compared
        {1031, 5, 0, 0x4, 0},
    };
    for (const Row& r : rows) {
        std::memcpy(u, saved, kUserDataSize);
        sctClearDirty();
        u[r.at] = u8(saved[r.at] + r.value);
        std::memcpy(u + 76, &r.word76, 4);
        sctCompareSettings();
        EXPECT_EQ(sctGetDirty(), r.a) << "byte " << r.at;
        EXPECT_EQ(sctGetDirty2(), r.b) << "byte " << r.at;
    }
}

// Either data-changed flag of the session records at 1 puts all of mask B
// to the card, and the flag is cleared; other values leave the mask alone.
TEST_F(Unlocks, TheSessionRecordsFlagsSetAllOfMaskB) {
    u8* saved = static_cast<u8*>(memCalloc(1, 1, kUserDataSize));
    dbSetSlot(saved, DB_SLOT_USER_DATA_SAVED);
    sctCompareSettings();
    std::memcpy(saved, u, kUserDataSize);
    struct { u8 a, b; u32 mask; u8 afterA, afterB; } rows[] = {
        {1, 0, 0xffffffffu, 0, 0}, {0, 1, 0xffffffffu, 0, 0}, {8, 0x40, 0, 8, 0x40}, {0, 0, 0, 0, 0}};
    for (const auto& r : rows) {
        sctClearDirty();
        sessSetDataChangedA(r.a);
        sessSetDataChangedB(r.b);
        sctCompareSettings();
        EXPECT_EQ(sctGetDirty2(), r.mask) << int(r.a) << " " << int(r.b);
        EXPECT_EQ(sessDataChangedA(), r.afterA);
        EXPECT_EQ(sessDataChangedB(), r.afterB);
    }
    sessSetDataChangedA(0);
    sessSetDataChangedB(0);
}

TEST_F(Unlocks, TheTrackersPlainFields) {
    sctSetFieldA(5, 77);
    EXPECT_EQ(sctGetFieldAFlag(), 1);
    EXPECT_EQ(sctGetFieldAValue(), 77u);
    sctSetFieldB(9);
    EXPECT_EQ(sctGetFieldB(), 9);
    sctSetFieldI(6);
    EXPECT_EQ(sctGetFieldI(), 0u);
    sctSetFieldI(3);
    EXPECT_EQ(sctGetFieldI(), 1u);
    // rows of 44 bytes, 4 bytes per j: (k, i, j) and its neighbours apart
    sctSetTableByte(3, 1, 10, 0xAB);
    sctSetTableByte(0, 1, 10, 0x11);
    EXPECT_EQ(sctGetTableByte(3, 1, 10), 0xAB);
    EXPECT_EQ(sctGetTableByte(0, 1, 10), 0x11);
    EXPECT_EQ(sctGetTableByte(3, 0, 10), 0);
    sctSetTableByte(4, 1, 10, 1);    // outside: nothing
    sctSetTableByte(0, 1, 11, 1);
    EXPECT_EQ(sctGetTableByte(0, 2, 0), 0);
    // the slot word, 36 at load, stored while the save-data screens' flags are clear
    EXPECT_EQ(sctGetSlotWord(), 36u);
    sctSetSlotWord(12);
    EXPECT_EQ(sctGetSlotWord(), 12u);
    sctResetSlotWord();
    EXPECT_EQ(sctGetSlotWord(), 36u);
    sctReset();
    EXPECT_EQ(sctGetFieldAFlag(), 0);
    EXPECT_EQ(sctGetTableByte(3, 1, 10), 0);
}

TEST_F(Unlocks, AnAutosaveIsDueOnlyWithTheSwitchTargetsAndNoSuppress) {
    u8* saved = static_cast<u8*>(memCalloc(1, 1, kUserDataSize));
    dbSetSlot(saved, DB_SLOT_USER_DATA_SAVED);
    sctCompareSettings();
    std::memcpy(saved, u, kUserDataSize);
    sctClearDirty();
    dbUserDataSettings()->autosave = 1;
    saved[796] = 1;
    EXPECT_EQ(sctNeedsSave(), 0);   // nothing changed
    sctSetDirty(8);
    EXPECT_EQ(sctNeedsSave(), 0);   // no save targets yet
    sctSetSaveTargets(0, 0);
    EXPECT_EQ(sctNeedsSave(), 1);
    sctSetSuppress(1);
    EXPECT_EQ(sctNeedsSave(), 0);
    sctSetSuppress(0);
    dbUserDataSettings()->autosave = 0;
    EXPECT_EQ(sctNeedsSave(), 0);
    // requests: a second one while the job runs is refused; kind 0 is done at once
    EXPECT_EQ(sctRequestSaveDialog(0, 0), 1);
    EXPECT_EQ(sctStepSaveDialog(), 1);
}

}  // namespace
