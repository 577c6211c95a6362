// The resident loading panels on the sample panel layout: the match info
// panel's texts by stage kind and its fade and hold, the squad list's rows,
// the formation panel's marker bases for a 4-4-2, and the group card's table.
#include "gfx2d/g2d_rig.h"

#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "gfx2d/font.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_object.h"
#include "gfx2d/text_rig.h"
#include "layout_writer.h"
#include "font_writer.h"
#include "match/match_players.h"
#include "menu/menu_resources.h"
#include "menu/mode_support.h"
#include "overlays/league_prog/league_standings.h"
#include "panel_samples.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "screens/misc/loading_panel_pages.h"
#include "screens/misc/loading_panels.h"
#include "screens/misc/panel_kit.h"
#include "screens/misc/standings_card.h"

#include <cstring>
#include <string>

namespace {

constexpr u32 kLayout = 0x10990;

struct ResidentPanels : g2d::Rig {
    void SetUp() override {
        Rig::SetUp();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
        mnFontSetForget();
        mnFontSetApply(0, 1);
        lytResetLists();
        std::string err;
        const auto files = lytw::layoutsFromText(lytw::panelSetLayoutText(fontGetName(23)), &err);
        ASSERT_EQ(files.size(), 1u) << err;
        void* block = memAllocAny(u32(files[0].size()));
        std::memcpy(block, files[0].data(), files[0].size());
        ASSERT_NE(lytRegister(kLayout, block, u32(files[0].size()), memGetCurrentHeap()), nullptr);
        gwbGet()->gameMode = GAME_MODE_EXHIBITION;
        use(1);
    }
    void TearDown() override {
        ldpInfoLeave();
        ldpSquadLeave();
        ldpFormLeave();
        cardClose();
        ldpSetFree();
        lytUnload(kLayout);
        msgUnloadAll();
        mnLoadStageSet(0);
        Rig::TearDown();
    }
    static void use(int kind) {
        mnLoadStageSet(kind);
        ldpSetLoadedForTest(kind, kLayout);
    }
    template <typename Poll> static int pollsToFinish(Poll poll, int limit) {
        for (int n = 1; n <= limit; ++n)
            if (poll() == 1) return n;
        return -1;
    }
};

TEST_F(ResidentPanels, InfoTextsByStageKind) {
    struct { int kind, texts; } cases[] = {{0, 3}, {16, 3}, {1, 4}, {15, 4}, {17, 0}};
    for (auto c : cases) {
        use(c.kind);
        ldpInfoEnter(90);
        int n = 0;
        for (int slot = 1; slot <= 4; ++slot) n += ldpInfoText(slot) != nullptr;
        EXPECT_EQ(n, c.texts) << "kind " << c.kind;
        ASSERT_NE(ldpInfoEmblem(1), nullptr);
        ldpInfoLeave();
    }
}

// On the front layer every text goes with the panel: the title and the round
// left behind would lie under the panel, which that layer draws last.
TEST_F(ResidentPanels, InfoFrontTakesEveryTextToTheFrontLayer) {
    use(1);
    ldpInfoEnter(90);
    ldpInfoFront();
    for (int slot = 1; slot <= 4; ++slot) {
        const TextObj* t = ldpInfoText(slot);
        ASSERT_NE(t, nullptr) << slot;
        EXPECT_EQ(t->layer, 1) << slot;
        EXPECT_FLOAT_EQ(t->depth, kLdpFrontDepth) << slot;
    }
    ldpInfoLeave();
}

TEST_F(ResidentPanels, InfoFadesHoldsAndEnds) {
    // value 20: a hold of one frame; 15 steps in, 15 out, and the steps between
    ldpInfoEnter(20);
    EXPECT_EQ(pollsToFinish(ldpInfoPoll, 100), 34);
    ldpInfoLeave();
    // value 0 holds until the mode asks to stop
    ldpInfoEnter(0);
    EXPECT_EQ(pollsToFinish(ldpInfoPoll, 200), -1);
    EXPECT_EQ(ldpInfoStepIndex(), 3);
    ldpRequest(kLdpStop);
    EXPECT_GT(pollsToFinish(ldpInfoPoll, 100), 10) << "it still fades out";
    ldpInfoLeave();
    // the skip bit ends it at once
    ldpInfoEnter(90);
    ldpInfoPoll();
    ldpRequest(kLdpSkip);
    EXPECT_EQ(ldpInfoPoll(), 1);
}

TEST_F(ResidentPanels, InfoEmblemsFadeWithThePanel) {
    ldpInfoEnter(90);
    for (int i = 0; i < 6; ++i) ldpInfoPoll();   // part way into the fade-in
    Sprite* s = ldpInfoEmblem(1);
    ASSERT_NE(s, nullptr);
    for (int c = 0; c < 4; ++c) {
        EXPECT_GT(s->colours[c][3], 0) << c;
        EXPECT_LT(s->colours[c][3], 255) << c;
    }
    // the second emblem takes its four values mirrored
    const u8 four[4] = {10, 20, 30, 40};
    ldpSpriteCornerAlpha(s, 1, four);
    Sprite* plain = ldpInfoEmblem(0);
    ldpSpriteCornerAlpha(plain, 0, four);
    const u8 wantMirrored[4] = {20, 10, 40, 30};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(plain->colours[c][3], four[c]) << c;
        EXPECT_EQ(s->colours[c][3], wantMirrored[c]) << c;
    }
}

