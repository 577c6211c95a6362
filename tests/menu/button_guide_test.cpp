// The button guide: display order, the label rule, the shrink rule in both
// widths, the push stack and the style flag.
#include "menu_rig.h"

#include "font_writer.h"
#include "gfx2d/font.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_layout.h"
#include "gfx2d/text_rig.h"
#include "menu/box_parts.h"
#include "menu/button_guide.h"
#include "runtime/heap.h"

#include <cstring>
#include <string>

namespace {

// Checks the row of button labels by filling its slots from message ids or plain strings and
// reading back labels, box positions and widths. The guide is shared state behind free functions,
// so SetUp prepares fonts and messages before mnBtnGuideInit, and TearDown clears the guide before
// the messages are unloaded. Setting a new list replaces the labels of the old one, and push and
// pop save and restore them around such a change. Widths depend on the measured text, so the size
// checks rest on the fixed-width test font.
struct ButtonGuide : mnrig::MenuTest {
    void SetUp() override {
        mnrig::MenuTest::SetUp();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
        mnFontSetApply(0, 1);
        // A label id has the group in its upper half and the message in its lower half: 0x7a0006
        // is message 6 of group 0x7a, "Decide".
        const auto msgs = msgw::writeMessages({{0x6c, {{0x23, 0, "Back"}, {0x28, 0, "Help"}, {0x29, 0, "Exit"}}},
                                               {0x7a, {{6, 0, "Decide"}, {7, 0, "Cancel"}}}},
                                              false);
        void* m = memAllocAny(u32(msgs.size()));
        std::memcpy(m, msgs.data(), msgs.size());
        ASSERT_EQ(msgBuildTable(0x30011, m, u32(msgs.size()), memGetCurrentHeap()), 1);
        mnBtnGuideInit();
    }
    void TearDown() override {
        mnBtnGuideClear();
        msgUnloadAll();
        mnrig::MenuTest::TearDown();
    }
    static f32 boxX(int slot) {
        f32 r[4] = {};
        mnBoxGetRect(mnBtnGuideBox(slot), r);
        return r[0];
    }
    static f32 boxW(int slot) {
        f32 r[4] = {};
        mnBoxGetRect(mnBtnGuideBox(slot), r);
        return r[2];
    }
};

TEST_F(ButtonGuide, SlotFiveComesFirstAndExcludedLabelsAreRefused) {
    const MnBtnGuideEntry e[] = {{0, 0x7a0006}, {5, 0x7a0007}};
    mnBtnGuideSet(e, 2);
    EXPECT_EQ(mnBtnGuideIsVisible(), 1);
    EXPECT_STREQ(mnBtnGuideLabel(0), "Decide");
    // Slot 5 stands at the left end of the row although it was listed second, so the order on
    // screen does not follow the array.
    EXPECT_EQ(boxX(5), -225.0f);
    EXPECT_GT(boxX(0), boxX(5));
    mnBtnGuideSetMsg(0, 0x6c0028);   // "Help" is never a label: slot 0 keeps its own
    EXPECT_STREQ(mnBtnGuideLabel(0), "Decide");
    mnBtnGuideSetText(15, "x");
    // Slot 15 is past the last one, 14. The text is dropped, and the label reads as an empty
    // string rather than null.
    EXPECT_EQ(mnBtnGuideLabel(15)[0], 0);
    // Counts of 15 or more change nothing, by message or by string.
    MnBtnGuideEntry all[kMnBtnGuideSlots];
    MnBtnGuideTextEntry texts[kMnBtnGuideSlots];
    for (int i = 0; i < kMnBtnGuideSlots; ++i) {
        all[i] = {i, 0x7a0007};
        texts[i] = {i, "Every"};
    }
    // The array has 15 entries, one more than a call accepts. The whole list is refused, not cut
    // short, so slot 0 still says "Decide".
    mnBtnGuideSet(all, kMnBtnGuideSlots);
    mnBtnGuideSetTexts(texts, kMnBtnGuideSlots);
    EXPECT_STREQ(mnBtnGuideLabel(0), "Decide");
    EXPECT_EQ(mnBtnGuideLabel(14)[0], 0);
    mnBtnGuideSet(all, kMnBtnGuideSlots - 1);
    // Slots 0 and 5 were given the same message, so equal first letters show that both were
    // filled. Slot 14 was not in the shorter list and stays empty.
    EXPECT_EQ(mnBtnGuideLabel(0)[0], mnBtnGuideLabel(5)[0]);   // fourteen are taken
    EXPECT_EQ(mnBtnGuideLabel(14)[0], 0);
}

TEST_F(ButtonGuide, LongLabelsShrinkByOneFactorAndNeverBelowFivePixels) {
    const std::string mid(20, 'm'), tiny = "a";
    const MnBtnGuideTextEntry e[] = {{5, mid.c_str()}, {6, mid.c_str()}, {11, mid.c_str()}, {0, tiny.c_str()}};
    mnBtnGuideSet(nullptr, 0);
    mnBtnGuideSetTexts(e, 4);
    const f32 wideMid = boxW(5);
    // 3 labels of 160 pixels (the alias draws at 0.8) and one of 8: about 580 wide with icons and gaps.
    EXPECT_LE(boxX(0) + boxW(0) + 4.0f, -225.0f + 460.0f + 1.0f);
    // A box is its text width plus 4 + 19 + 8 - 4 = 27, so the 5-pixel minimum makes 32.
    EXPECT_GE(boxW(0), 4.0f + 19.0f + 5.0f + 8.0f - 4.0f);   // the tiny label keeps 5 pixels
    mnBtnGuideSetNarrow(1);
    // The narrow width takes effect at once on the labels already set; they need not be set again.
    EXPECT_LT(boxW(5), wideMid);
    EXPECT_LE(boxX(0) + boxW(0) + 4.0f, -225.0f + 360.0f + 1.0f);
    mnBtnGuideSetNarrow(0);
    const MnBtnGuideTextEntry few[] = {{5, tiny.c_str()}};
    mnBtnGuideSetTexts(few, 1);
    // The same sum as above with the full text width: about 8 pixels for the single letter gives
    // 35.
    EXPECT_EQ(boxW(5), 4.0f + 19.0f + fontMeasureWidth("a", 38) + 8.0f - 4.0f);   // no shrink: the measured width
}

TEST_F(ButtonGuide, PushSetPopBringsTheLabelsBackAndTheStyleFlagHoldsVisibility) {
    const MnBtnGuideEntry e[] = {{5, 0x7a0006}};
    mnBtnGuideSet(e, 1);
    mnBtnGuidePush();
    EXPECT_EQ(mnBtnGuideDepth(), 1);
    const MnBtnGuideEntry other[] = {{7, 0x7a0007}};
    mnBtnGuideSet(other, 1);
    mnBtnGuideSetVisible(0);
    // Setting the new list emptied slot 5, so only the pushed copy still holds "Decide".
    EXPECT_EQ(mnBtnGuideLabel(5)[0], 0);
    mnBtnGuidePop();
    EXPECT_EQ(mnBtnGuideDepth(), 0);
    EXPECT_STREQ(mnBtnGuideLabel(5), "Decide");
    EXPECT_EQ(mnBtnGuideLabel(7)[0], 0);
    // The guide was hidden after the push, and the pop brings back the visible state along with
    // the labels.
    EXPECT_EQ(mnBtnGuideIsVisible(), 1);
    mnBtnGuidePop();   // depth 0: nothing
    EXPECT_STREQ(mnBtnGuideLabel(5), "Decide");

    mnBtnGuideSetStyle(1);
    mnBtnGuideSetVisible(0);
    // With the style flag set, the request to hide has no effect.
    EXPECT_EQ(mnBtnGuideIsVisible(), 1);
    mnBtnGuideReset();
    EXPECT_EQ(mnBtnGuideIsVisible(), 1);
    // The reset empties the labels, yet the guide still counts as visible.
    EXPECT_EQ(mnBtnGuideLabel(5)[0], 0);
}

}  // namespace
