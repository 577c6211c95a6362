#include "competition/career_record.h"
#include "players/special_match.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/team_select.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class TeamSelect : public ::testing::Test {
protected:
    void SetUp() override {
        rig::bootConsole(0x09400000, 0x09C00000);
        gwbSetGameMode(GAME_MODE_EXHIBITION);
        mmsSetSpecialFlagA(0);
        mmsSetSpecialFlagB(0);
        Mn_Ts_SetEmptyKind(0);
        w = std::make_unique<MnTsWork>();
        std::memset(w.get(), 0, sizeof *w);
        for (MnTsCategory& c : w->cat) {
            for (u32& t : c.team) t = 65535;
            c.word = -1;
        }
        Mn_Ts_ClearPad(0);
    }
    void TearDown() override {
        Mn_Ts_ClearPad(0);
        gwbSetGameMode(0);
        flowSetMode(0, 0);
        rig::haltConsole();
    }
    // Category n with teams at the given slots (ids 1000 + n * 20 + slot).
    void category(int n, std::initializer_list<int> slots) {
        MnTsCategoryRecord r{};
        for (u32& t : r.team) t = 65535;
        for (int s : slots) r.team[s] = u32(1000 + n * 20 + s);
        std::snprintf(r.name, sizeof r.name, "cat%d", n);
        r.word = 0;
        ASSERT_EQ(Mn_Ts_SetCategory(w.get(), n, &r), 1);
    }
    int step(int flag) {
        Mn_Ts_ClearPad(0);
        Mn_Ts_SetPadFlag(0, flag);
        const int r = Mn_Ts_PadStep(w.get());
        Mn_Ts_ClearPad(0);
        return r;
    }
    std::unique_ptr<MnTsWork> w;
};

TEST_F(TeamSelect, SingleTeamCategoryIsDecidedOnTheCategoryPane) {
    category(0, {0});
    category(1, {0, 1, 2});
    w->pane = 0;
    ASSERT_EQ(Mn_Ts_SetCursor(w.get(), 0, 0), 1);
    EXPECT_EQ(step(TS_EV_DECIDE), 2);
    EXPECT_EQ(w->cat[0].mark[0], 1u);
    EXPECT_EQ(w->pane, 0);
    EXPECT_EQ(step(TS_EV_DECIDE), 0);   // taken already: refused
    // Leaving is refused while a team is marked; cancel releases it first.
    EXPECT_EQ(step(TS_EV_CANCEL), 1);
    EXPECT_EQ(w->cat[0].mark[0], 0u);
    EXPECT_EQ(step(TS_EV_CANCEL), 3);
    // A category of several teams opens the team pane.
    EXPECT_EQ(step(TS_EV_RIGHT), 0);
    EXPECT_EQ(Mn_Ts_GetCursorWord(w.get()), 1);
    EXPECT_EQ(step(TS_EV_DECIDE), 0);
    EXPECT_EQ(w->pane, 1);
    EXPECT_EQ(Mn_Ts_GetSlotTeam(w.get()), 1020u);
}

TEST_F(TeamSelect, TeamPaneMovesWrapAndSkip) {
    category(5, {0, 1, 2, 5, 7, 15});
    w->pane = 1;
    Mn_Ts_SetCursor(w.get(), 5, 2);
    const struct { int flag; int slot; int edge; } moves[] = {
        {TS_EV_RIGHT, 0, 0},   // past the row's last team: its first
        {TS_EV_LEFT, 2, 0},
        {TS_EV_DOWN, 7, 0},
        {TS_EV_DOWN, 2, 2},    // 12 and 17 are empty: over the bottom back to 2
        {TS_EV_UP, 7, 1},
        {TS_EV_LEFT, 5, 0},
        {TS_EV_UP, 0, 0},
        {TS_EV_UP, 15, 1},
    };
    for (auto m : moves) {
        step(m.flag);
        EXPECT_EQ(Mn_Ts_GetCursorValue(w.get()), m.slot) << m.flag;
        EXPECT_EQ(Mn_Ts_GetEdge(w.get()), m.edge) << m.flag;
    }
    EXPECT_EQ(w->cursor[0].column, 0);
    EXPECT_EQ(w->cursor[0].row, 3);
}

