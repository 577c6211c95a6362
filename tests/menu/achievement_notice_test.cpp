// The achievement notices: pending achievements are shown one window at a
// time, lowest id first, each closed by CROSS, and wait outside the listed
// game modes.
#include "menu_rig.h"

#include "football/database.h"
#include "football/unlock_fields.h"
#include "football/user_record.h"
#include "gfx2d/font.h"
#include "gfx2d/text_rig.h"
#include "menu/message_window.h"
#include "runtime/game_work.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Notice : mnrig::MenuTest {
    bool idleBetween = false;
    void SetUp() override {
        MenuTest::SetUp();
        sysBlock().screenWidth = 480;
        sysBlock().screenHeight = 272;
        startPadEvents();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
        mnFontSetApply(0, 1);
        urecForget();
        urecAlloc();
        gwbGet()->gameMode = 0;
    }
    void TearDown() override {
        urecForget();
        MenuTest::TearDown();
    }
    std::vector<int> shown() {
        std::vector<int> ids;
        for (const std::string& l : logCaptured()) {
            int n;
            if (std::sscanf(l.c_str(), "user record: notice of achievement %d", &n) == 1) ids.push_back(n);
        }
        return ids;
    }
    // Steps the popup until it is idle or the frames run out; CROSS once each window is up.
    int run(int frames) {
        for (int f = 0; f < frames; ++f) {
            if (urecNoticeStep() == 1) return f;
            if (urecRecord()->noticeState == 0) idleBetween = true;
            if (urecRecord()->windowOpen && f % 10 == 9) mnPadEvCall(0, MN_EV_CROSS, 0);
        }
        return -1;
    }
};

TEST_F(Notice, TwoNoticesShowLowerIdFirstWithoutGoingBackToIdle) {
    urecAward(40);
    urecAward(7);
    EXPECT_EQ(urecNoPendingNotice(), 0);
    EXPECT_GT(run(400), 0);
    EXPECT_EQ(shown(), (std::vector<int>{7, 40}));
    EXPECT_FALSE(idleBetween);
    EXPECT_EQ(urecNoPendingNotice(), 1);
    EXPECT_EQ(urecProfile()->pending[7], 0);
    EXPECT_EQ(urecIsNew(7), 1);   // the new mark stays for the lists
    EXPECT_EQ(urecRecord()->noticeState, 0);
    EXPECT_EQ(urecRecord()->window, 0u);
}

TEST_F(Notice, InAnUnlistedGameModeTheNoticeWaits) {
    urecAward(3);
    gwbGet()->gameMode = GAME_MODE_TRAINING;
    for (int i = 0; i < 30; ++i) EXPECT_EQ(urecNoticeStep(), 1);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(urecNoticeRequestClose(), 0);
    gwbGet()->gameMode = 0;
    EXPECT_GT(run(400), 0);
    EXPECT_EQ(shown(), (std::vector<int>{3}));
}

// The point-award popup: the old total for two seconds, then the new one,
// closed after four (120 frames at 30 a second), answering 1 on that frame.
TEST_F(Notice, ThePointPopupShowsTheOldTotalThenTheNew) {
    dbResetAll();
    u8* u = static_cast<u8*>(memCalloc(1, 1, 5048));
    dbSetSlot(u, DB_SLOT_USER_DATA);
    unlResetTransient();
    const u32 on = 1, total = 1000;
    std::memcpy(u + 80, &on, 4);
    std::memcpy(u + 72, &total, 4);
    EXPECT_EQ(unlAwardAchievement(18, 0.1f, 0.1f), 0);
    EXPECT_EQ(unlPointTotal(), 8000);
    EXPECT_STREQ(unlPopupLine(1), "+7000 ");
    EXPECT_STREQ(unlPopupLine(7), "1000 ");
    int closedAt = -1;
    for (int f = 1; f <= 200 && closedAt < 0; ++f) {
        if (unlAwardAchievement(18, 0.1f, 0.1f) == 1) closedAt = f;
        if (f == 59) {
            EXPECT_STREQ(unlPopupLine(7), "1000 ");
        }
        if (f == 62) {
            EXPECT_STREQ(unlPopupLine(7), "8000 ");
        }
    }
    EXPECT_EQ(closedAt, 121);
    EXPECT_EQ(unlPopupShowing(), 0);
    // award 69 has no title of its own and shows its own nothing
    EXPECT_EQ(unlAwardAchievement(69, 0.1f, 0.1f), 0);
    EXPECT_STREQ(unlPopupLine(0), "");
    EXPECT_STREQ(unlPopupLine(1), "+0 ");
    EXPECT_EQ(unlPointTotal(), 8000);
    unlResetTransient();
    dbResetAll();
}

}  // namespace
