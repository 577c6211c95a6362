// The current event's lookups: groups, tiers, stage and cup checks and the
// companion record's switches.
#include "mode_rig.h"

#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_events.h"
#include "competition/career_meetings.h"
#include "competition/career_record.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "screens/misc/pause_menu.h"

#include <cstring>
#include <vector>

namespace {

using namespace moderig;

// Checks the career's lookups against hand-written records: event groups and tiers, round and
// final checks, meeting records, player rankings and the pause's event kind. The fixture selects
// career mode and lays the companion and competition records in area 5; each test then writes
// bytes straight into those records and reads them back through the lookups. Most answers depend
// on global state, namely the game mode, the current event, the season bytes and the online
// switch, so a test sets these before it asks. The meeting and ranking suites are aliases of the
// same fixture.
constexpr u32 kCompanionAt = 0x5300;

class CareerEvents : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        gwbSetGameMode(GAME_MODE_CAREER);
        // Offsets 8 and 16 of block A's pointer table are aimed at the companion and the
        // competition record before the companion is cleared. The cup bracket's pointer at offset
        // 24 is left to the test that needs it.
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
    // Group A and the match kind read the current event, while group B takes the event as its
    // argument, so the event has to be set before the first and third checks.
    for (const Case& c : cases) {
        mdaSetCurrentEvent(c.event);
        EXPECT_EQ(mdaEventGroupA(), c.groupA) << int(c.event);
        EXPECT_EQ(mdaEventGroupB(c.event), c.groupB) << int(c.event);
        EXPECT_EQ(mdaEventMatchKind(), c.matchKind) << int(c.event);
    }
    // Season byte 9 moves event 0's tier while the state byte is 0: 0 gives 4, 1 gives 5, 3 gives
    // 3. With state 1, byte 9 at 1 gives 4 instead of 5.
    struct Tier {
        u8 event, state, league, tier;
    } tiers[] = {{0, 0, 0, 4}, {0, 0, 1, 5}, {5, 0, 2, 5}, {0, 0, 3, 3}, {0, 0, 9, 4}, {0, 1, 1, 4},
                 {5, 2, 1, 2}, {8, 0, 0, 4}, {14, 0, 0, 3}, {2, 0, 0, 2}};
    for (const Tier& t : tiers) {
        mdaSetSeasonStateByte(t.state);
        mdaSetSeasonByte9(t.league);
        EXPECT_EQ(mdaEventTier(t.event), t.tier) << int(t.event) << " " << int(t.state) << " " << int(t.league);
    }
    // The last row left both season bytes at 0, for which event 0 had tier 4 in the career; modes
    // 5 and 2 answer 0 and 2 instead.
    gwbSetGameMode(5);
    EXPECT_EQ(mdaEventTier(0), 0);
    gwbSetGameMode(2);
    EXPECT_EQ(mdaEventTier(0), 2);
    EXPECT_EQ(mdaEventIsMarkedCup(20), 1);
    EXPECT_EQ(mdaEventIsMarkedCup(21), 0);
}

