// The knockout of a large party, drawn from the pairing order.
#include "net/party_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each member's part: "P<entry><side>" plays, "W<entry>" watches, "-" waits,
// "x" is out, "C" the champion.
std::string roles(const PartyPlan& p) {
    std::string out;
    for (int m = 0; m < p.members; ++m) {
        const PartyRole r = partyPlanRole(p, m);
        if (!out.empty()) out += ' ';
        switch (r.kind) {
        case PartyRoleKind::Play: out += "P" + std::to_string(r.entry) + std::to_string(r.side); break;
        case PartyRoleKind::Watch: out += "W" + std::to_string(r.entry); break;
        case PartyRoleKind::Wait: out += "-"; break;
        case PartyRoleKind::Out: out += "x"; break;
        case PartyRoleKind::Champion: out += "C"; break;
        }
    }
    return out;
}

// The first matches of 2..8 members, by member for the order 0..n-1 and for
// a shuffled one: pairs from the front of the order, the members left over
// straight into the next round (watching the match whose winner they meet),
// and two of those left over meeting at once when the bracket lets them.
TEST(PartyPlan, TheFirstMatchesOfTwoToEightMembers) {
    struct Case {
        int n;
        const char* order;
        const char* roles;
    };
    const Case cases[] = {
        {2, "01", "P00 P01"},
        {2, "10", "P01 P00"},
        {3, "012", "P10 P11 W1"},
        {3, "201", "P11 W1 P10"},
        {4, "0123", "P10 P11 P20 P21"},
        {5, "01234", "P30 P31 P20 W3 P21"},
        {6, "012345", "P30 P31 P50 P51 W3 W5"},
        {6, "530214", "P50 W3 P51 P31 W5 P30"},
        {7, "0123456", "P30 P31 P50 P51 P40 P41 W5"},
        {8, "01234567", "P30 P31 P50 P51 P40 P41 P60 P61"},
        {8, "76543210", "P61 P60 P41 P40 P51 P50 P31 P30"},
    };
    for (const Case& c : cases) {
        u8 order[8];
        for (int i = 0; i < c.n; ++i) order[i] = u8(c.order[i] - '0');
        PartyPlan p;
        ASSERT_TRUE(partyPlanBuild(&p, order, c.n)) << c.order;
        EXPECT_EQ(roles(p), c.roles) << c.order;
        // The side-0 member runs each match; its opponent and watchers follow it.
        for (int m = 0; m < c.n; ++m) {
            const PartyRole r = partyPlanRole(p, m);
            ASSERT_GE(r.entry, 0) << c.order << " member " << m;
            EXPECT_EQ(r.host, p.entry[r.entry][0]) << c.order << " member " << m;
            if (r.kind == PartyRoleKind::Play) {
                EXPECT_EQ(p.entry[r.entry][1 - r.side], r.opponent);
            }
        }
    }
}

// Eight members through the whole knockout, the side-1 member winning each
// match: the losers watch the match their winner plays next, at most four
// peers to a match, and the final's winner is the champion.
TEST(PartyPlan, EightMembersPlayThroughToTheChampion) {
    const u8 order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    PartyPlan p;
    ASSERT_TRUE(partyPlanBuild(&p, order, 8));
    for (int e : {3, 4, 5, 6}) ASSERT_TRUE(partyPlanSetWinner(&p, e, 1));
    EXPECT_EQ(roles(p), "W1 P10 W2 P20 W1 P11 W2 P21");
    int watchers[8];
    ASSERT_EQ(partyPlanWatchers(p, 1, watchers, 8), 2);
    EXPECT_EQ(watchers[0], 0);
    EXPECT_EQ(watchers[1], 4);
    ASSERT_TRUE(partyPlanSetWinner(&p, 1, 1));
    ASSERT_TRUE(partyPlanSetWinner(&p, 2, 1));
    // The final: the semi-finals' losers first, then one more to fill the peers.
    EXPECT_EQ(roles(p), "W0 W0 x W0 x P00 x P01");
    EXPECT_EQ(partyPlanWatchers(p, 0, watchers, 8), 3);
    EXPECT_FALSE(partyPlanDone(p));
    ASSERT_TRUE(partyPlanSetWinner(&p, 0, 1));
    EXPECT_TRUE(partyPlanDone(p));
    EXPECT_EQ(roles(p), "x x x x x x x C");
}

