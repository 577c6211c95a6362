// The user record: awards, completion, the save image, play time, and the
// play statistics over gathered matches.
#include "db_rig.h"
#include "support/injury_records.h"

#include "football/play_stats.h"
#include "match/injuries.h"
#include "match/match_players.h"
#include "football/settings_tracking.h"
#include "football/user_record.h"
#include "net/online.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/misc/result_menu.h"
#include "screens/setup/pad_sides.h"
#include "screens/setup/setup_flow.h"

#include <cstring>
#include <vector>

namespace {

using namespace dbrig;

// The record, the change tracker and the flow state are shared by the whole program, so each test
// drops what an earlier one left and then allocates a fresh record.
class UserRecord : public Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        urecForget();
        sctReset();
        flowReset();
        gwbGet()->gameMode = 0;
        urecAlloc();
        ASSERT_NE(urecRecord(), nullptr);
    }
    void TearDown() override {
        urecForget();
        sctReset();
        Rig::TearDown();
    }
    const s16* totals() { return urecProfile()->stats[0].totals.f; }
    const UrecMatchEntry& history(u32 i) { return urecProfile()->stats[0].history[i]; }

    // A gathered match as the watcher leaves it: side 0 the user's.
    void play(s16 own, s16 opp, u16 oppTeam = 69, bool singleUser = true) {
        UrecMatchBlock* b = urecMatchBlock();
        std::memset(b, 0, sizeof *b);
        // Value 0 of a side is its team, value 1 marks the user's side, value 2 says the side
        // counts for the history, and value 4 is the score.
        b->sides[0].v[0] = 68;
        b->sides[1].v[0] = s16(oppTeam);
        b->sides[0].v[1] = singleUser ? 1 : 0;
        b->sides[0].v[2] = b->sides[1].v[2] = singleUser ? 1 : 0;
        b->sides[0].v[4] = own;
        b->sides[1].v[4] = opp;
        b->sides[0].v[12] = 55;
        // The block is complete before it is marked ready, because the frame call below records it
        // as it stands.
        b->resultReady = 1;
        urecStatsFrame();
    }
};

TEST_F(UserRecord, AFirstTwoOneWinThenADrawAfterALossResetsBothStreaks) {
    play(2, 1);
    // Total 30 is the current winning run and 23 the longest one; 31 and 24 are the same for
    // losses. A result that ends a run clears the current value and keeps the longest.
    for (u32 i : {0u, 1u, 17u, 18u}) EXPECT_EQ(totals()[i], 1) << "total " << i;
    EXPECT_EQ(totals()[21], 2);
    EXPECT_EQ(totals()[22], 1);
    EXPECT_EQ(totals()[30], 1);
    EXPECT_EQ(totals()[23], 1);
    EXPECT_FLOAT_EQ(urecProfile()->averages[0].a[0], 1.0f);
    EXPECT_EQ(history(0).f[4], 2);
    EXPECT_EQ(history(0).f[5], 1);
    EXPECT_EQ(history(0).f[39], 70);   // the opponent, one above its id
    EXPECT_EQ(urecProfile()->beatenCount, 1);
    // Beaten clubs are kept one bit per id, highest bit first: 69 is in byte 8, and 7 - 5 gives
    // bit 2, value 4.
    EXPECT_EQ(urecProfile()->beaten[69 / 8], 1 << (7 - 69 % 8));
    EXPECT_EQ(urecGetMatchesPlayed(), 1);
    EXPECT_TRUE(sctGetDirty() == 0);   // recording alone marks nothing; the watcher does at step 10

    play(0, 1);
    EXPECT_EQ(totals()[30], 0);
    EXPECT_EQ(totals()[31], 1);
    EXPECT_EQ(totals()[24], 1);
    play(0, 0);
    // The draw ends the losing run as well, but both longest runs stay at 1.
    EXPECT_EQ(totals()[30], 0);
    EXPECT_EQ(totals()[31], 0);
    EXPECT_EQ(totals()[23], 1);
    EXPECT_EQ(totals()[24], 1);
    EXPECT_EQ(totals()[3], 1);
    // a second win over the same club does not count it again
    play(3, 0);
    // Club 69 already has its bit, so the counter stays at 1.
    EXPECT_EQ(urecProfile()->beatenCount, 1);
}