TEST_F(CareerEvents, StageRoundChecksFollowTheEventSet) {
    // Rounds count from 0, so 5 is the last of 6. Events 0 and 6 are answered by the stage check
    // and event 14 by the event check; each check gives 0 for the other's events.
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
    // Bit 2 of the word at byte 56 switches on id 62 and leaves 63 off, whereas id 12 was on with
    // the whole companion zeroed.
    wrU32(mdaCompanion() + 56, 1u << 2);
    EXPECT_EQ(mdaCompetitionIdEnabled(62), 1);
    EXPECT_EQ(mdaCompetitionIdEnabled(63), 0);
    EXPECT_EQ(mdaCompetitionIdEnabled(67), 1);
    wrU32(mdaCompanion() + 36, 1u << 25);
    EXPECT_EQ(mdaMatchRecordFlag25(), 1);
    mdaSetCurrentEvent(7);
    EXPECT_EQ(mdaEventKindOfCurrent(), 1);
    EXPECT_EQ(mdaCurrentEventOrZero(), 7);
    // The bit and event 7 are still stored, yet online each lookup falls back to its absent
    // answer, which is 255 for the event kind and 0 for the others.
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
    // Byte 2 of a team slot marks the player's club. Slot 5 is the final's second entry, so
    // marking it is not enough; marking slot 4, the first entry, is.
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

namespace {

using CareerMeetings = CareerEvents;

TEST_F(CareerMeetings, StoredByOpponentWithSideRoundAndTheSourceCopied) {
    mdaClearMeetingRecords();
    EXPECT_EQ(mdaMeetingRecord(18)[0], 255);
    // Byte 1 packs the round above two side bits, so a cleared record reads as round 38, side 0:
    // 38 * 4 = 152. The store below gives 5 * 4 + 1 = 21.
    EXPECT_EQ(mdaMeetingRecord(18)[1], 152);
    EXPECT_EQ(mdaMeetingRecord(19), nullptr);
    compStageRecord(0)->currentRound = 5;
    mdaSetCurrentEvent(0);
    std::vector<u8> src(kMeetingRecordBytes, 0);
    // These 36 bytes land two places later in the record, behind the opponent and round bytes:
    // src[35] becomes r[37]. Everything from offset 38 keeps its offset, up to the last byte at
    // 112 + 3744 - 1 = 3855.
    for (u32 i = 0; i < 36; ++i) src[i] = u8(i + 1);
    for (u32 k = 0; k < 36; ++k) wrU16(&src[38 + 2 * k], u16(1000 + k));
    src[112] = 0xab;
    src[112 + 2 * 18 * 13 * 8 - 1] = 0xcd;

    mdaStoreMeeting(src.data(), 0, 40, 1);
    u8* r = mdaMeetingRecordOf(40);
    ASSERT_EQ(r, mdaMeetingRecord(0));
    EXPECT_EQ(r[1], (5 << 2) | 1);
    EXPECT_EQ(r[2], 1);
    EXPECT_EQ(r[37], 36);
    EXPECT_EQ(rdU16(r + 38), 1000);
    EXPECT_EQ(rdU16(r + 38 + 70), 1035);
    EXPECT_EQ(r[112], 0xab);
    EXPECT_EQ(r[3855], 0xcd);
    // Side 1, place 17 is byte 1 * 18 + 17 = 35 of the source, which holds 36.
    EXPECT_EQ(mdaLastMeetingByte(1, 17), 36);
    EXPECT_EQ(mdaLastMeetingValue(0, 0), 1000);

    // The same opponent reuses its record; a twentieth opponent finds none.
    mdaStoreMeeting(src.data(), 0, 41, 0);
    mdaStoreMeeting(src.data(), 0, 40, 0);
    EXPECT_EQ(mdaFindMeetingRecord(40), 0);
    EXPECT_EQ(mdaHeader()[kLastMeetingHeaderByte], 0);
    for (u32 c = 42; c < 59; ++c) mdaStoreMeeting(src.data(), 0, c, 0);
    // Opponents 40 to 58 fill all 19 records. A free record carries 255 as its opponent, so
    // finding none for 255 means the table is full.
    EXPECT_EQ(mdaFindMeetingRecord(255), 255);
    mdaStoreMeeting(src.data(), 0, 99, 0);
    EXPECT_EQ(mdaMeetingRecordOf(99), nullptr);

    // Cup events and clubs past 178 keep no record; the summary still moves.
    mdaClearMeetingRecords();
    mdaSetCurrentEvent(2);
    // With no source the summary reads 255 for bytes and 0 for values, where src would give 1 and
    // 1000.
    mdaStoreMeeting(nullptr, 254, 40, 0);
    EXPECT_EQ(mdaMeetingRecordOf(40), nullptr);
    EXPECT_EQ(mdaLastMeetingByte(0, 0), 255);
    EXPECT_EQ(mdaLastMeetingValue(0, 0), 0);
    mdaSetCurrentEvent(0);
    mdaStoreMeeting(src.data(), 0, 179, 0);
    EXPECT_EQ(mdaMeetingRecordOf(179), nullptr);

    // The player's match: the opponent is the other side of the companion.
    mdaMatchUpHeader()[1] = 7;
    mdaCompanion()[kCompanionSide0Slot] = 12;
    mdaCompanion()[kCompanionSide0Slot + 1] = 7;
    mdaStoreLastMeeting(src.data(), 0);
    ASSERT_NE(mdaMeetingRecordOf(12), nullptr);
    EXPECT_EQ(mdaMeetingRecordOf(12)[1] & 3, 1);
}

}  // namespace

#include "competition/career_ranking.h"

namespace {

using CareerRanking = CareerEvents;

TEST_F(CareerRanking, LevelValuesShareARankAndTheLastRankAnswers) {
    // entry: player, club, value B, value A
    struct E {
        u16 player;
        u8 club, b, a;
    } entries[] = {{501, 30, 2, 9}, {502, 12, 1, 9}, {503, 7, 0, 7}, {504, 12, 0, 5}};
    for (u32 n = 0; n < 4; ++n) {
        u8* e = mdaRankEntry(n);
        wrU16(e, entries[n].player);
        e[2] = entries[n].club;
        e[4] = entries[n].b;
        e[5] = entries[n].a;
        // The list holds entry numbers, highest value A first. The values 9, 9, 7, 5 give ranks 1,
        // 1, 3, 4: value B does not split the tie, and rank 2 stays empty.
        mdaRankListA()[n] = u8(n);
    }
    mdaSetRankCountA(4);
    const u8 ranks[4] = {1, 1, 3, 4};
    for (u32 n = 0; n < 4; ++n) EXPECT_EQ(mdaRankInListA(entries[n].club, entries[n].player), ranks[n]) << n;
    EXPECT_EQ(mdaRankInListA(255, 501), 0);
    // Club and player must both match: player 501 is listed, but under club 30.
    EXPECT_EQ(mdaRankInListA(12, 501), 0);
    EXPECT_EQ(mdaValueAtRankA(1), 9);
    EXPECT_EQ(mdaValueAtRankA(2), 0) << "no group holds rank 2";
    EXPECT_EQ(mdaValueAtRankA(4), 5) << "the fourth of four entries is ranked";
    EXPECT_EQ(mdaValueAtRankA(5), 0);

    // Rank 1 is shared: a club of the match wins over another club, and a
    // club other than the player's own settles it.
    mdaCompanion()[kCompanionSide0Slot] = 12;
    mdaCompanion()[kCompanionSide0Slot + 1] = 7;
    mdaMatchUpHeader()[1] = 12;
    EXPECT_EQ(mdaPlayerAtRank(1, 1), 502);
    EXPECT_EQ(mdaPlayerAtRank(3, 1), 503);
    mdaCompanion()[kCompanionSide0Slot] = 40;
    EXPECT_EQ(mdaPlayerAtRank(1, 1), 501) << "no club of the match: the first entry";
    EXPECT_EQ(mdaPlayerAtRank(2, 1), 0);

    // The commentary's ranked values: the career's lists in game mode 13 only.
    for (u32 n = 0; n < 4; ++n) mdaRankListB()[n] = u8(n);
    mdaSetRankCountB(4);
    gwbSetGameMode(13);
    // The two readers take their arguments in opposite order: compContextValue takes the rank and
    // then a list counted from 0, compRankedValue a list counted from 1 and then the rank.
    EXPECT_EQ(compContextValue(1, 0), 9);
    EXPECT_EQ(compContextValue(1, 1), 2);
    EXPECT_EQ(compContextValue(2, 1), 1);
    EXPECT_EQ(compContextValue(1, 2), 0) << "no third list";
    EXPECT_EQ(compRankedValue(2, 1), 2) << "the second list's first rank";
    gwbSetGameMode(1);
    EXPECT_EQ(compContextValue(1, 0), 0);
    EXPECT_EQ(compRankedValue(2, 1), 0);
    gwbSetGameMode(13);

    EXPECT_EQ(mdaPlayerRoleSlot(1, 31), 4);
    mdaSetPlayerRoleSlot(1, 31, 2);
    EXPECT_EQ(mdaPlayerRoleSlot(1, 31), 2);
    // Online the answer is 4 even with 2 stored, so the clearing is checked offline.
    onlSetOnline(1);
    EXPECT_EQ(mdaPlayerRoleSlot(1, 31), 4);
    onlSetOnline(0);
    mdaClearPlayerRoleSlots();
    EXPECT_EQ(mdaPlayerRoleSlot(1, 31), 4);
}

// The pause's event-kind byte in the career: 0 for an event of a flagged
// kind (a cup tie, kind 4 or 6 and above), else the match record's bit 25;
// outside the career a flagged competition gives 0 whatever the record says.
TEST_F(CareerEvents, ThePausesEventKindByteByEventAndRecordBit) {
    struct Case {
        u8 mode, event;
        // The companion word at byte 36, which is 9 * 4. The row with every bit but 25 set shows
        // that no other bit counts.
        u32 word9;
        u8 kind;
    } cases[] = {
        {GAME_MODE_CAREER, 0, 1u << 25, 1}, {GAME_MODE_CAREER, 0, 0, 0},       {GAME_MODE_CAREER, 0, ~(1u << 25), 0},
        {GAME_MODE_CAREER, 2, 1u << 25, 0}, {GAME_MODE_CAREER, 26, 1u << 25, 0}, {0, 0, 1u << 25, 0},
    };
    // Event 26 has match kind 255, so it falls under the flagged kinds and gives 0 although bit 25
    // is set.
    for (const Case& c : cases) {
        gwbSetGameMode(c.mode);
        mdaSetCurrentEvent(c.event);
        wrU32(mdaCompanion() + 36, c.word9);
        EXPECT_EQ(PauseEventKind(), c.kind) << int(c.mode) << " event " << int(c.event) << " word " << c.word9;
    }
    gwbSetGameMode(GAME_MODE_CAREER);
}

}  // namespace