void squad(int side, int available, int emptySlot) {
    SideTeamRecord* team = mtdSideTeam(side);
    for (int i = 0; i < 32; ++i) {
        team->order[i] = u8(i);
        MatchPlayer* p = mchPlayer(u32(side), u32(i));
        p->inPlay = i < available ? 1 : 0;
        p->isEmpty = i == emptySlot ? 1 : 0;
    }
    mrlSetByte3(23);
}

TEST_F(ResidentPanels, SquadRows) {
    struct { int available, empty, rows; } cases[] = {{14, -1, 11}, {11, -1, 11}, {11, 3, 10}, {0, -1, 0}};
    for (auto c : cases) {
        squad(0, c.available, c.empty);
        ldpSquadEnter(90);
        ldpSquadPoll();
        EXPECT_EQ(ldpSquadRowCount(), c.rows) << c.available << " available, empty " << c.empty;
        EXPECT_EQ(ldpSquadIsVisible(), 1);
        EXPECT_EQ(ldpSquadRowShown(25 + 11), 0) << "row 11 stays hidden";
        ldpSquadLeave();
    }
    EXPECT_EQ(ldpSquadIsVisible(), 0);
}

TEST_F(ResidentPanels, FormationMarkersOfAFourFourTwo) {
    squad(0, 18, -1);
    SideTacticsRecord* st = mtdSideTactics(0);
    const u8 codes[11] = {0, 1, 4, 6, 7, 10, 11, 12, 13, 36, 37};
    const u8 coords[20] = {12, 20, 12, 40, 12, 64, 12, 84, 28, 10, 28, 38, 28, 66, 28, 94, 44, 40, 44, 64};
    std::memcpy(st->curCodes, codes, 11);
    std::memcpy(st->curCoords, coords, 20);
    ldpFormEnter(90);
    // Worked out from the sample anchors: pitch (-150, -96) 300 x 200 (17 down and 20 short for side 0),
    // near corners at x -110/110, far corners -150/150 200 below, each widened by 20.
    // Four defenders with a code 4 among them: every other outfield player 10 further up.
    struct { int k; f32 x, y; } cases[] = {
        {0, 0.0f, -79.0f},          // the keeper on the middle of the goal line
        {2, 32.31f, -34.0f},        // the code-4 defender, not moved up
        {1, 86.15f, -24.0f},        // right back
        {4, -86.15f, -24.0f},       // left back
        {6, 41.28f, 36.0f},         // a centre midfielder
        {9, 38.46f, 96.0f},         // the forwards
        {10, -38.46f, 96.0f},
    };
    for (auto c : cases) {
        const f32* b = ldpFormMarkerBase(c.k);
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(b[0], c.x, 0.05f) << c.k;
        EXPECT_NEAR(b[1], c.y, 0.05f) << c.k;
    }
    // a request while the markers move in jumps to the full panel
    for (int i = 0; i < 60 && ldpFormPoll() == 0;) ++i;
    ldpRequest(kLdpStop);
    EXPECT_EQ(pollsToFinish(ldpFormPoll, 200), 79) << "the full panel's hold of 60, then the fade-out";
    ldpFormLeave();
}

TEST_F(ResidentPanels, GroupCardTable) {
    gwbGet()->gameMode = GAME_MODE_COMPETITION;
    const LpoStandingRow rows[5] = {{1, 300, 0, 0, 1234, 2734, 999, 1},
                                    {2, 1, 1, 1, 3, 3, 4, 2},
                                    {3, 0, 0, 0, 0, 0, 0, 3},
                                    {4, 0, 0, 0, 0, 0, 0, 4},
                                    {5, 0, 0, 0, 0, 0, 0, 5}};
    u8 results[2][5][5] = {};
    results[0][1][0] = 1;
    results[1][1][0] = 2;
    results[0][0][1] = 9;   // no such code: an empty cell
    lpoSetGroup(rows, results, 2);
    const auto msgs = msgw::writeMessages({{0x36, {{0x4b, 0, "W"}, {0x4c, 0, "D"}, {0x6e, 0, "L"}}}}, false);
    void* m = memAllocAny(u32(msgs.size()));
    std::memcpy(m, msgs.data(), msgs.size());
    ASSERT_EQ(msgBuildTable(0x30008, m, u32(msgs.size()), memGetCurrentHeap()), 1);
    use(10);   // a set with a value
    cardOpen(40);
    ASSERT_EQ(cardStepIndex(), 0);
    auto text = [](int slot) { return std::string(cardNodeText(slot) ? cardNodeText(slot) : "(none)"); };
    EXPECT_EQ(text(8), "99") << "wins: 300 stored as 255, shown at most 99";
    EXPECT_EQ(text(26), "999") << "goals for 1234";
    EXPECT_EQ(text(44), "-999") << "goal difference -1500";
    EXPECT_EQ(text(2), "1");
    EXPECT_EQ(text(49), "W D") << "cell (1, 0) over two legs";
    EXPECT_EQ(text(59), "   ") << "cell (0, 1) with no result: no first mark, two spaces for the second";
    EXPECT_EQ(pollsToFinish(cardPoll, 200), 43) << "as the info panel's 34, with a hold of 10 frames for 1";
    cardClose();
    // outside a group match: an empty table
    gwbGet()->gameMode = GAME_MODE_EXHIBITION;
    cardOpen(40);
    EXPECT_EQ(text(26), " 0");
    EXPECT_EQ(text(49), " ");
}

}  // namespace
