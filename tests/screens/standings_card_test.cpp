// The group card's table: numbers clamped, cells of one or two legs, nothing
// outside a group match.
#include "menu/mode_support.h"
#include "overlays/league_prog/league_standings.h"
#include "runtime/game_work.h"
#include "screens/misc/loading_panels.h"
#include "screens/misc/standings_card.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CardTest : ::testing::Test {
    void TearDown() override {
        cardClose();
        gwbGet()->gameMode = 0;
        mnLoadStageSet(0);
    }
};

TEST_F(CardTest, NoSetValueBuildsNothing) {
    mnLoadStageSet(16);
    ASSERT_EQ(mnLoadStageValue(), 0);
    cardOpen(90);
    EXPECT_EQ(cardStepIndex(), -1);
    EXPECT_EQ(cardPoll(), 1);
}

}  // namespace