TEST_F(UserRecord, TheEleventhMatchPushesTheOldestOut) {
    for (s16 m = 1; m <= 11; ++m) play(m, 0);
    EXPECT_EQ(totals()[0], 11);
    EXPECT_EQ(history(0).f[4], 11);
    // The history holds ten matches, newest first. Match 11 sits at 0 and match 2 at 9; match 1
    // has dropped out.
    EXPECT_EQ(history(9).f[4], 2);
    // Total 21 is a highest score and not a sum: the sum of 1 to 11 would be 66.
    EXPECT_EQ(totals()[21], 11);
}

TEST_F(UserRecord, AMatchWithoutASingleUserCountsOnlyTotalsSeventeenAndNineteen) {
    play(2, 1);
    // The copy lets the whole entry be compared later, which also shows that nothing was pushed
    // down.
    const UrecMatchEntry before = history(0);
    play(5, 0, 70, false);
    EXPECT_EQ(totals()[17], 2);
    EXPECT_EQ(totals()[19], 1);
    EXPECT_EQ(totals()[0], 1);
    EXPECT_EQ(totals()[30], 1);   // the streak goes on
    EXPECT_EQ(std::memcmp(&history(0), &before, sizeof before), 0);
    // a user side never set (an online match) adds no empty entry either
    UrecMatchBlock* b = urecMatchBlock();
    std::memset(b, 0, sizeof *b);
    // Both sides count but neither is marked as the user's, so there is no side to build an entry
    // from.
    b->sides[0].v[2] = b->sides[1].v[2] = 1;
    b->resultReady = 1;
    urecStatsFrame();
    EXPECT_EQ(history(0).f[0], 1);
    EXPECT_EQ(history(0).f[4], 2);
}

TEST_F(UserRecord, TheWatcherTakesTheUserFromThePadSideTable) {
    // Static, so that the lambda can read it without a capture; with a capture it would not
    // convert to a plain function pointer.
    static s32 step = 0;
    urecSetMatchStepReader([] { return step; });
    flowSetMode(0, FLOW_MATCH);
    mstSetup()->teamId[0] = 68;
    mstSetup()->teamId[1] = 69;
    mstPadSidesSingleUser();
    step = 0;
    urecMatchWatch();
    const UrecMatchBlock* b = urecMatchBlock();
    EXPECT_EQ(b->sides[0].v[0], 68);
    EXPECT_EQ(b->sides[1].v[0], 69);
    // The first look sets the teams and marks side 0 as the user's; the count value is not set
    // until step 8.
    EXPECT_EQ(b->sides[0].v[1], 1);
    EXPECT_EQ(b->sides[1].v[1], 0);
    EXPECT_EQ(b->counting, 1u);
    step = 8;
    urecMatchWatch();
    EXPECT_EQ(b->sides[0].v[2], 1);
    // the user changes sides: the match no longer counts for the history
    mstPadSideTable()[0] = 1;
    urecMatchWatch();
    // The mark does not move to side 1 with the user; it is cleared on both sides, and so is the
    // count value.
    EXPECT_EQ(b->sides[0].v[1], 0);
    EXPECT_EQ(b->sides[1].v[1], 0);
    EXPECT_EQ(b->sides[0].v[2], 0);
    // the final page leaving gathers the match, once
    EXPECT_EQ(b->gathered, 0u);
    // The gather hangs on the result page leaving, so the page state is set by hand.
    resultStepSetForTest(kResultLeaving);
    urecMatchWatch();
    EXPECT_EQ(b->gathered, 1u);
    resultResetForTest();
    // The reader is shared state and would otherwise still be in use in the tests that follow.
    urecSetMatchStepReader(nullptr);
}

