// The party's ladder screen: every stage's state and clear count, the
// current stage marked, passed with CROSS.
#include "net/session_bytes.h"
#include "net/session_data.h"
#include "overlays/select1/select1_session.h"
#include "runtime/pad.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Ladder : ::testing::Test {
    void SetUp() override {
        rig::bootConsole(0x09000000, 0x09800000);
        sessDataReset();
    }
    void TearDown() override {
        press(0);
        rig::haltConsole();
    }
    static u8* d() { return sessDataPtr(); }
    static void press(u32 buttons) { const_cast<PadState*>(padGetState(0))->pressed = buttons; }
};

TEST_F(Ladder, TheRowsShowEachStagesStateCountAndTheCurrentStage) {
    // Main stage 1 cleared twice, 2 newly open, 3 open, the rest locked; now stage 2's second match.
    d()[kSdStates + 0] = 1, d()[kSdCleared + 0] = 1, sbWr32(d() + kSdCounts + 0, 2);
    d()[kSdStates + 1] = 3, sbWr32(d() + kSdCounts + 4, 0);
    d()[kSdStates + 2] = 1, sbWr32(d() + kSdCounts + 8, 0);
    sbWr32(d() + kSdStageIndex, 1);
    sbWr32(d() + kSdMatchIndex, 1);
    SetupViewText v = s1oLadderText();
    ASSERT_EQ(v.rows, 7);
    EXPECT_EQ(std::string(v.row[1]), "Now: main stage 2, match 2 of 2");   // stage 1 has two opponents
    const std::string first = v.row[2];
    EXPECT_EQ(first.rfind("  1*x2  [ 2+x0 ]  3ox0    4-     ", 0), 0u) << first;
    EXPECT_NE(std::string(v.row[4]).find(" 21-"), std::string::npos) << v.row[4];
    EXPECT_EQ(std::string(v.row[5]).rfind(" E1-", 0), 0u) << v.row[5];
    // On the extra course the bracket moves to the extra stage.
    sbWr32(d() + kSdCourse, 1);
    sbWr32(d() + kSdStageIndex, 3);
    sbWr32(d() + kSdMatchIndex, 0);
    v = s1oLadderText();
    EXPECT_EQ(std::string(v.row[1]), "Now: extra stage 4, match 1 of 3");
    EXPECT_NE(std::string(v.row[5]).find("[E4-   ]"), std::string::npos) << v.row[5];
    EXPECT_EQ(std::string(v.row[2]).find('['), std::string::npos) << v.row[2];
    // A stage index off the bank shows no stage.
    sbWr32(d() + kSdStageIndex, 9);
    EXPECT_EQ(std::string(s1oLadderText().row[1]), "Now: no stage");
}

TEST_F(Ladder, CrossPassesItAndTheStepWordGoesBack) {
    const s32 values[8] = {};
    EXPECT_EQ(sessLadderStep(values), 0);   // the first call arms the screen
    EXPECT_EQ(sessLadderStep(values), 0);
    EXPECT_EQ(s1oLadderSetup(nullptr), 0);
    press(PAD_UP);
    EXPECT_EQ(sessLadderStep(values), 0);
    press(PAD_CROSS);
    EXPECT_EQ(sessLadderStep(values), 1);
    EXPECT_EQ(sbRdS32(d() + kSdLadderStep), 0);
}

}  // namespace
