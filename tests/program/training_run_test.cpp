// Free training from the main menu on the sample disc: the training row
// starts sub-mode 2 with its block, the hub loads the training overlays, the
// free-training screen shows, and TRIANGLE hands back to the menu in game
// mode 5.
#include "console/ctrl.h"
#include "console/log.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_services.h"
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// All but the row number are frame numbers. The nine downs fall on frames 485, 495 and so on to
// 565, the CROSS follows at 580, the screen is sampled at 1000 and TRIANGLE comes at 1100.
constexpr u32 kTrainingRow = 9, kFirstDown = 485, kCross = 580, kShot = 1000, kTriangle = 1100;

// Filled by hook during the run and read by the test afterwards. The starting values match none of
// the expected modes, so a sample that was never taken fails the checks.
struct Seen {
    int brightInTitle = 0, brightElsewhere = 0;
    s32 modeAtShot = -1;
    s32 modeAfter = -1;
    u8 gameModeAfter = 255;
};
Seen gSeen;

// Takes three 5-bit channels from the pixel and wants each above 20 of 31; the top bit is ignored.
bool bright(u16 p) { return (p & 0x1f) > 20 && (p >> 5 & 0x1f) > 20 && (p >> 10 & 0x1f) > 20; }

// The menu's Training row: the downs to it and its CROSS.
u32 toTraining(u32 frame) {
    // A down lasts one frame and nine empty frames follow it, so the menu sees separate presses
    // instead of one held button.
    for (u32 i = 0; i < kTrainingRow; ++i)
        if (frame == kFirstDown + 10 * i) return PSP_CTRL_DOWN;
    return frame == kCross ? u32(PSP_CTRL_CROSS) : 0u;
}

void hook(u32 frame) {
    u32 buttons = toTraining(frame);
    if (frame == kTriangle) buttons = PSP_CTRL_TRIANGLE;
    // Set on every frame, with 0 when nothing is due, which releases the previous press. 128, 128
    // is the stick at rest.
    ctrl::setInput(buttons, 128, 128);
    if (frame == kShot) {
        gSeen.modeAtShot = flowGetMode(0);
        // The title sits in the middle of the screen, above the frame count.
        for (int y = 0; y < 272; ++y)
            for (int x = 0; x < 480; x += 2) {
                // Every second column is sampled, so the counts are about half the real pixel
                // numbers. Bright pixels in the frame count or the spinner's corner are dropped,
                // and what lies outside all three areas counts as stray.
                const bool inTitle = y >= 92 && y <= 112 && x >= 190 && x <= 290;
                const bool inCount = y >= 140 && y <= 165 && x >= 200 && x <= 280;
                const bool corner = x >= 430 && y <= 40;   // the loading spinner's place
                if (!bright(rig::shownPixel(x, y))) continue;
                if (inTitle) gSeen.brightInTitle++;
                else if (!inCount && !corner) gSeen.brightElsewhere++;
            }
    }
    // Frame 1160 gives the hand-over 60 frames and still lies inside the run, which is given 1180.
    if (frame == kTriangle + 60) {
        gSeen.modeAfter = flowGetMode(0);
        gSeen.gameModeAfter = gwbGameMode();
    }
}

// Returns the first line at or after from that contains text. Passing the last hit back in as from
// makes a chain of calls check order as well as presence.
size_t lineOf(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) return i;
    return std::string::npos;
}

