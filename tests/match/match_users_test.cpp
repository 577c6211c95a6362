// Match users: who controls a side, and the actor a locked user holds.
#include "match_rig.h"

#include "football/match_team_data.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/match_input.h"
#include "matchview/motion.h"

#include "match/match_users.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

// Each test starts from a booted match prepared with seed 1 and its actors set up, since a locked
// user is matched to an actor of his side. The tests then feed user choices through one helper and
// read back the resulting user block, side control and actor numbers.
class MatchUsers : public ::testing::Test {
protected:
    void SetUp() override {
        matchrig::boot();
        ASSERT_TRUE(matchrig::prepare(1));
        mchSetupActors();
    }
    void TearDown() override { matchrig::halt(); }
    // Entries not listed stay zeroed, so those users choose no side. The list must not be longer
    // than kMatchUsers, as nothing here checks it.
    static void choose(std::initializer_list<UserChoice> list) {
        UserChoice e[kMatchUsers] = {};
        int n = 0;
        for (const UserChoice& c : list) e[n++] = c;
        mchApplyUserChoices(e);
    }
};

TEST_F(MatchUsers, ComputerSides) {
    // The sign of the choice picks the side, negative for side 0 and positive for side 1. Only
    // magnitudes 1 and 3 take a side from the computer here: -3 gives 0, 1, while -2 and 10 leave
    // both at 1.
    struct Case {
        s8 choice;
        int side0, side1;
    };
    // magnitude 2 is a secondary user, 3 an owner, 4 a user without a controller
    const Case cases[] = {{0, 1, 1}, {-1, 0, 1}, {1, 1, 0}, {-2, 1, 1}, {3, 1, 0}, {-3, 0, 1}, {-4, 1, 1}, {10, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.choice));
        choose({UserChoice{c.choice, 1, 0, 0, 0}});
        EXPECT_EQ(mchIsSideComputer(0), c.side0);
        EXPECT_EQ(mchIsSideComputer(1), c.side1);
    }
    choose({UserChoice{-3, 1, 0, 0, 0}});
    EXPECT_EQ(mchUserBlock()->sideOwner[0], 0);
    EXPECT_EQ(mchUser(0)->userNo, 255);   // an owner entry places no user
}

TEST_F(MatchUsers, SwitchingUsersFindTheirNextSideUser) {
    // Users 0 and 2 switch on side 0, so each is the other's next. User 1 is locked to slot 3,
    // which leaves side 1 without a switching user, hence 255.
    choose({UserChoice{-1, 1, 5, 6, 0}, UserChoice{1, 0, 0, 0, 3}, UserChoice{-1, 1, 0, 0, 0}});
    const MatchUserBlock* b = mchUserBlock();
    EXPECT_EQ(b->users[0].nextSideUser, 2);
    EXPECT_EQ(b->users[2].nextSideUser, 0);
    EXPECT_EQ(b->users[0].setupA, 5);
    EXPECT_EQ(b->users[0].setupB, 6);
    EXPECT_EQ(b->firstSwitchUser[0], 0);
    EXPECT_EQ(b->firstSwitchUser[1], 255);
    EXPECT_EQ(b->users[1].lockedSlot, 3);
    EXPECT_EQ(b->users[1].pad, 1);
}

TEST_F(MatchUsers, LockedUsersFindTheirActorUnderTheEnds) {
    const SideTeamRecord* t0 = mtdSideTeam(0);
    const SideTeamRecord* t1 = mtdSideTeam(1);
    for (u8 ends : {0, 1}) {
        SCOPED_TRACE(int(ends));
        // The ends must be set before the actors are set up, and the choices applied last, because
        // the search runs over the actors as placed. With swapped ends side 0 starts at actor 12
        // instead of 1.
        mchRun()->endsSwapped = ends;
        mchSetupActors();
        choose({UserChoice{-1, 0, 0, 0, t0->order[4]}, UserChoice{1, 0, 0, 0, t1->order[2]}});
        const MatchUser* u0 = mchUser(0);
        const MatchUser* u1 = mchUser(1);
        ASSERT_NE(u0->actor, 255);
        EXPECT_EQ(mchActor(u0->actor)->slot, t0->order[4]);
        EXPECT_EQ(mchActor(u1->actor)->team, 1);
        EXPECT_EQ(u0->firstActor, ends ? 12 : 1);
        EXPECT_EQ(u1->firstActor, ends ? 1 : 12);
    }
    // a player off the pitch: no actor
    mchActor(mchUser(0)->actor)->controller->active = 0;
    // The result is 0 here and for the switching user below, so only the stored actor tells the
    // two cases apart: 255 against an untouched 7.
    EXPECT_EQ(mchFindUserActor(0), 0);
    EXPECT_EQ(mchUser(0)->actor, 255);
    // a switching user keeps what he has
    mchSetUserActor(2, 7);
    mchUser(2)->switchMode = 4;
    EXPECT_EQ(mchFindUserActor(2), 0);
    EXPECT_EQ(mchGetUserActor(2), 7);
}

// A locked user's pad steers his player; with that player off the pitch it
// steers the one a switching user of his side would.
TEST_F(MatchUsers, ALockedUsersPadFallsBackWhileHisPlayerIsOff) {
    const u8 slot = mtdSideTeam(0)->order[4];
    choose({UserChoice{-1, 0, 0, 0, slot}, UserChoice{1, 1, 0, 0, 0}, UserChoice{-1, 1, 0, 0, 0}});
    const u32 own = mchPadActor(0);
    ASSERT_NE(own, 0u);
    EXPECT_EQ(mchActor(own)->slot, slot);
    mchActor(own)->controller->active = 0;
    // The refresh comes after the player is deactivated, so that the pad is resolved again. User
    // 2, switching on the same side, gives the expected actor.
    mchRefreshUserActors();
    const u32 now = mchPadActor(0);
    EXPECT_NE(now, 0u);
    EXPECT_NE(now, own);
    EXPECT_EQ(now, mchPadActor(2));
    EXPECT_EQ(mchActor(now)->team, 0);
}

TEST_F(MatchUsers, AccessorsIgnoreUsersOutsideTheBlock) {
    const MatchUserBlock before = *mchUserBlock();
    mchSetUserPad(8, 3);
    mchSetUserActor(-1, 3);
    mchSetUserAux(200, 3);
    mchClearUserActor(8);
    EXPECT_EQ(std::memcmp(&before, mchUserBlock(), sizeof before), 0);
    EXPECT_EQ(mchGetUserPad(8), 255);
    EXPECT_EQ(mchGetUserActor(9), 255);
    EXPECT_EQ(mchUser(8), nullptr);
    // An index inside the block does store its value.
    mchSetUserAux(3, 9);
    EXPECT_EQ(mchGetUserAux(3), 9);
}

}  // namespace
