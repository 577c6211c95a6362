// The header: styles over the main instances, the fall-back without the A/B
// texture, titles by id and by string, and save and restore.
#include "menu_rig.h"

#include "font_writer.h"
#include "gfx2d/text_rig.h"
#include "gfx2d/font.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "layout_writer.h"
#include "menu/header.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

struct Header : mnrig::MenuTest {
    void SetUp() override {
        mnrig::MenuTest::SetUp();
        mnTaskListsCreate();
        mnHeaderForget();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 8, 16)));
        mnFontSetApply(0, 1);   // the menu alias the header's text box names
        ASSERT_NO_FATAL_FAILURE(registerLayout(kMnHeaderLayout, 4));
        const auto msgs = msgw::writeMessages({{0x7a, {{1, 0, "Main Menu"}, {2, 0, "Options"}}}}, false);
        void* m = memAllocAny(u32(msgs.size()));
        std::memcpy(m, msgs.data(), msgs.size());
        ASSERT_EQ(msgBuildTable(0x30012, m, u32(msgs.size()), memGetCurrentHeap()), 1);
    }
    // A layout of one scene with a title text box and `anims` animations.
    static void registerLayout(u32 id, int anims) {
        std::string text = "layout\nfont vqs\nscene 0 -120 0\ntext 0 0 -200 -10 400 20\n", err;
        for (int i = 0; i < anims; ++i) text += "anim 0 0:1\n";
        const auto files = lytw::layoutsFromText(text + "end\n", &err);
        ASSERT_EQ(files.size(), 1u) << err;
        void* data = memAllocAny(u32(files[0].size()));
        std::memcpy(data, files[0].data(), files[0].size());
        ASSERT_NE(lytRegister(id, data, u32(files[0].size()), memGetCurrentHeap()), nullptr);
    }
    void TearDown() override {
        mnHeaderDelete();
        msgUnloadAll();
        lytUnload(kMnHeaderLayout);
        mnrig::MenuTest::TearDown();
    }
};

TEST_F(Header, StyleTwoShowsTheFourthInstanceUntilAnotherStyle) {
    EXPECT_EQ(mnHeaderState()->style, 9);
    EXPECT_EQ(mnHeaderSetBasis(2, 0x7a0001, 1), 2);
    EXPECT_EQ(mnHeaderIsActive(), 1);
    EXPECT_EQ(lytIsVisible(mnHeaderInst(3)), 1);
    EXPECT_EQ(lytIsVisible(mnHeaderInst(0)), 1);
    EXPECT_EQ(lytIsVisible(mnHeaderInst(2)), 0);
    EXPECT_STREQ(mnHeaderTitle(), "Main Menu");
    EXPECT_EQ(mnHeaderSetStyle(0), 1);
    EXPECT_EQ(lytIsVisible(mnHeaderInst(3)), 0);
    EXPECT_EQ(mnHeaderSetStyle(12), 1);   // out of range: nothing changes
}

TEST_F(Header, AbStylesWithoutTheirTextureFallBackToStyleZero) {
    EXPECT_EQ(mnHeaderSetBasis(6, 0x7a0001, 1), 1);
    EXPECT_EQ(mnHeaderState()->style, 0);
    EXPECT_EQ(mnHeaderInst(4), nullptr);
    EXPECT_EQ(lytIsVisible(mnHeaderInst(0)), 1);
}

TEST_F(Header, TitlesByIdAndByStringAndRestoreOfASavedString) {
    mnHeaderSetBasis(0, 0x7a0001, 1);
    char caller[32] = "Edit Team";
    mnHeaderSetText(caller);
    EXPECT_STREQ(mnHeaderTitle(), "Edit Team");
    EXPECT_EQ(mnHeaderState()->msgId, -1);
    mnHeaderSetMsg(0x7a0001);   // the earlier id comes back after a string
    EXPECT_STREQ(mnHeaderTitle(), "Main Menu");
    mnHeaderSetMsg(0x7a0099);   // no such text: the title stays
    EXPECT_STREQ(mnHeaderTitle(), "Main Menu");

    mnHeaderSetText(caller);
    mnHeaderSetVisible(0);
    const MnHeaderState saved = *mnHeaderState();
    EXPECT_EQ(saved.text, caller);   // the caller's string, not a copy
    // Later titles do not change what the saved state names.
    const char* later[5] = {"One", "Two", "Three", "Four", "Five"};
    for (const char* t : later) mnHeaderSetText(t);
    EXPECT_STREQ(mnHeaderTitle(), "Five");
    mnHeaderDelete();
    EXPECT_EQ(mnHeaderIsActive(), 0);
    EXPECT_EQ(mnHeaderState()->style, 0);
    EXPECT_EQ(saved.msgId, -1);
    mnHeaderRestore(&saved);
    EXPECT_EQ(mnHeaderState()->text, caller);
    EXPECT_EQ(mnHeaderState()->msgId, -1);
    EXPECT_STREQ(mnHeaderTitle(), "Edit Team");
    EXPECT_EQ(mnHeaderState()->visible2, 0);
    EXPECT_EQ(lytIsVisible(mnHeaderInst(0)), 0);
}

// A title made on instance 1 before the first A/B style goes with the main
// instances at the term; the next set-up makes it again, on B.
TEST_F(Header, ATermAfterAnAbStyleLeavesNoTitleBehind) {
    ASSERT_NO_FATAL_FAILURE(registerLayout(kMnHeaderLayoutAB, 3));
    ASSERT_NE(txhAcquire(txmCreate(nullptr, kMnHeaderTexture, 3, 16, 16)), nullptr);

    mnHeaderSetBasis(0, 0x7a0001, 1);
    EXPECT_EQ(mnHeaderSetStyle(3), 1);
    ASSERT_NE(mnHeaderInst(5), nullptr);
    mnHeaderTerm();
    EXPECT_EQ(mnHeaderIsActive(), 1);
    mnHeaderSetMsg(0x7a0002);
    EXPECT_EQ(mnHeaderSetBasis(3, 0x7a0002, 1), 1);
    EXPECT_STREQ(mnHeaderTitle(), "Options");
    EXPECT_EQ(mnHeaderInst(5)->attachCount, 1);   // the title is B's now
    mnHeaderDelete();
    txhReleaseById(kMnHeaderTexture);
    lytUnload(kMnHeaderLayoutAB);
}

}  // namespace
