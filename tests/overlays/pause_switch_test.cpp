// The pause's view switch over the resident engine: what it saves on opening
// and gives back on closing, the button guide it pushes, the computer marks
// of both sides, the no-restore close and a result screen's own switch.
#include "overlays/overlay_rig.h"

#include "competition/career_match.h"
#include "football/formations.h"
#include "gfx3d/model_passes.h"
#include "match/match_users.h"
#include "menu/button_guide.h"
#include "overlays/game/game.h"
#include "overlays/game/game_pause.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "screens/misc/pause_menu.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PauseSwitch : public ovlrig::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        flowSetAttractOn(0);
        putAllStandIns();
        ASSERT_EQ(loadNow(kGmoOverlay), 1);
        pauseResetForTest();
        run().resultActive = 0;
        run().endsSwapped = 0;
        gwbGet()->gameMode = 0;
    }
    void TearDown() override {
        pauseResetForTest();
        flowSetAttractOn(1);
        Rig::TearDown();
    }
    static MatchRunState& run() { return gwbGet()->run; }
    static void engineView(u8 flag, s32 value, s32 side) {
        GmoEngine* e = gmoEngine("test");
        ASSERT_NE(e, nullptr);
        e->pauseFlag = flag;
        e->pauseValue = value;
        gmoRecords()->userSide = side;
    }
    static s32 engineValue() { return gmoEngine("test")->pauseValue; }
};

// Two openings keep the second view; the close gives that back, marks both
// sides from who controls them and pops the one guide per opening.
TEST_F(PauseSwitch, TwoOpeningsThenACloseRestoreTheSecondView) {
    const int depth = mnBtnGuideDepth();
    MatchUserBlock* users = mchUserBlock();
    users->sideOwner[0] = 0;     // a pad plays side 0
    users->sideOwner[1] = 255;   // nobody plays side 1
    for (MatchUser& u : users->users) u.userNo = 255;
    PauseSavedView v{};
    engineView(1, 5, 0);
    PauseScreenSwitch(1, &v);
    EXPECT_EQ(mdiIs3dOn(), 0);
    EXPECT_EQ(mnBtnGuideDepth(), depth + 1);
    engineView(1, 8, 1);
    PauseScreenSwitch(1, &v);
    EXPECT_EQ(v.value, 8);
    EXPECT_EQ(v.userSide, 1);
    engineView(1, 0, 0);
    PauseScreenSwitch(0, &v);
    EXPECT_EQ(engineValue(), 8) << "the second opening's view";
    EXPECT_EQ(gmoRecords()->userSide, 1);
    EXPECT_EQ(mdiIs3dOn(), 1);
    EXPECT_EQ(frmComControlled(0), 0);
    EXPECT_EQ(frmComControlled(1), 1);
    EXPECT_EQ(mnBtnGuideDepth(), depth + 1) << "one pop per close";
    PauseScreenSwitch(0, &v);
    EXPECT_EQ(mnBtnGuideDepth(), depth);
}

// Menu kind 10 with the engine's blocks in heap 11: the opening and the close
// each close and re-open the heap, so it takes fall-back blocks again; another
// kind, or an engine with nothing there, leaves the heap's limit as it is.
TEST_F(PauseSwitch, KindTenWithHeapElevenBusyReopensTheHeap) {
    for (HeapId h = 0; h < 32; ++h) {
        const HeapHeader* hh = memHeapHeader(h);
        if (hh) {
            ASSERT_TRUE(hh->end <= 0x08C00000 || hh->start >= 0x08D00000) << h;
        }
    }
    memCreateHeap(11, 0x08C00000, 0x08D00000);
    ASSERT_EQ(memHeapExists(11), 1);
    struct Case {
        s8 kind;
        u8 busy;
        bool reopened;
    } cases[] = {{10, 1, true}, {10, 0, false}, {9, 1, false}};
    for (const Case& c : cases) {
        pauseState()->menuKind = c.kind;
        gmoEngine("test")->heap11Busy = c.busy;
        PauseSavedView v{};
        for (int open : {1, 0}) {
            memSetLimit(11, 0);
            PauseScreenSwitch(open, &v);
            EXPECT_EQ(memGetLimit(11) != 0, c.reopened) << int(c.kind) << " " << int(c.busy) << " open " << open;
        }
    }
    gmoEngine("test")->heap11Busy = 0;
    pauseState()->menuKind = -1;
    memDestroyHeap(11);
}

// What the close gives back: a saved flag of 0 or a value of 0 leaves the
// engine's value; a career match gives the side back to the career's own
// side, not to the saved one; no saved view restores no side.
TEST_F(PauseSwitch, TheCloseRestoresOnlyASavedFlaggedValueAndTheCareerSide) {
    struct Case {
        const char* what;
        u8 mode, flag;
        s32 value, saveSide;
        bool withView;
        s32 wantValue, wantSide;
    } cases[] = {
        {"flagged value", 0, 1, 6, 1, true, 6, 1},
        {"flag 0", 0, 0, 6, 1, true, 3, 1},
        {"value 0", 0, 1, 0, 1, true, 3, 1},
        {"no saved view", 0, 1, 6, 1, false, 3, 0},
        {"career", GAME_MODE_CAREER, 1, 6, 1 - mdaCareerSide(), true, 6, mdaCareerSide()},
    };
    for (const Case& c : cases) {
        gwbGet()->gameMode = c.mode;
        PauseSavedView v{};
        engineView(c.flag, c.value, c.saveSide);
        PauseScreenSwitch(1, c.withView ? &v : nullptr);
        engineView(0, 3, 0);
        PauseScreenSwitch(0, c.withView ? &v : nullptr);
        EXPECT_EQ(engineValue(), c.wantValue) << c.what;
        EXPECT_EQ(gmoRecords()->userSide, c.wantSide) << c.what;
    }
}

// A no-restore close leaves the match view off and the sides' marks as they
// were; with a result screen up the opening saves nothing and the close
// leaves the engine alone too. The guide is popped either way.
TEST_F(PauseSwitch, NoRestoreAndAResultScreenLeaveTheMatchView) {
    const int depth = mnBtnGuideDepth();
    MatchUserBlock* users = mchUserBlock();
    users->sideOwner[0] = users->sideOwner[1] = 255;
    for (MatchUser& u : users->users) u.userNo = 255;
    frmClearFlags(0, 1);
    frmClearFlags(1, 1);
    PauseSavedView v{};
    engineView(1, 5, 1);
    PauseScreenSwitch(1, &v);
    pauseState()->noRestore = 1;
    engineView(0, 2, 0);
    PauseScreenSwitch(0, &v);
    EXPECT_EQ(mdiIs3dOn(), 0) << "no restore";
    EXPECT_EQ(engineValue(), 2);
    EXPECT_EQ(frmComControlled(0) + frmComControlled(1), 0) << "marks untouched";
    EXPECT_EQ(mnBtnGuideDepth(), depth);
    pauseState()->noRestore = 0;

    run().resultActive = 1;
    PauseSavedView r{};
    engineView(1, 7, 1);
    PauseScreenSwitch(1, &r);
    EXPECT_EQ(r.value, 0) << "nothing saved under a result screen";
    engineView(0, 2, 0);
    PauseScreenSwitch(0, &r);
    EXPECT_EQ(engineValue(), 2);
    EXPECT_EQ(mdiIs3dOn(), 0) << "the result screen keeps the match view off";
    EXPECT_EQ(frmComControlled(0) + frmComControlled(1), 0);
    EXPECT_EQ(mnBtnGuideDepth(), depth);
    run().resultActive = 0;
}

}  // namespace
