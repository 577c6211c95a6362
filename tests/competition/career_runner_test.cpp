// Flow mode 8 over the overlay stand-ins: the career overlays loaded in
// order, the career's frames, and the way out to the next flow mode.
#include "mode_rig.h"

#include "../overlays/overlay_rig.h"
#include "competition/career_runner.h"
#include "competition/competition_record.h"
#include "competition/match_snapshot.h"
#include "competition/mode_settings.h"
#include "console/log.h"
#include "football/match_ball_setup.h"
#include "overlays/career/career.h"
#include "overlays/league_prog/league_prog.h"
#include "runtime/flow_state.h"

#include <algorithm>
#include <string>

extern const StandIn kFaoStandIn, kFaoScreenStandIn, kCmoCareerStandIn, kS1oStandIn, kCareerWorkStandIn, kLpoStandIn;

namespace {

class Runner : public ovlrig::Rig {
protected:
    void SetUp() override {
        ovlrig::Rig::SetUp();
        for (const StandIn* s : {&kFaoStandIn, &kFaoScreenStandIn, &kCmoCareerStandIn, &kS1oStandIn,
                                 &kCareerWorkStandIn, &kLpoStandIn, stiFind("league_work")})
            putStandIn(*s);
        onlSetOnline(0);
        gwbSetGameMode(GAME_MODE_CAREER);
        ASSERT_EQ(loadNow(16), 1);   // block A's pointer words
        mdaRunnerReset();
        flowReset();
        flowSetMode(0, FLOW_MODE_A_HUB);
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        logCapture(false);
        ovlrig::Rig::TearDown();
    }
    // Runner frames until it hands over or the frames run out.
    int run(int max) {
        int n = 0;
        for (; n < max && flowGetMode(0) == FLOW_MODE_A_HUB; ++n) {
            mdaRunner();
            fileFrameService();
        }
        return n;
    }
    void runTo(u8 state) {
        for (int n = 0; n < 200 && mdaRunnerState() != state; ++n) {
            mdaRunner();
            fileFrameService();
        }
        ASSERT_EQ(mdaRunnerState(), state);
    }
    // Back from a played match with its snapshot's score: the career's next step.
    void backFromMatch(u16 home, u16 away) {
        mdaClearSnapshot();
        wrU16(mdaSnapshot(), home);
        wrU16(mdaSnapshot() + 2, away);
        faoAfterMatchA();
        flowSetMode(0, FLOW_MODE_A_HUB);
        runTo(7);
        mdaRunner();
    }
    bool logged(const std::string& text) {
        const auto lines = logCaptured();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

TEST_F(Runner, LoadsTheCareerOverlaysPlaysTheSeasonAndLeavesToTheMainMenu) {
    ASSERT_NE(mdaBlock(), nullptr);
    runTo(7);
    EXPECT_EQ(ovlGetAreaOverlay(10), 39);
    EXPECT_EQ(ovlGetAreaOverlay(9), 36);
    EXPECT_EQ(ovlGetAreaOverlay(13), 49);
    EXPECT_EQ(ovlGetAreaOverlay(3), 26);
    EXPECT_EQ(mdaIsActive(), 1);
    mdaRunner();   // the season is built
    const StageRecord* s = compStageRecord(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rounds, 6);
    // The opening round sends the player's match to be played.
    mdaRunner();
    EXPECT_TRUE(logged("career: own match, slot "));
    EXPECT_LT(run(100), 100);
    EXPECT_EQ(flowGetMode(0), FLOW_MATCH_PREP);
    EXPECT_EQ(s->currentRound, 0);
    EXPECT_EQ(ovlGetAreaOverlay(5), 16) << "block A stays through the match";
    // The snapshot as the engine's end hook leaves it, 2-1 to the home side.
    backFromMatch(2, 1);
    EXPECT_TRUE(logged("  2-1"));
    EXPECT_TRUE(logged("career: own match entered, slot "));
    EXPECT_EQ(s->currentRound, 1);
    // The week's cup match of the player's club goes out after the round.
    EXPECT_TRUE(logged("career: cup leg, slot "));
    EXPECT_LT(run(100), 100);
    EXPECT_EQ(flowGetMode(0), FLOW_MATCH_PREP);
    // It comes back level without a series: a quick one puts a side through.
    backFromMatch(1, 1);
    EXPECT_TRUE(logged("career: own cup leg entered, slot "));
    EXPECT_TRUE(logged("career: cup tie won by slot "));
    EXPECT_EQ(s->currentRound, 2);
    for (int r = 2; r < 6; ++r) mdaRunner();
    EXPECT_FALSE(logged("career: the own match gave no result"));
    EXPECT_EQ(compStagePlayed(0), 1);
    EXPECT_FALSE(logged("career: final table"));
    EXPECT_LT(run(100), 100);
    EXPECT_TRUE(logged("career: final table after round 6 of 6"));
    EXPECT_TRUE(logged("career: exit 1"));
    EXPECT_EQ(flowGetMode(0), FLOW_MAIN_MENU);
    EXPECT_EQ(mdaIsActive(), 0);
    EXPECT_EQ(mdaRunnerState(), 0);
    frames();
    EXPECT_EQ(ovlGetAreaOverlay(kLpoArea), 17) << "the league overlays follow an exit to the main menu";
}

TEST_F(Runner, ExitChoicesRouteToTheirFlowModes) {
    struct Case {
        u8 exit;
        s32 mode;
    } cases[] = {{2, FLOW_MATCH_PREP}, {3, FLOW_SETUP_SUB}, {4, FLOW_ENDING}};
    for (const Case& c : cases) {
        flowSetMode(0, FLOW_MODE_A_HUB);
        gwbSetGameMode(GAME_MODE_CAREER);
        mdaSetBallChoice(5);
        runTo(7);
        mdaSetExitByte(c.exit);
        EXPECT_LT(run(50), 50) << int(c.exit);
        EXPECT_EQ(flowGetMode(0), c.mode) << int(c.exit);
        if (c.exit == 3) {
            EXPECT_EQ(gwbGameMode(), GAME_MODE_TRAINING);
        }
        if (c.exit == 4) {
            EXPECT_EQ(dbMatchBall(), 5);
        }
        EXPECT_EQ(ovlIsAreaReady(10), 0) << "the career overlays are released";
        EXPECT_EQ(ovlIsAreaReady(9), 0);
    }
}

}  // namespace
