// The points display drawn from its layout: this console's row on the rows
// instance, the further rows on row instances at the list's anchors, the
// rows they show after a scroll, the scroll bar, the cursor and the window
// of the points the other consoles sent.
#include "menu/menu_rig.h"

#include "gfx2d/layout.h"
#include "gfx2d/widget.h"
#include "archive_reader.h"
#include "font_writer.h"
#include "gfx2d/message_files.h"
#include "layout_writer.h"
#include "menu/common_cursor.h"
#include "menu/message_window.h"
#include "net/online.h"
#include "net/session_bytes.h"
#include "net/session_points.h"
#include "net/session_points_view.h"
#include "net/session_records.h"
#include "runtime/packed_file.h"
#include "runtime/pad.h"
#include "support/program_rig.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr u32 kList = 0x102C0;

struct PointsView : mnrig::MenuTest {
    void SetUp() override {
        mnrig::MenuTest::SetUp();
        ASSERT_TRUE(startWindowTexts());
        sessInitProfile(nullptr);
        sessBeginVersus();
        sessKnownIds()[252] = 9;
        lpdSetRows(1);
        PointsDisplay* p = lpdState();
        for (int i = 0; i < p->rowCount; ++i) {
            std::snprintf(p->rows[i].name, sizeof p->rows[i].name, "R%d", i);
            p->rows[i].points = 10 * i;
            p->rows[i].gain = 5;
        }
    }
    void TearDown() override {
        lpdViewClose();
        lytUnload(kList);
        mnrig::MenuTest::TearDown();
    }
    // The list's layout as the display reads it: boxes 0-4 and anchors 0-2
    // in animation 1, anchors 3-10 in animation 2, boxes 5-8 in animation 3.
    static void registerList() {
        std::string t = "layout\nfont vqs\nscene 0 0 40\n"
                        "scene 0 0 30\ntext 0 0 -150 -86 100 18\ntext 1 0 -40 -86 60 18\ntext 2 0 30 -86 40 18\n"
                        "text 3 0 80 -86 40 18\ntext 4 0 -150 84 300 16\nanchor 0 -180 -86 28 15\nanchor 1 180 -60 8 140\n"
                        "anchor 2 -190 -88 380 20\nscene 0 0 30\n",
                        err;
        for (int i = 0; i < 8; ++i) t += "anchor " + std::to_string(3 + i) + " 0 " + std::to_string(-60 + 20 * i) + " 1 1\n";
        t += "scene 0 0 20\ntext 5 0 -150 0 100 16\ntext 6 0 -40 0 60 16\ntext 7 0 30 0 40 16\ntext 8 0 80 0 40 16\n"
             "anchor 10 -180 0 28 15\nanim 0 0:1\nanim 0 1:1\nanim 0 2:1\nanim 0 3:1\nend\n";
        const auto files = lytw::layoutsFromText(t, &err);
        ASSERT_EQ(files.size(), 1u) << err;
        void* data = memAllocAny(u32(files[0].size()));
        std::memcpy(data, files[0].data(), files[0].size());
        ASSERT_NE(lytRegister(kList, data, u32(files[0].size()), memGetCurrentHeap()), nullptr);
    }
    static std::string text(int row, int field) {
        const char* s = lpdViewRowText(row, field);
        return s ? s : "(none)";
    }
    // The display's step machine for a number of frames, a button pressed in
    // the first; the step it is on after them.
    static int steps(int frames, u32 pressed = 0) {
        for (int i = 0; i < frames; ++i) {
            const_cast<PadState*>(padGetState(0))->pressed = i == 0 ? pressed : 0;
            if (lobbyLeaveStep()) return -1;
        }
        const_cast<PadState*>(padGetState(0))->pressed = 0;
        return lpdState()->buildStep;
    }
};

constexpr u32 kConfirm = 0x4000;

// The program's screen transition: each direction done on its third call.
int gTransitionCalls[2];
int transition(int direction, int speed) {
    if (speed != 8 || direction < 0 || direction > 1) return 0;
    return ++gTransitionCalls[direction] >= 3;
}

TEST_F(PointsView, RowsTakeTheirBoxesAndFollowTheScroll) {
    ASSERT_NO_FATAL_FAILURE(registerList());
    lpdViewOpen();
    EXPECT_EQ(text(0, 0), "R0");
    EXPECT_EQ(text(0, 3), "+5");
    EXPECT_EQ(text(1, 0), "R1");
    EXPECT_EQ(text(1, 2), "10");
    EXPECT_EQ(text(7, 0), "R7");
    EXPECT_EQ(text(8, 0), "(none)");   // eight rows are shown
    PointsDisplay* p = lpdState();
    p->scrollRequest = 1;
    lpdScrollStep();
    lpdViewRefresh();
    EXPECT_EQ(text(0, 0), "R0");        // this console's row stays
    EXPECT_EQ(text(1, 0), "R2");
    EXPECT_EQ(text(7, 0), "R8");
    EXPECT_EQ(text(7, 2), "80");
}