TEST_F(UserRecord, AnOnlineMatchCountsOnceItsFullTimePageFollowsAPageBackToPlay) {
    flowSetMode(0, FLOW_ONLINE_A);
    mstSetup()->teamId[0] = 70;
    mstSetup()->teamId[1] = 71;
    UrecMatchBlock* b = urecMatchBlock();
    // Leftovers of an earlier match: step 5 has to clear the count mark and the 9, and fill in the
    // new teams.
    b->counting = 1;
    b->sides[0].v[5] = 9;
    onlSetStep(0, 5);
    urecMatchWatch();
    EXPECT_EQ(b->sides[0].v[0], 70);
    EXPECT_EQ(b->sides[1].v[0], 71);
    EXPECT_EQ(b->sides[0].v[5], 0);
    EXPECT_EQ(b->counting, 0u);
    onlSetStep(0, 8);
    // a page up before any page went back to play does not count the match
    resultStepSetForTest(kResultPageUp);
    urecMatchWatch();
    EXPECT_EQ(b->counting, 0u);
    // Going back to play does not count the match itself; it allows the next page up to do so.
    resultStepSetForTest(kResultBackToPlay);
    urecMatchWatch();
    EXPECT_EQ(b->counting, 0u);
    resultStepSetForTest(kResultPageUp);
    urecMatchWatch();
    EXPECT_EQ(b->counting, 1u);
    EXPECT_EQ(b->sides[0].v[2], 1);
    EXPECT_EQ(b->sides[1].v[2], 1);
    // The tracker is cleared first, so that bit 8 below must come from gathering at step 9.
    sctClearDirty();
    onlSetStep(0, 9);
    urecMatchWatch();
    EXPECT_EQ(b->gathered, 1u);
    EXPECT_EQ(sctGetDirty() & 8u, 8u);
    // the next online match starts uncounted again
    onlSetStep(0, 5);
    urecMatchWatch();
    onlSetStep(0, 8);
    resultStepSetForTest(kResultPageUp);
    urecMatchWatch();
    EXPECT_EQ(b->counting, 0u);
    resultResetForTest();
    onlSetStep(0, 0);
}

TEST_F(UserRecord, AwardsMarkOnceAndIdsPastTheTableAreIgnored) {
    urecAward(5);
    EXPECT_EQ(urecIsAchieved(5), 1);
    EXPECT_EQ(urecIsNew(5), 1);
    EXPECT_EQ(urecNoPendingNotice(), 0);
    EXPECT_EQ(sctGetDirty(), 8u);
    sctClearDirty();
    // An award already held marks nothing as changed, so it causes no further save.
    urecAward(5);
    EXPECT_EQ(sctGetDirty(), 0u);
    // 108 is the first id past the table.
    urecAward(108);
    urecAward(5000);
    EXPECT_EQ(urecAchievedCount(), 1u);
    EXPECT_EQ(urecIsAchieved(108), 0);
    // the career's user awards wait for the career player
    gwbGet()->gameMode = GAME_MODE_CAREER;
    urecAward(6);
    EXPECT_EQ(urecIsAchieved(6), 0);
}

TEST_F(UserRecord, CompletionPercent) {
    // One award of 108 is about 0.93 percent and shows as 1, so the share is not simply cut down.
    struct { u32 achieved, percent; } cases[] = {{0, 0}, {1, 1}, {54, 50}, {108, 100}};
    for (auto c : cases) {
        std::memset(urecProfile()->achieved, 0, kAchievements);
        std::memset(urecProfile()->achieved, 1, c.achieved);
        EXPECT_EQ(urecCompletionPercent(), c.percent) << c.achieved;
    }
}

