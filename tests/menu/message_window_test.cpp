// Message window: status through opening and closing, the double buffer,
// choice colours and boxes, the cursor's inset, marks and EasyHelp.
#include "menu_rig.h"

#include "font_writer.h"
#include "gfx2d/font.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_rig.h"
#include "gfx2d/widget.h"
#include "menu/common_cursor.h"
#include "menu/easy_help.h"
#include "menu/message_window.h"

#include <cstring>
#include <string>

namespace {

struct MsgWin : mnrig::MenuTest {
    MnMsgWinWork* w = nullptr;
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_TRUE(startWindowTexts());
        mnEasyHelpForget();
        w = mnMsgWinCreate(5);
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        mnMsgWinDelete(w);
        MenuTest::TearDown();
    }
    static MnMsgWinData question(const char* title, const char* line, const char* a, const char* b) {
        MnMsgWinData d{};
        if (title) d.title = {1, title, 0};
        if (line) d.lines[0] = {1, line, 0};
        if (a) d.choices[0] = {1, a, 0};
        if (b) d.choices[1] = {1, b, 0};
        return d;
    }
    MnMsgWinPage& front() { return w->pages[w->front & 1]; }
};

TEST_F(MsgWin, StatusThroughOpenAndClose) {
    EXPECT_EQ(w->font, 38);
    EXPECT_EQ(mnMsgWinGetStat(nullptr), -1);
    const MnMsgWinData d = question(nullptr, "Go on?", "Yes", "No");
    mnMsgWinSetData(w, &d);
    EXPECT_EQ(mnMsgWinGetStat(w), 0);
    EXPECT_EQ(front().choiceCount, 0);   // filled on the back page: nothing shown yet
    mnMsgWinOpen(w);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(mnMsgWinGetStat(w), 1) << i;
        mnMsgWinUpdate(w);
    }
    EXPECT_EQ(mnMsgWinGetStat(w), 2);
    EXPECT_EQ(front().choiceCount, 2);
    EXPECT_TRUE(wgtIsVisible(w->groups[1]));
    mnMsgWinClose(w);
    EXPECT_FALSE(wgtIsVisible(w->groups[1]));   // the contents go at once
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(mnMsgWinGetStat(w), 3) << i;
        mnMsgWinUpdate(w);
    }
    EXPECT_EQ(mnMsgWinGetStat(w), 4);
    // Filled and opened at once: the first update shows it complete.
    mnMsgWinSetDataOpen(w, &d);
    mnMsgWinUpdate(w);
    EXPECT_EQ(mnMsgWinGetStat(w), 2);
}

TEST_F(MsgWin, ChoiceColoursBoxesAndCursor) {
    const MnMsgWinData d = question("Title", "Line", "Yes", "No");
    mnMsgWinSetDataOpen(w, &d);
    mnMsgWinUpdate(w);
    MnMsgWinPage& p = front();
    u8 sel[4], other[4];
    mnUiColorGet(3, sel);
    mnUiColorGet(2, other);
    auto textColour = [&](int i) { return static_cast<WgtText*>(p.choices[i].item.object)->colour; };
    auto boxColour = [&](int i) {
        auto* list = static_cast<WgtSprites*>(p.choices[i].box.list)->list;
        return static_cast<Sprite*>(sprListGetAt(list, 0))->colours[0];
    };
    EXPECT_EQ(std::memcmp(textColour(0), sel, 4), 0);
    EXPECT_EQ(std::memcmp(textColour(1), other, 4), 0);
    EXPECT_EQ(boxColour(0)[1], 255);
    EXPECT_EQ(boxColour(1)[1], 210);
    mnMsgWinSetCursor(w, 1);
    EXPECT_EQ(std::memcmp(textColour(1), other, 4), 0);   // recoloured on the next update
    mnMsgWinUpdate(w);
    EXPECT_EQ(std::memcmp(textColour(1), sel, 4), 0);
    EXPECT_EQ(boxColour(0)[1], 210);
    f32 box[4], cur[4];
    mnBoxGetRect(&p.choices[1].box, box);
    mnCmncsrGetRect(p.cursor, cur);
    EXPECT_EQ(cur[0], box[0] + 6);
    EXPECT_EQ(cur[1], box[1] + 3);
    EXPECT_EQ(cur[2], box[2] - 12);
    EXPECT_EQ(cur[3], box[3] - 6);
    // A one-line choice gets the 22-pixel box; a locked colour stays.
    EXPECT_EQ(box[3], 22.0f);
    const u8 red[4] = {255, 0, 0, 255};
    mnMsgWinSetChoiceColor(w, 1, 0, red);
    mnMsgWinSetCursor(w, 0);
    mnMsgWinUpdate(w);
    EXPECT_EQ(std::memcmp(textColour(0), red, 4), 0);
    mnMsgWinSetCursor(w, 40);
    EXPECT_EQ(w->cursor, 9);
}