// A row nobody could name shows the default text of a row, in its box and
// in the log; a named row keeps its name.
TEST_F(PointsView, ARowWithoutANameShowsTheRowsDefaultText) {
    ASSERT_NO_FATAL_FAILURE(registerList());
    constexpr u32 kTexts = 0x30077;
    const auto msgs = msgw::writeMessages({{0x6c, {{3, 0, "Player"}}}}, false);
    void* m = memAllocAny(u32(msgs.size()));
    std::memcpy(m, msgs.data(), msgs.size());
    ASSERT_EQ(msgBuildTable(kTexts, m, u32(msgs.size()), memGetCurrentHeap()), 1);
    lpdState()->rows[2].name[0] = 0;
    lpdViewOpen();
    EXPECT_EQ(text(2, 0), "Player");
    EXPECT_EQ(text(1, 0), "R1");
    bool logged = false;
    for (const std::string& line : logCaptured()) logged = logged || line.find("points: row 2 Player (") != std::string::npos;
    EXPECT_TRUE(logged);
    lpdViewClose();
    msgUnload(kTexts);
}

TEST_F(PointsView, WithoutItsLayoutNothingIsDrawn) {
    lpdViewOpen();
    EXPECT_EQ(lpdViewIsOpen(), 1);
    EXPECT_EQ(text(0, 0), "(none)");
    bool told = false;
    for (const std::string& line : logCaptured()) told = told || line.find("points: layout 0x102c0 is not loaded") != std::string::npos;
    EXPECT_TRUE(told);
}

}  // namespace

