// The competition catalogue of block B, with the league programme and the
// league-common stand-ins loaded for the calendar and phase answers.
#include "mode_rig.h"

#include "../overlays/overlay_rig.h"
#include "competition/competition_catalogue.h"
#include "overlays/league_common/league_common.h"
#include "overlays/league_prog/league_prog.h"
#include "players/special_match.h"

extern const StandIn kLpoStandIn;
extern const StandIn kLcoStandIn;

namespace {

class Catalogue : public ovlrig::Rig {
protected:
    void SetUp() override {
        ovlrig::Rig::SetUp();
        putStandIn(kLpoStandIn);
        putStandIn(kLcoStandIn);
        ASSERT_EQ(loadNow(kLpoOverlay), 1);
        ASSERT_EQ(loadNow(kLcoOverlay), 1);
        moderig::layBlocks(false);
    }
    // The current competition's id is byte 2 of the record at offset 12 of block B. Writing it
    // directly skips the side effects of mdbSetCurrentCompetition.
    void setCurrent(u8 id) { moderig::b(12 + 2)[0] = id; }
    // Sets which stage counts as the cup stage and which as the league stage.
    void setRefs(u8 cupStage, u8 leagueStage) {
        u8* refs = mem::ptr(moderig::areaBase(6) + moderig::kStageRefsBAt);
        refs[10684] = cupStage;
        refs[10685] = leagueStage;
    }
};

TEST_F(Catalogue, SeasonMonthsRunFromAugustToJune) {
    setRefs(1, 0);
    struct Case {
        // With 19 rounds to the half and 38 in all, competition 11 goes from month 8 at round 0
        // through month 1 at round 19 to month 6 at round 38.
        u8 competition, round, month;
    } cases[] = {{11, 0, 8}, {11, 19, 1}, {11, 38, 6}, {12, 1, 8}, {12, 20, 1}, {19, 5, 1}, {0, 3, 6},
                 {3, 0, 7},  {42, 0, 10}, {40, 3, 9},  {40, 6, 1}, {52, 12, 3}, {54, 9, 10}};
    for (const Case& c : cases) {
        setCurrent(c.competition);
        // Both stages get the same round and lengths, so a case gives the same month whichever of
        // the two references its competition follows.
        lpoSetStage(0, c.round, 19, 38);
        lpoSetStage(1, c.round, 19, 38);
        EXPECT_EQ(mdbCompetitionMonth(), c.month) << int(c.competition) << " round " << int(c.round);
    }
    setCurrent(11);
    lpoSetStage(0, 5, 0, 0);
    EXPECT_EQ(mdbCompetitionMonth(), 1);   // no half-season length
    setCurrent(28);
    // Month 8 plus five is 13, which wraps past December to 1.
    lpoSetCalendarDate(150);                // five months past August
    EXPECT_EQ(mdbCompetitionMonth(), 1);
    onlSetOnline(1);
    EXPECT_EQ(mdbCompetitionMonth(), 1);
}

TEST_F(Catalogue, BecomingCurrentSetsThePresentationClass) {
    lpoSetPhaseKind(3);
    mdbSetCurrentCompetition(31);
    EXPECT_EQ(mdbPresentationClass(), 5);
    gwbSetGameMode(GAME_MODE_CAREER_LEAGUE);
    // In this mode competition 36 leaves special flag A at 3, the same value as the phase kind set
    // above. The change to 65 must bring it back to 0, so nothing lingers from the earlier
    // competition.
    mdbSetCurrentCompetition(36);
    EXPECT_EQ(mdbPresentationClass(), 0);
    EXPECT_EQ(mmsGetSpecialFlagA(), 3);
    mdbSetCurrentCompetition(65);
    EXPECT_EQ(mdbPresentationClass(), 8);
    EXPECT_EQ(mmsGetSpecialFlagA(), 0);
    EXPECT_EQ(mdbCurrentCompetition(), 65);
    EXPECT_EQ(mdbCompetitionGroup(), 7);
}

TEST_F(Catalogue, KindsLeaguesAndNames) {
    EXPECT_EQ(mdbCompetitionKind(6), 3);
    EXPECT_EQ(mdbCompetitionKind(60), 6);
    EXPECT_EQ(mdbCompetitionKind(67), kCompetitionKindUnknown);
    EXPECT_EQ(mdbCompetitionLeague(28, 3), 2u);
    // For competition 29 the second argument selects the league: 1 gives 17 and 9 gives 20.
    EXPECT_EQ(mdbCompetitionLeague(29, 1), 17u);
    EXPECT_EQ(mdbCompetitionLeague(29, 9), 20u);
    EXPECT_EQ(mdbCompetitionLeague(70, 0), 23u);
    // Id 70 has no name of its own and shares the one of competition 0.
    EXPECT_STREQ(mdbCompetitionName(70), mdbCompetitionName(0));
    moderig::b(12 + 8670)[0] = 59;
    EXPECT_EQ(mdbSecondCompetitionClass(), 2);
    // The block still holds the values that answered a moment ago. Online, the kind becomes the
    // absent value, which is distinct from the unknown one given for id 67.
    onlSetOnline(1);
    EXPECT_EQ(mdbCompetitionKind(6), kCompetitionKindAbsent);
    EXPECT_EQ(mdbSecondCompetitionClass(), 4);
    EXPECT_EQ(mdbCompetitionGroup(), 19);
}

TEST_F(Catalogue, PicturesAndPresentationIdsByMode) {
    gwbSetGameMode(GAME_MODE_CUP);
    setCurrent(22);
    // A competition can lack a picture, answered with -1, and still have a presentation id.
    EXPECT_EQ(mdbCompetitionPicture(), -1);
    EXPECT_EQ(mdbCompetitionPresId(GAME_MODE_CUP), 203);
    setCurrent(18);
    EXPECT_EQ(mdbCompetitionPicture(), 20418);
    gwbSetGameMode(GAME_MODE_LEAGUE);
    setCurrent(63);
    lcoSetCompetitionId(80);
    // Only the match sub-kind changes between the two pairs of checks: 10 gives picture 20000 and
    // id 2, while 3 gives 20002 and 1.
    lcoSetMatchSubKind(10);
    EXPECT_EQ(mdbCompetitionPicture(), 20000);
    EXPECT_EQ(mdbCompetitionPresId(GAME_MODE_LEAGUE), 2);
    lcoSetMatchSubKind(3);
    EXPECT_EQ(mdbCompetitionPicture(), 20002);
    EXPECT_EQ(mdbCompetitionPresId(GAME_MODE_LEAGUE), 1);
    gwbSetGameMode(16);
    EXPECT_EQ(mdbCompetitionPicture(), 20328);
    EXPECT_EQ(mdbModePresId(4), 222);
    EXPECT_EQ(mdbModePresId(9), -1);
}

TEST_F(Catalogue, CommentaryClassByMode) {
    struct Case {
        // The rows for mode 1 vary the id alone. The three rows for mode 4 with id 30 vary the
        // phase alone: 3, 1 and 0 give classes 3, 5 and 4.
        u8 mode, id, phase, cls;
    } cases[] = {{0, 15, 0, 0}, {1, 15, 0, 4}, {1, 20, 0, 5}, {1, 24, 0, 3}, {1, 40, 0, 2},
                 {4, 30, 3, 3}, {4, 30, 1, 5}, {4, 30, 0, 4}, {4, 33, 0, 2}, {4, 37, 0, 3}, {9, 1, 0, 2}};
    for (const Case& c : cases) {
        gwbSetGameMode(c.mode);
        lpoSetPhaseKind(c.phase);
        EXPECT_EQ(mdbCommentaryClass(c.id), c.cls) << int(c.mode) << " " << int(c.id);
    }
    gwbSetGameMode(GAME_MODE_LEAGUE);
    // The argument below is 0, so the running competition is set explicitly before asking.
    setCurrent(64);
    EXPECT_EQ(mdbCommentaryClass(0), 3);
}

}  // namespace