// Every outcome of knockouts of six to eight, from orders that put the host
// (member 0) anywhere: in each round the host plays or watches a match, so it
// is there to hand the round's records and results on, and a member left
// without a match waits only while the final is played.
TEST(PartyPlan, TheHostHasAMatchInEveryRoundAndOnlyTheFinalLeavesMembersWithout) {
    const u8 orders[3][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {5, 3, 7, 2, 1, 4, 0, 6}};
    for (int n = 6; n <= 8; ++n)
        for (const auto& full : orders) {
            u8 order[8];
            int k = 0;
            for (u8 m : full)
                if (m < n) order[k++] = m;
            // One bit a match: the side that wins it, matches taken in entry order round by round.
            for (u32 outcome = 0; outcome < 1u << (n - 1); ++outcome) {
                PartyPlan p;
                ASSERT_TRUE(partyPlanBuild(&p, order, n));
                int decided = 0;
                while (!partyPlanDone(p)) {
                    const bool final = partyPlanPlayable(p, 0);
                    const PartyRoleKind host = partyPlanRole(p, 0).kind;
                    ASSERT_TRUE(host == PartyRoleKind::Play || host == PartyRoleKind::Watch) << n << " " << outcome << " " << roles(p);
                    for (int m = 1; m < n && !final; ++m) {
                        const PartyRoleKind r = partyPlanRole(p, m).kind;
                        ASSERT_TRUE(r == PartyRoleKind::Play || r == PartyRoleKind::Watch) << n << " " << outcome << " " << roles(p);
                    }
                    int playable[kPartyPlanEntries], count = 0;
                    for (int e = 0; e < kPartyPlanEntries; ++e)
                        if (partyPlanPlayable(p, e)) playable[count++] = e;
                    ASSERT_GT(count, 0);
                    for (int i = 0; i < count; ++i) ASSERT_TRUE(partyPlanSetWinner(&p, playable[i], int(outcome >> decided++ & 1)));
                }
                EXPECT_EQ(decided, n - 1);
            }
        }
}

// Orders that are no permutation and counts outside 2..8 give no plan; a
// winner only for a match being played.
TEST(PartyPlan, BadOrdersAndWinnersAreRefused) {
    PartyPlan p;
    const u8 dup[3] = {0, 1, 1}, high[3] = {0, 1, 3}, ok[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_FALSE(partyPlanBuild(&p, dup, 3));
    EXPECT_FALSE(partyPlanBuild(&p, high, 3));
    EXPECT_FALSE(partyPlanBuild(&p, ok, 1));
    EXPECT_FALSE(partyPlanBuild(&p, ok, 9));
    EXPECT_FALSE(partyPlanBuild(&p, nullptr, 2));
    EXPECT_EQ(p.members, 0);
    EXPECT_EQ(partyPlanRole(p, 0).kind, PartyRoleKind::Wait);
    ASSERT_TRUE(partyPlanBuild(&p, ok, 6));
    EXPECT_FALSE(partyPlanSetWinner(&p, 1, 0));   // waits for entry 3's winner
    EXPECT_FALSE(partyPlanSetWinner(&p, 3, 2));
    EXPECT_FALSE(partyPlanSetWinner(&p, 7, 0));
    ASSERT_TRUE(partyPlanSetWinner(&p, 3, 0));
    EXPECT_FALSE(partyPlanSetWinner(&p, 3, 0));   // decided already
    EXPECT_EQ(partyPlanRole(p, 1).kind, PartyRoleKind::Watch);   // out, watching
    EXPECT_EQ(partyPlanRole(p, 6).kind, PartyRoleKind::Wait);    // no such member
}

}  // namespace