namespace {

TEST_F(PointsView, NineRowsScrollOnceAndTheBarFollows) {
    ASSERT_NO_FATAL_FAILURE(registerList());
    lpdViewOpen();
    auto* bar = static_cast<WgtScrollBar*>(lpdViewScrollBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(wgtIsVisible(bar), 0);   // until the picture is in
    EXPECT_EQ(bar->style, 1);          // along y, beside the rows
    f32 r[4];
    wgtGetRect(bar, r);
    EXPECT_FLOAT_EQ(r[0] - 256, 180);  // anchor 1, under the root's corner
    EXPECT_FLOAT_EQ(r[1] - 224, -60);
    EXPECT_FLOAT_EQ(bar->bars[0].size[1], 140);
    EXPECT_FLOAT_EQ(bar->bars[1].size[1], (140 - 8) * 8.0f / 9.0f);
    EXPECT_FLOAT_EQ(bar->pos, 0);
    lpdViewShow();
    EXPECT_EQ(wgtIsVisible(bar), 1);
    PointsDisplay* p = lpdState();
    const int moves[] = {1, 1, -1, -1};
    const int scroll[] = {1, 1, 0, 0};   // one move down, not two; none above the top
    for (int k = 0; k < 4; ++k) {
        p->scrollRequest = moves[k];
        lpdScrollStep();
        lpdViewRefresh();
        EXPECT_EQ(p->scroll, scroll[k]) << k;
        EXPECT_FLOAT_EQ(bar->pos, f32(scroll[k])) << k;
        EXPECT_EQ(p->scrollRequest, 0);
    }
}

TEST_F(PointsView, EightRowsHaveNoBar) {
    ASSERT_NO_FATAL_FAILURE(registerList());
    sessKnownIds()[252] = 8;
    lpdSetRows(1);
    EXPECT_EQ(lpdState()->scrollBar, 0);
    lpdViewOpen();
    EXPECT_EQ(lpdViewScrollBar(), nullptr);
    lpdViewShow();
    lpdViewClose();
}

// A console owed 40 points by the other: after the rows have counted up, the
// window opens with the cursor decided, the own row's gain shows the 40, and
// CROSS closes the window and counts them into the points.
TEST_F(PointsView, TheCursorMarksTheOwnRowAndThePointsWindowOpensAndCloses) {
    ASSERT_NO_FATAL_FAILURE(registerList());
    const u8 peer[6] = {2, 0, 0, 0, 0, 9};
    constexpr u32 kOwnId = 0x1234;
    sessInitProfile(nullptr);
    sbWr32(sessProfilePtr() + kSpId, kOwnId);
    sessBeginVersus();
    sessClearParticipants();
    sessSetParticipant(0, peer, 100, 1);
    sessSetParticipantCount(1);
    onlSessionBegin(0);
    onlSetMatchOption1(1);
    sessSetOwnSide(0, 2);
    ASSERT_NE(sessBuildExchange(), nullptr);
    std::vector<u8> x(kSessExchangeSize, 0);
    x[0] = 1;
    sbWr32(x.data() + 144, 100);
    std::memcpy(x.data() + 148, peer, 6);
    x[232] = 1;
    sbWr32(x.data() + 208, 40);
    sbWr32(x.data() + 212, kOwnId);
    sessReceiveExchange(x.data());
    ASSERT_EQ(sessPointsReceived(), 40u);
    lpdSetRows(2);
    PointsDisplay* p = lpdState();
    ASSERT_EQ(p->pointsRecord, 1);
    const s32 before = p->rows[0].points + p->rows[0].gain;
    p->buildStep = 2;   // loaded: the list is registered
    const OnlProgramHooks saved = onlProgramHooks();
    OnlProgramHooks hooks = saved;
    hooks.transition = transition;
    onlSetProgramHooks(hooks);
    gTransitionCalls[0] = gTransitionCalls[1] = 0;

    EXPECT_EQ(steps(1), 3);
    MnCmncsrWork* c = lpdViewCursor();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->visible, 0);
    const f32 ownRow[4] = {-190, -88, 380, 20};   // anchor 2
    f32 r[4];
    mnCmncsrGetRect(c, r);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(r[k], ownRow[k]) << k;
    EXPECT_EQ(steps(2), 3);    // the picture comes in first
    EXPECT_EQ(p->frame, 0);
    EXPECT_EQ(steps(30), 4);   // the panel's frames
    EXPECT_EQ(gTransitionCalls[1], 0);
    EXPECT_EQ(steps(1), 5);
    EXPECT_EQ(c->visible, 1);
    EXPECT_EQ(steps(5), 5);    // waits for CROSS
    EXPECT_EQ(steps(1, kConfirm), 6);
    EXPECT_EQ(steps(200), 7);  // the gains counted
    EXPECT_EQ(lpdViewRecord(), nullptr);
    EXPECT_EQ(steps(1, kConfirm), 8);
    EXPECT_EQ(steps(1), 9);
    MnMsgWinWork* w = lpdViewRecord();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(c->state, 2);
    EXPECT_EQ(steps(20), 9);
    EXPECT_EQ(mnMsgWinGetStat(w), 2);   // open, waiting
    EXPECT_EQ(text(0, 3), "+40");
    EXPECT_EQ(text(0, 2), std::to_string(before));
    EXPECT_EQ(steps(1, kConfirm), 10);
    EXPECT_EQ(c->state, 0);
    EXPECT_EQ(steps(60), 11);
    EXPECT_EQ(mnMsgWinGetStat(w), 4);   // closed
    EXPECT_EQ(p->rows[0].points, before + 40);
    EXPECT_EQ(text(0, 2), std::to_string(before + 40));
    EXPECT_EQ(steps(1, kConfirm), 12);
    EXPECT_EQ(steps(2), 12);   // the picture goes out
    EXPECT_EQ(c->visible, 0);
    EXPECT_EQ(steps(1), 13);
    EXPECT_EQ(steps(1), -1);
    EXPECT_EQ(lpdViewIsOpen(), 0);
    EXPECT_EQ(lpdViewRecord(), nullptr);
    onlSetProgramHooks(saved);
    onlSetOnline(0);
}

}  // namespace

namespace {

// The sample disc's layout: a further row takes its list anchor's depth, and
// must lie before the panel (nearer is more negative), or the panel veils it.
TEST(PointsLayout, TheDiscsRowsLieBeforeThePanel) {
    const std::filesystem::path disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "sample disc not built";
    ArchiveFile a;
    std::string why;
    ASSERT_TRUE(archiveOpen(a, (disc / "PSP_GAME/USRDIR/0TEXT.cpk").string(), &why)) << why;
    std::vector<u8> packed;
    ASSERT_TRUE(archiveMemberById(a, 0x2C0, packed, &why)) << why;
    rig::bootConsole(0x09000000, 0x09800000);
    auto* head = static_cast<PackedHeader*>(memAllocAny(u32(packed.size())));
    std::memcpy(head, packed.data(), packed.size());
    ASSERT_EQ(packCheck(head, u32(packed.size())), 1);
    void* data = packExpandNew(head);
    ASSERT_NE(data, nullptr);
    LayoutRes* l = lytRegister(kList, data, packOutputSize(head), memGetCurrentHeap());
    ASSERT_NE(l, nullptr);
    auto sceneZ = [&](int anim) { return lytGetScene(l, lytGetFrameEntry(l, anim, 0)->scene)->z; };
    const int panel = sceneZ(0), own = sceneZ(1), furtherRow = sceneZ(2) + sceneZ(3);
    EXPECT_LT(own, panel);
    EXPECT_LT(furtherRow, panel);
    lytUnload(kList);
    rig::haltConsole();
}

}  // namespace
