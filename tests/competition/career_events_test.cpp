// The current event's lookups: groups, tiers, stage and cup checks and the
// companion record's switches.
#include "mode_rig.h"

#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_events.h"
#include "competition/career_record.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"

#include <cstring>

namespace {

using namespace moderig;

constexpr u32 kCompanionAt = 0x5300;

class CareerEvents : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        gwbSetGameMode(GAME_MODE_CAREER);
        setWord(areaBase(5) + kModeBlockAPointersOffset + 8, areaBase(5) + kCompanionAt);
        setWord(areaBase(5) + kModeBlockAPointersOffset + 16, blockAAddr() + kCompRecordOffset);
        std::memset(mdaCompanion(), 0, kCompanionSize);
    }
};

TEST_F(CareerEvents, GroupsTiersAndKindsByEvent) {
    struct Case {
        u8 event, groupA, groupB, matchKind;
    } cases[] = {{0, 3, 0, 0}, {1, 3, 1, 2}, {3, 0, 0, 0}, {5, 1, 0, 0}, {7, 3, 2, 1}, {12, 4, 3, 2},
                 {16, 0, 2, 1}, {17, 4, 4, 0}, {25, 4, 6, 1}, {26, 0, 0, 255}};
    for (const Case& c : cases) {
        mdaSetCurrentEvent(c.event);
        EXPECT_EQ(mdaEventGroupA(), c.groupA) << int(c.event);
        EXPECT_EQ(mdaEventGroupB(c.event), c.groupB) << int(c.event);
        EXPECT_EQ(mdaEventMatchKind(), c.matchKind) << int(c.event);
    }
    struct Tier {
        u8 event, state, league, tier;
    } tiers[] = {{0, 0, 0, 4}, {0, 0, 1, 5}, {5, 0, 2, 5}, {0, 0, 3, 3}, {0, 0, 9, 4}, {0, 1, 1, 4},
                 {5, 2, 1, 2}, {8, 0, 0, 4}, {14, 0, 0, 3}, {2, 0, 0, 2}};
    for (const Tier& t : tiers) {
        mdaSetSeasonStateByte(t.state);
        mdaSetSeasonByte9(t.league);
        EXPECT_EQ(mdaEventTier(t.event), t.tier) << int(t.event) << " " << int(t.state) << " " << int(t.league);
    }
    gwbSetGameMode(5);
    EXPECT_EQ(mdaEventTier(0), 0);
    gwbSetGameMode(2);
    EXPECT_EQ(mdaEventTier(0), 2);
    EXPECT_EQ(mdaEventIsMarkedCup(20), 1);
    EXPECT_EQ(mdaEventIsMarkedCup(21), 0);
}

TEST_F(CareerEvents, StageRoundChecksFollowTheEventSet) {
    compStageRecord(0)->rounds = 6;
    compStageRecord(0)->currentRound = 5;
    for (u8 e : {0, 6}) {
        mdaSetCurrentEvent(e);
        EXPECT_EQ(mdaStageAtLastRound(), 1);
        EXPECT_EQ(mdaEventAtLastRound(), 0);
    }
    mdaSetCurrentEvent(14);
    EXPECT_EQ(mdaEventAtLastRound(), 1);
    EXPECT_EQ(mdaStageAtLastRound(), 0);
    EXPECT_EQ(mdaEventNotStarted(), 0);
    compStageRecord(0)->currentRound = 0;
    EXPECT_EQ(mdaEventNotStarted(), 1);
    EXPECT_EQ(mdaStageNotStarted(), 0);
}

TEST_F(CareerEvents, CompanionSwitchesAndTheOnlineGuard) {
    EXPECT_EQ(mdaCompetitionIdEnabled(12), 1);
    EXPECT_EQ(mdaCompetitionIdEnabled(62), 0);
    wrU32(mdaCompanion() + 56, 1u << 2);
    EXPECT_EQ(mdaCompetitionIdEnabled(62), 1);
    EXPECT_EQ(mdaCompetitionIdEnabled(63), 0);
    EXPECT_EQ(mdaCompetitionIdEnabled(67), 1);
    wrU32(mdaCompanion() + 36, 1u << 25);
    EXPECT_EQ(mdaMatchRecordFlag25(), 1);
    mdaSetCurrentEvent(7);
    EXPECT_EQ(mdaEventKindOfCurrent(), 1);
    EXPECT_EQ(mdaCurrentEventOrZero(), 7);
    onlSetOnline(1);
    EXPECT_EQ(mdaMatchRecordFlag25(), 0);
    EXPECT_EQ(mdaEventKindOfCurrent(), 255);
    EXPECT_EQ(mdaCurrentEventOrZero(), 0);
    EXPECT_EQ(mdaEventGroupB(7), 0);
}

TEST_F(CareerEvents, FinalChecksAskTheCupOfTheEvent) {
    for (u32 s = 0; s < kModeTeamSlots; ++s) wrU16(mdaTeamSlot(s), u16(100 + s));
    setWord(areaBase(5) + kModeBlockAPointersOffset + 24, blockAAddr() + kCupBracketOffset);
    cupCreate(2, 0, 0, 0, 0);   // a final alone
    cupSetTeamTableEntry(0, 0, 4);
    cupSetTeamTableEntry(0, 1, 5);
    mdaSetSeasonByte1(0);
    mdaSetCurrentEvent(2);
    EXPECT_EQ(mdaEventStageCheck(), 1);
    EXPECT_EQ(mdaFinalCheck(), 0) << "no club of the player's in the final";
    mdaTeamSlot(5)[2] = 1;
    EXPECT_EQ(mdaFinalCheck(), 0) << "a single-legged final asks its side 1";
    mdaTeamSlot(4)[2] = 1;
    EXPECT_EQ(mdaFinalCheck(), 1);
    EXPECT_EQ(mdaEventFinalHasUser(), 1);   // round byte 1
    mdaSetCurrentEvent(0);
    EXPECT_EQ(mdaEventStageCheck(), 0);
    EXPECT_EQ(mdaFinalCheck(), 0);
}

}  // namespace
