// Block A's presentation lookups and the two forms of the players' condition.
#include "mode_rig.h"

#include "competition/career_players.h"
#include "competition/career_presentation.h"
#include "competition/career_record.h"
#include "competition/condition_source.h"
#include "competition/mode_settings.h"

namespace {

class CareerPresentation : public moderig::Fixture {};

TEST_F(CareerPresentation, EventPicturesByStateAndLeague) {
    struct Case {
        u8 state;
        u32 event, league;
        u8 picture;
    } cases[] = {
        {0, 0, 0, 11},  {0, 5, 4, 5},    {0, 2, 1, 17},  {0, 19, 2, 29}, {0, 22, 0, 23}, {0, 14, 0, 34},
        {0, 16, 3, 33}, {0, 7, 0, 128},  {0, 0, 5, 0},   {0, 30, 1, 12},   // 26 and above read as event 0
        {1, 0, 0, 7},   {1, 15, 0, 34},  {2, 1, 0, 128},
    };
    for (const Case& c : cases) {
        moderig::a(kSeasonStateOffset)[0] = c.state;
        EXPECT_EQ(mdaEventPicture(c.event, c.league), c.picture) << int(c.state) << " " << c.event << " " << c.league;
    }
}

TEST_F(CareerPresentation, EventLeaguesFromThePlayersLeague) {
    struct Case {
        u8 state;
        u32 event, league;
        u8 id;
    } cases[] = {
        {0, 0, 2, 13}, {0, 9, 6, 11},   // rows 0 and 1 take their first entry past league 4
        {0, 1, 1, 17}, {0, 18, 4, 27}, {0, 18, 5, 0}, {0, 7, 0, 34}, {0, 16, 0, 33},
        {1, 3, 2, 7},  {0, 26, 0, 0},
    };
    for (const Case& c : cases) {
        moderig::a(kSeasonStateOffset)[0] = c.state;
        EXPECT_EQ(mdaEventLeagueId(c.event, c.league), c.id) << int(c.state) << " " << c.event << " " << c.league;
    }
}

TEST_F(CareerPresentation, MonthColourAndTransitionWithoutTheOverlays) {
    EXPECT_EQ(mdaCurrentMonth(), 0);   // the career overlay is not loaded
    moderig::a(12 + 2)[0] = 26;
    EXPECT_EQ(mdaCurrentMonth(), 1);
    u8 rgba[4] = {};
    mdaTeamColour(0xffff, rgba);
    EXPECT_EQ(rgba[0] & rgba[1] & rgba[2] & rgba[3], 255);
    EXPECT_EQ(mdaTransitionPicture(), 20239u);
    gwbSetGameMode(GAME_MODE_CAREER);
    EXPECT_EQ(mdaTransitionPicture(), 20281u);
    EXPECT_EQ(mdaTransitionPictureB(), 121);
    onlSetOnline(1);
    EXPECT_EQ(mdaCurrentMonth(), 0);
}

// The squad entry's condition nibble, and the per-player query behind its switch.
TEST_F(CareerPresentation, ConditionsOfBothForms) {
    u8* slot = moderig::a(385044 + 1300 * 4);
    slot[484 + 24 * 6 + 16] = 0x23;
    EXPECT_EQ(mdaPlayerCondition(4, 6), 3);
    EXPECT_EQ(mdaPlayerCondition(4, 32), 0);
    EXPECT_EQ(mdaPlayerCondition(181, 0), 0);
    u8* base = moderig::a(659264 + 24 * 100);   // base player 100's status entry
    base[14] = 4;
    EXPECT_EQ(mdaPlayerCondition(100u), 0);
    mdaSetQuerySwitch(1);
    EXPECT_EQ(mdaPlayerCondition(100u), 5);
}

}  // namespace