TEST_F(TeamSelect, DecideAndReleaseOnTheTeamPane) {
    category(0, {0, 1});
    category(5, {0, 1});
    w->groupsInUse = 2;
    w->pane = 1;
    Mn_Ts_SetCursor(w.get(), 5, 1);
    EXPECT_EQ(step(TS_EV_DECIDE), 2);
    EXPECT_EQ(w->cat[5].mark[1], 1u);
    EXPECT_EQ(step(TS_EV_DECIDE), 0);
    EXPECT_EQ(step(TS_EV_CANCEL), 1);
    EXPECT_EQ(w->cat[5].mark[1], 0u);
    // Taken elsewhere: cancel goes back to the categories.
    w->cat[5].mark[1] = 2;
    EXPECT_EQ(step(TS_EV_CANCEL), 0);
    EXPECT_EQ(w->pane, 0);
    EXPECT_EQ(Mn_Ts_GetCursorValue(w.get()), 5);
    // The lock word leaves only decide and cancel.
    w->pane = 1;
    Mn_Ts_SetCursor(w.get(), 5, 0);
    Mn_Ts_SetCursorWord(w.get(), 1);
    step(TS_EV_RIGHT);
    EXPECT_EQ(Mn_Ts_GetCursorValue(w.get()), 0);
    // One group in use: the empty cancel leaves the screen.
    Mn_Ts_SetCursorWord(w.get(), 0);
    w->cat[5].mark[1] = 0;
    w->groupsInUse = 1;
    EXPECT_EQ(step(TS_EV_CANCEL), 3);
    EXPECT_EQ(Mn_Ts_SetSideSel(w.get(), 0), 0);
    EXPECT_EQ(Mn_Ts_SetSideSel(w.get(), 1), 1);
}

TEST_F(TeamSelect, CategoryStepsSkipSingleAndEmpty) {
    category(5, {0, 1, 2});
    category(6, {0});      // a single team: skipped on the team pane
    category(7, {0, 2});   // its second slot is empty: skipped too
    category(8, {0, 1, 3});
    w->pane = 1;
    Mn_Ts_SetCursor(w.get(), 5, 2);
    step(TS_EV_NEXT_CAT);
    EXPECT_EQ(Mn_Ts_GetCursorWord(w.get()), 8);
    EXPECT_EQ(Mn_Ts_GetCursorValue(w.get()), 3);   // slot 2 is empty there: the row's last team
    EXPECT_EQ(Mn_Ts_GetGroup(w.get()), 1);
    step(TS_EV_NEXT_CAT);
    EXPECT_EQ(Mn_Ts_GetCursorWord(w.get()), 5);    // wraps over 19
    step(TS_EV_PREV_CAT);
    EXPECT_EQ(Mn_Ts_GetCursorWord(w.get()), 8);
}

TEST_F(TeamSelect, CategoryPaneRowsAndSearch) {
    category(0, {0, 1});
    category(1, {0, 1});
    category(7, {0, 1});
    category(16, {0, 1});
    w->pane = 0;
    Mn_Ts_SetCursor(w.get(), 0, 0);
    w->cursor[0].column = 0;
    w->cursor[0].row = 0;
    const struct { int flag; int cat; } moves[] = {
        {TS_EV_RIGHT, 1}, {TS_EV_RIGHT, 0},   // columns wrap past the empty ones
        // Down passes two rows of group 1 with nothing in column 0: the row
        // search steps on by ten and finds 16; down again wraps to the top.
        {TS_EV_DOWN, 16},
        {TS_EV_DOWN, 0},
        {TS_EV_UP, 16},
        {TS_EV_UP, 7},     // the search of row 1 in column 0's order: 5, 6, 7
        {TS_EV_DOWN, 0},
    };
    for (auto m : moves) {
        step(m.flag);
        EXPECT_EQ(Mn_Ts_GetCursorValue(w.get()), m.cat) << m.flag;
    }
    EXPECT_EQ(Mn_Ts_GroupOf(7), 1);
    EXPECT_EQ(Mn_Ts_GroupOf(19), 2);
    EXPECT_EQ(Mn_Ts_GroupOf(20), 255);
}