TEST(TrainingRun, TheMenusTrainingRowRunsFreeTrainingAndComesBack) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    // The results are global and the bright counts add up, so they start afresh before the run.
    gSeen = {};
    logClearCaptured();
    logCapture(true);
    EXPECT_EQ(rig::runProgram(disc, kTriangle + 80, hook), 0);
    logCapture(false);
    const std::vector<std::string> log = logCaptured();
    const size_t pushed = lineOf(log, "setup: sub-mode 2 pushed (origin 0, level 0)");
    ASSERT_NE(pushed, std::string::npos);
    EXPECT_NE(lineOf(log, "setup: free-training block of 44 bytes"), std::string::npos);
    // The hub steps are searched from the push onwards, each from the previous hit, so a step
    // logged too early does not count.
    size_t at = pushed;
    for (const char* step : {"setup: training hub step 0", "setup: training hub step 1", "setup: training hub step 2"}) {
        at = lineOf(log, step, at);
        ASSERT_NE(at, std::string::npos) << step;
    }
    EXPECT_NE(lineOf(log, "setup: training over: flow mode 4, game mode 5", at), std::string::npos);
    EXPECT_EQ(gSeen.modeAtShot, FLOW_SETUP_SUB);
    EXPECT_GT(gSeen.brightInTitle, 20) << "no free-training title on the screen";
    EXPECT_EQ(gSeen.brightElsewhere, 0);
    EXPECT_EQ(gSeen.modeAfter, FLOW_MAIN_MENU);
    EXPECT_EQ(gSeen.gameModeAfter, GAME_MODE_TRAINING);
    logClearCaptured();
}

// SELECT on the free-training screen: the hub runs the side select's runner
// (its backdrop and the training help line), the screen's CROSS on "finished"
// leaves it, the engine takes the users again and training goes on.
u32 gSelect = 0, gDone = 0, gEnd = 0;
int gPlum = 0, gModeInSelect = -1, gGuideInSelect = -1, gGuideAfter = -1;
// Tells the backdrop's colour by strong low and high channels with a weak middle one.
bool plum(u16 p) { return (p & 0x1f) >= 9 && (p >> 10 & 0x1f) >= 12 && (p >> 5 & 0x1f) < 9; }

void selectHook(u32 frame) {
    u32 buttons = toTraining(frame);
    if (frame == gSelect) buttons = PSP_CTRL_SELECT;
    if (frame == gDone) buttons = PSP_CTRL_CROSS;
    if (frame == gEnd) buttons = PSP_CTRL_TRIANGLE;
    ctrl::setInput(buttons, 128, 128);
    // Sampled at frame 1090, 90 frames after SELECT and 10 before the CROSS that leaves the side
    // select. The strip is 28 by 100, so 2800 pixels are tested and over 1000 must match.
    if (frame == gDone - 10) {
        gModeInSelect = flowGetMode(0);
        for (int y = 100; y < 200; ++y)
            for (int x = 0; x < 28; ++x) gPlum += plum(rig::shownPixel(x, y)) ? 1 : 0;
        gGuideInSelect = mstGuidePresetNow();
    }
    // Frame 1200 lies midway between the CROSS at 1100 and the TRIANGLE at 1300, so training is
    // still on when the guide is read.
    if (frame == gDone + 100) gGuideAfter = mstGuidePresetNow();
}

TEST(TrainingRun, SelectRunsTheSideSelectInTrainingAndComesBack) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    // selectHook reads these frame numbers, so they must be set before the program runs.
    gSelect = kShot, gDone = kShot + 100, gEnd = kShot + 300;
    gPlum = 0, gModeInSelect = -1;
    logClearCaptured();
    logCapture(true);
    EXPECT_EQ(rig::runProgram(disc, gEnd + 60, selectHook), 0);
    logCapture(false);
    const std::vector<std::string> log = logCaptured();
    // Starting at the request matters: hub step 2 is also logged on the way into training, and
    // only its second appearance, after step 5, shows the return.
    size_t at = lineOf(log, "training: side select asked");
    ASSERT_NE(at, std::string::npos);
    for (const char* line : {"setup: training hub step 5", "setup: side select runner, texture slot 326",
                             "game: users refreshed after the side select", "setup: side select runner done",
                             "setup: training hub step 2", "training: the free-training screen is up",
                             "setup: training over: flow mode 4, game mode 5"}) {
        at = lineOf(log, line, at);
        ASSERT_NE(at, std::string::npos) << line;
    }
    // The side select runs inside the same flow mode as the training screen, so the mode alone
    // cannot tell them apart; the backdrop and guide checks do that.
    EXPECT_EQ(gModeInSelect, FLOW_SETUP_SUB);
    EXPECT_GT(gPlum, 1000) << "the side select's backdrop";
    EXPECT_EQ(gGuideInSelect, 4) << "the side select's guide";
    EXPECT_EQ(gGuideAfter, 40) << "the guide goes with the side select";
    logClearCaptured();
}

}  // namespace