TEST_F(MsgWin, ChoiceBoxHeightFollowsTheText) {
    MnMsgWinData d{};
    d.choices[0] = {1, "one", 0};
    mnMsgWinSetDataOpen(w, &d);
    mnMsgWinUpdate(w);
    f32 b[4];
    mnBoxGetRect(&front().choices[0].box, b);
    EXPECT_EQ(b[3], 22.0f);   // 12.8 high
    // Choices are one line; a taller text item (three lines, 50.4) gets 60.4.
    MnMsgItem& it = front().choices[0].item;
    mnMsgItemSetAlign(&it, 0);
    mnMsgItemSetText(&it, "a\nb\nc");
    const f32 still[2] = {0, 0};
    mnMsgWinMoveBy(w, still);   // the front page is laid out again
    mnMsgWinUpdate(w);
    mnBoxGetRect(&front().choices[0].box, b);
    EXPECT_FLOAT_EQ(b[3], 50.4f + 10.0f);
}

TEST_F(MsgWin, MarksMakeRoomForTheIconAndComeOffCleanly) {
    mnMsgWinShowIcon(w);
    MnMsgWinData d = question("Title", "Line", nullptr, nullptr);
    mnMsgWinSetDataOpen(w, &d);
    mnMsgWinUpdate(w);
    EXPECT_EQ(std::string(mnMsgItemGetText(&front().titles[0])), "    Title");
    EXPECT_EQ(std::string(mnMsgItemGetText(&front().lines[0])), "Line");
    // Without a title the first line starts on a new line after two spaces.
    d = question(nullptr, "Only", nullptr, nullptr);
    mnMsgWinSetData(w, &d);
    mnMsgWinOpen(w);
    for (int i = 0; i < 10; ++i) mnMsgWinUpdate(w);
    EXPECT_EQ(std::string(mnMsgItemGetText(&front().lines[0])), "  \nOnly");
    // Removing a mark leaves a text that does not start with it alone.
    w->iconEnabled = 0;
    mnMsgItemSetText(&w->pages[w->front ^ 1].lines[0], "Other");
    mnMsgWinUpdate(w);
    EXPECT_EQ(std::string(mnMsgItemGetText(&front().lines[0])), "Only");
    EXPECT_EQ(std::string(mnMsgItemGetText(&w->pages[w->front ^ 1].lines[0])), "Other");
    EXPECT_EQ(w->marksApplied, 0u);
}

TEST_F(MsgWin, RectAndEasyHelp) {
    const f32 r[4] = {-100, 0, 200, 100};
    mnMsgWinSetRect(w, r);
    f32 got[4];
    mnWinFrameGetRect(&w->frame, got);
    EXPECT_EQ(got[1], -6.0f);
    mnMsgWinShowIcon(w);
    mnMsgWinSetRect(w, r);
    mnWinFrameGetRect(&w->frame, got);
    EXPECT_EQ(got[1], 0.0f);
    mnEasyHelpSetShown(1);
    const MnMsgWinData d = question(nullptr, "x", nullptr, nullptr);
    mnMsgWinSetDataOpen(w, &d);
    mnMsgWinUpdate(w);
    EXPECT_EQ(mnEasyHelpIsVisible(), 0);
    mnMsgWinClose(w);
    for (int i = 0; i < 10; ++i) mnMsgWinUpdate(w);
    EXPECT_EQ(mnEasyHelpIsVisible(), 1);
    mnEasyHelpSetShown(0);
    mnMsgWinSetDataOpen(w, &d);
    mnMsgWinUpdate(w);
    mnMsgWinDelete(w);
    w = nullptr;
    EXPECT_EQ(mnEasyHelpIsVisible(), 0);   // it was off: nothing switched
}

}  // namespace