TEST_F(TeamSelect, FillingByMode) {
    Mn_Ts_FillCategories(w.get(), 1, 0, 1);
    EXPECT_EQ(w->cat[0].team[0], 0u);
    EXPECT_EQ(w->cat[4].team[7], 59u);
    EXPECT_EQ(w->cat[4].team[8], 65535u);
    EXPECT_EQ(w->cat[0].word, 0x4EDE);
    EXPECT_EQ(w->cat[5].team[0], 67u);
    EXPECT_EQ(w->cat[12].team[3], 201u);
    EXPECT_EQ(w->cat[12].word, 0x4EE7);
    EXPECT_EQ(w->cat[13].word, -1);
    EXPECT_EQ(w->groupsInUse, 2);
    EXPECT_EQ(w->pane, 0);
    EXPECT_EQ(Mn_Ts_CategoryCount(), 20);
    EXPECT_EQ(Mn_Ts_HasTeam(w.get(), 201), 1);
    EXPECT_EQ(Mn_Ts_HasTeam(w.get(), 202), 0);
}

TEST_F(TeamSelect, CareerModeReachesCategoriesZeroToFour) {
    gwbSetGameMode(GAME_MODE_CAREER);
    mdaSetCareerPlayerFlag(0);
    Mn_Ts_FillCategories(w.get(), 0, 0, 1);
    EXPECT_EQ(Mn_Ts_CategoryCount(), 5);
    EXPECT_EQ(w->cat[0].team[0], 67u);
    EXPECT_EQ(w->cat[5].word, -1);
    // Clubs alone: the team pane opens on team 67.
    EXPECT_EQ(w->pane, 1);
    EXPECT_EQ(Mn_Ts_GetSlotTeam(w.get()), 67u);
    int seen[kTsCategories] = {};
    for (int i = 0; i < 12; ++i) {
        step(TS_EV_NEXT_CAT);
        seen[Mn_Ts_GetCursorWord(w.get())]++;
    }
    for (int c = 0; c < 5; ++c) EXPECT_GT(seen[c], 0) << c;
    for (int c = 5; c < kTsCategories; ++c) EXPECT_EQ(seen[c], 0) << c;
    // With nothing marked the cancel leaves; with a mark it is refused.
    ASSERT_NE(Mn_Ts_GetCursorWord(w.get()), 3);
    w->cat[3].mark[0] = 1;
    EXPECT_EQ(step(TS_EV_CANCEL), 0);
    w->cat[3].mark[0] = 0;
    EXPECT_EQ(step(TS_EV_CANCEL), 3);
}

TEST_F(TeamSelect, CallerIndicesAreChecked) {
    MnTsCategoryRecord r{};
    EXPECT_EQ(Mn_Ts_SetCategory(w.get(), 20, &r), 0);
    EXPECT_EQ(Mn_Ts_SetCategory(w.get(), -1, &r), 0);
    EXPECT_EQ(Mn_Ts_SetCursor(w.get(), 20, 0), 0);
    EXPECT_EQ(Mn_Ts_SetCursor(w.get(), 0, 20), 0);
    EXPECT_EQ(Mn_Ts_SetCursor(w.get(), 3, 19), 1);
    EXPECT_EQ(w->cursor[0].column, 4);
    EXPECT_EQ(w->cursor[0].row, 3);
    // A cursor left out of range by the exchange is pulled back before use.
    w->cursor[0].category = 77;
    w->cursor[0].slot = -4;
    EXPECT_EQ(step(TS_EV_DECIDE), 0);
    EXPECT_EQ(w->cursor[0].category, 0);
    Mn_Ts_SetEmptyKind(1);
    EXPECT_EQ(Mn_Ts_EmptyTeam(), 144u);
    Mn_Ts_SetEmptyKind(0);
}

}  // namespace