TEST_F(UserRecord, WithoutARecordEveryAccessorDoesNothing) {
    urecForget();
    urecAward(3);
    urecClearNew(3);
    urecSetPlayCategory(4);
    urecCountPlayTime();
    urecImport(std::vector<u8>(kUrecImageSize).data());
    EXPECT_EQ(urecIsAchieved(3), 0);
    // The notice step answers 1 without a record, unlike the queries beside it, which give 0.
    EXPECT_EQ(urecNoticeStep(), 1);
    EXPECT_EQ(urecGetPlaySeconds(), 0u);
    EXPECT_EQ(urecUserSideValue(4), 0);
    urecStatsFrame();
    urecMatchWatch();
}

TEST_F(UserRecord, TheImageHoldsNoPlayCategoryAndAnImportedNameEnds) {
    std::strcpy(urecProfile()->name, "Sam");
    urecSetPlayCategory(4);
    urecProfile()->playSeconds = 1234;
    // The fill shows that the zeros checked below were written by the export.
    std::vector<u8> image(kUrecImageSize, 0xee);
    urecExport(image.data());
    EXPECT_EQ(image[0], 0);
    EXPECT_EQ(std::memcmp(image.data() + 4, "Sam", 4), 0);
    u32 category, seconds;
    // The profile starts at byte 4 of the image; the play category is 68 bytes into it and the
    // seconds are 72 bytes in.
    std::memcpy(&category, image.data() + 72, 4);
    std::memcpy(&seconds, image.data() + 4 + 72, 4);
    EXPECT_EQ(category, 0u);
    EXPECT_EQ(seconds, 1234u);
    // The category is zeroed in the image alone; the live profile keeps its 4.
    EXPECT_EQ(urecProfile()->playCategory, 4u);
    // a stray slot byte goes back to 0; a name filling its field is ended
    image[0] = 3;
    std::memset(image.data() + 4, 'x', 64);
    // The name field has 64 bytes, all filled, so the import has to end it at 63 characters.
    urecImport(image.data());
    EXPECT_EQ(urecRecord()->slot, 0);
    EXPECT_EQ(std::strlen(urecProfile()->name), 63u);
    EXPECT_EQ(urecGetPlaySeconds(), 1234u);
}

TEST_F(UserRecord, PlayTimeRunsAtThirtyFramesInAMatchAndSixtyInMenus) {
    flowSetMode(0, FLOW_MAIN_MENU);
    for (int i = 0; i < 60; ++i) urecCountPlayTime();
    EXPECT_EQ(urecGetPlaySeconds(), 1u);
    flowSetMode(0, FLOW_MATCH);
    for (int i = 0; i < 60; ++i) urecCountPlayTime();
    // Sixty calls in a match are two seconds at 30 frames, added to the one from the menu.
    EXPECT_EQ(urecGetPlaySeconds(), 3u);
    flowSetMode(0, FLOW_EDIT);
    for (int i = 0; i < 60; ++i) urecCountPlayTime();
    // Time in the edit mode goes to category 10 as well as to the overall count.
    EXPECT_EQ(urecProfile()->categorySeconds[10], 1u);
    EXPECT_EQ(urecGetPlaySeconds(), 4u);
}

TEST_F(UserRecord, TheTextFillerTakesOneStringAndNoOtherConversion) {
    char out[32];
    urecFillText(out, sizeof out, "Won %s %d%% %s %n", "Cup");
    // The first %s takes the string and %% becomes a single percent sign; %d, the second %s and %n
    // are copied as they stand, so no missing argument is read.
    EXPECT_STREQ(out, "Won Cup %d% %s %n");
    urecFillText(out, 8, "%s!", "a long league name");
    // Eight bytes hold seven characters and the terminator.
    EXPECT_STREQ(out, "a long ");
}

}  // namespace