#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "gfx2d/texture_names.h"
#include "gfx2d_samples.h"
#include "menu/menu_rig.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

namespace {

// The category icons come from the menu's texture file as the screen shows
// them: one per category cell on the category pane, the current category's
// beside the title on the team pane; the screen gives back what it made.
struct TeamSelectIcons : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        txmInit();
        txhAddNameList(txhBuiltinNameList());
        txhInitNames(256);
        ASSERT_TRUE(startWindowTexts());
        startPadEvents();
        gwbSetGameMode(GAME_MODE_EXHIBITION);
        mmsSetSpecialFlagA(0);
        mmsSetSpecialFlagB(0);
        Mn_Ts_SetEmptyKind(0);
        const auto bytes = g2dw::sampleMenuTextureFile();
        FileLoadResult r{};
        void* block = memAlloc(1, u32(bytes.size()));
        std::memcpy(block, bytes.data(), bytes.size());
        r.fileId = kTsIconFile;
        r.data = mem::addrOf(block);
        r.size = u32(bytes.size());
        const u32 heap = 1;
        std::memcpy(r.callerData, &heap, 4);
        txhFileOnLoadedKeep(&r);
        ASSERT_NE(txhFileFind(kTsIconFile), nullptr);
    }
    void TearDown() override {
        txhFileUnload(kTsIconFile);
        gwbSetGameMode(0);
        txmShutdown();
        MenuTest::TearDown();
    }
};

TEST_F(TeamSelectIcons, CategoriesShowTheirIconsAndTheScreenGivesThemBack) {
    const f32 rect[3] = {0, 0, 500};
    MnTsWork* w = Mn_Ts_Init(2, 0, rect);
    ASSERT_NE(w, nullptr);
    Mn_Ts_FillCategories(w, 1, 0, 1);   // nationals 0-4 and clubs 5-12: the category pane
    ASSERT_EQ(w->pane, 0);
    ASSERT_EQ(txhFind(0x4EDE), nullptr) << "made only when shown";
    Mn_Ts_Main(w);
    struct { int category; u32 icon; } cases[] = {{0, 0x4EDE}, {2, 0x4EDA}, {4, 0x4EDC}, {5, 0x4EDF}, {12, 0x4EE7}};
    for (auto c : cases) {
        const Sprite* s = Mn_Ts_IconSprite(w, c.category);
        ASSERT_NE(s, nullptr) << c.category;
        EXPECT_EQ(s->visible, 1) << c.category;
        EXPECT_EQ(sprGetTexture(s), txhFind(c.icon)) << c.category;
        EXPECT_NE(sprGetTexture(s), nullptr) << c.category;
    }
    EXPECT_EQ(Mn_Ts_IconSprite(w, 13)->visible, 0) << "an empty category has none";
    EXPECT_EQ(Mn_Ts_IconSprite(w, kTsCategories)->visible, 0) << "no title icon on the category pane";
    // The team pane: the cells' icons go, the title's shows category 6's.
    ASSERT_EQ(Mn_Ts_SetCursor(w, 6, 0), 1);
    ASSERT_EQ(Mn_Ts_SetSideSel(w, 1), 1);
    Mn_Ts_Main(w);
    EXPECT_EQ(Mn_Ts_IconSprite(w, 0)->visible, 0);
    EXPECT_EQ(Mn_Ts_IconSprite(w, kTsCategories)->visible, 1);
    EXPECT_EQ(sprGetTexture(Mn_Ts_IconSprite(w, kTsCategories)), txhFind(0x4EE0));
    Mn_Ts_Delete(w);
    EXPECT_EQ(txhFind(0x4EDE), nullptr);
    EXPECT_EQ(txhFind(0x4EE0), nullptr);
    EXPECT_NE(txhFileFind(kTsIconFile), nullptr) << "the file stays the menu's";
}

}  // namespace