namespace {

InjuryRecord injuryOfLevel(int level) {
    InjuryRecord r = injrec::ofLevel(level);
    // A function that returns a value cannot use a fatal assertion, so a wrong record is reported
    // and still returned.
    EXPECT_EQ(mchGetInjuryLevel(&r), level) << "no injury record of that level";
    return r;
}

TEST_F(UserRecord, TheGatherCountsHurtPlayersAndAnAwardedResult) {
    for (u32 side = 0; side < 2; ++side)
        for (u32 slot = 0; slot < 32; ++slot)
            if (MatchPlayer* p = mchPlayer(side, slot)) p->injury = InjuryRecord{};
    ASSERT_NE(mchPlayer(0, 20), nullptr);
    mchPlayer(0, 3)->injury = injuryOfLevel(1);
    mchPlayer(0, 20)->injury = injuryOfLevel(2);   // a substitute from squad slot 20
    // An injury of level 0 does not count as hurt, so side 1 stays at 0 while side 0 reaches 2.
    mchPlayer(1, 5)->injury = injuryOfLevel(0);
    UrecMatchBlock* b = urecMatchBlock();
    auto gather = [b] {
        // Both marks are set anew so that the gather can run again on the same block.
        b->counting = 1;
        b->gathered = 0;
        urecGather();
    };
    gather();
    EXPECT_EQ(b->sides[0].v[11], 2);
    EXPECT_EQ(b->sides[1].v[11], 0);

    // an awarded result: 3-0 to the side that did not lose it, whatever was played
    for (u8 loser : {0, 1}) {
        gwbGet()->forcedResult = 1;
        gwbGet()->forcedLoser = loser;
        gather();
        // The loser gets 0 and the other side 3 in both score values; the loop tries each side as
        // the loser.
        EXPECT_EQ(b->sides[loser].v[3], 0);
        EXPECT_EQ(b->sides[loser].v[4], 0);
        EXPECT_EQ(b->sides[1 - loser].v[3], 3);
        EXPECT_EQ(b->sides[1 - loser].v[4], 3);
        EXPECT_EQ(b->sides[0].v[5] | b->sides[1].v[5], 0);
    }
    // its history entry holds only the count and statistics 16 and 17
    UrecMatchBlock* w = b;
    // The forced result is still on here, which is what keeps the other statistics out of the
    // entry.
    w->sides[0].v[1] = 1;
    w->sides[0].v[2] = w->sides[1].v[2] = 1;
    w->sides[0].v[7] = 4;
    w->sides[0].v[8] = 6;
    UrecMatchEntry e;
    std::memset(&e, 0, sizeof e);
    urecBuildMatchEntry(&e);
    // The two kept values cross over: entry value 13 takes side value 8, which is 6, and entry
    // value 14 takes side value 7, which is 4.
    for (u32 f = 0; f < sizeof e.f / sizeof e.f[0]; ++f)
        EXPECT_EQ(e.f[f], f == 0 ? 1 : f == 13 ? 6 : f == 14 ? 4 : 0) << f;
    // The forced result lives in shared game state, so it is put back for later tests.
    gwbGet()->forcedResult = gwbGet()->forcedLoser = 0;
}

}  // namespace

namespace {

// The session win counter is total 37 of the plain statistics, at offset 558
// of the record: it goes to the card with the profile and comes back.
TEST_F(UserRecord, TheSessionWinCounterSurvivesARestart) {
    s16* c = urecSessionWinCounter();
    // The fixed offset matters because the image is laid out like the record; moving the counter
    // would misread images written before.
    EXPECT_EQ(reinterpret_cast<u8*>(c) - reinterpret_cast<u8*>(urecRecord()), 558);
    *c = 7;
    std::vector<u8> image(kUrecImageSize);
    urecExport(image.data());
    urecForget();
    // The counter pointer stays usable without a record, but what it points to is not the lost 7.
    EXPECT_EQ(*urecSessionWinCounter(), 0);   // no record: a scratch counter
    urecAlloc();
    // The new record starts without the wins, so the 7 read below can come from the image alone.
    urecImport(image.data());
    EXPECT_EQ(*urecSessionWinCounter(), 7);
}

}  // namespace
