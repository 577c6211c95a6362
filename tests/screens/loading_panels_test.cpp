/*
 * Drives the loading screen's panel slots, pages and panel sets, and checks the order of their
 * callbacks as text. The fixture saves the slot and page tables, then puts in template callbacks
 * that append to gCalls, so one string shows which enter, poll and leave ran and in what order.
 * Slots, pages, the derby level and the special flags are global, so the fixture sets them up
 * before each test and puts the tables back afterwards.
 */
#include "football/db_rig.h"
#include "competition/mode_rig.h"

#include "football/match_rules.h"
#include "players/special_match.h"
#include "screens/misc/loading_panels.h"
#include "screens/setup/setup_flow.h"

#include <string>

namespace {

using namespace dbrig;

// Panels that write what was called of them.
std::string gCalls;
template <int N> void enter(int v) { gCalls += "E" + std::to_string(N) + ":" + std::to_string(v) + " "; }
template <int N> int pollDone(u32) { gCalls += "P" + std::to_string(N) + " "; return 1; }
template <int N> int pollRun(u32) { return 0; }
template <int N> void leave() { gCalls += "L" + std::to_string(N) + " "; }
// Leaving happens inside ldpSlotSet, so "L9" is already written when this poll answers 1. The
// poller must then notice that the slot is off and not leave it a second time.
template <int N> int pollSelfClose(u32) {
    ldpSlotSet(N, 0);   // the panel switches itself off inside its poll
    return 1;
}
template <int N> int pagePollRun() { return 0; }

class Panels : public Rig {
protected:
    LdpPanelEntry savedSlots[kLdpSlots + 1];
    LdpPage savedPages[kLdpPages];
    void SetUp() override {
        Rig::SetUp();
        install();
        for (int i = 0; i <= kLdpSlots; ++i) savedSlots[i] = ldpSlotTable()[i];
        for (int i = 0; i < kLdpPages; ++i) savedPages[i] = ldpPageTable()[i];
        LdpPanelEntry* t = ldpSlotTable();
        t[3] = {enter<3>, pollRun<3>, leave<3>};
        t[5] = {enter<5>, pollRun<5>, leave<5>};
        t[6] = {enter<6>, pollRun<6>, leave<6>};
        t[9] = {enter<9>, pollSelfClose<9>, leave<9>};
        t[10] = {enter<10>, pollDone<10>, leave<10>};
        ldpPageTable()[1] = {enter<101>, pagePollRun<1>, leave<101>, nullptr, nullptr};
        ldpPageTable()[12] = {enter<112>, pagePollRun<12>, leave<112>, nullptr, nullptr};
        ldpSlotsInit();
        ldpPagesReset();
        // The derby test ends with level 2, which would turn page 1 into page 12 in a later test,
        // so the level is lowered here.
        mrlSetDerbyLevel(0);
        gCalls.clear();
    }
    // The slots are terminated while the table still holds the callbacks they were entered with;
    // only then do the saved entries return.
    void TearDown() override {
        ldpSlotsTerm();
        for (int i = 0; i <= kLdpSlots; ++i) ldpSlotTable()[i] = savedSlots[i];
        for (int i = 0; i < kLdpPages; ++i) ldpPageTable()[i] = savedPages[i];
        mmsSetSpecialFlagA(0);
        mmsSetSpecialFlagB(0);
        Rig::TearDown();
    }
};

// The enter value serves one enter only: slot 5 takes the 90, so slot 6 is entered with 0.
TEST_F(Panels, ExclusivePairsAndRepeats) {
    ldpSetEnterValue(90);
    ldpSlotSet(5, 1);
    ldpSlotSet(6, 1);   // leaves 5 first
    ldpSlotSet(6, 1);   // already on: nothing
    EXPECT_EQ(gCalls, "E5:90 L5 E6:0 ");
    EXPECT_EQ(ldpSlotsMask(), 1u << 6);
    // Switching off an inactive slot keeps the pending enter value.
    ldpSetEnterValue(45);
    ldpSlotSet(3, 0);
    ldpSlotSet(3, 1);
    EXPECT_EQ(gCalls, "E5:90 L5 E6:0 E3:45 ");
    // Slot numbers outside the range are ignored, and the mask stays at bits 6 and 3.
    ldpSlotSet(17, 1);
    ldpSlotSet(-1, 1);
    EXPECT_EQ(ldpSlotsMask(), (1u << 6) | (1u << 3));
}

TEST_F(Panels, PollLeavesFinishedSlotsOnce) {
    ldpSlotSet(9, 1);
    ldpSlotSet(10, 1);
    ldpSlotSet(3, 1);
    gCalls.clear();
    // Slot 3 is polled as well, but its poll answers 0 and writes nothing, so its bit alone
    // remains.
    ldpSlotsPoll();
    // Slot 9 switched itself off inside its poll and is not left again; 10 is left after its poll.
    EXPECT_EQ(gCalls, "L9 P10 L10 ");
    EXPECT_EQ(ldpSlotsMask(), 1u << 3);
    EXPECT_EQ(ldpSlotsAnyActive(), 1);
}

TEST_F(Panels, SkipAndStopRequests) {
    EXPECT_EQ(ldpSkipTake(), 0);
    EXPECT_EQ(ldpFlagTake(), 0);
    ldpRequest(kLdpStop);
    EXPECT_EQ(ldpFlagTake(), 1);
    EXPECT_EQ(ldpFlagTake(), 0);   // the stop bit is taken
    ldpRequest(kLdpSkip);
    EXPECT_EQ(ldpFlagTake(), 1);
    EXPECT_EQ(ldpFlagTake(), 1);   // the skip bit stays for the panel
    EXPECT_EQ(ldpSkipTake(), 1);
    EXPECT_EQ(ldpSkipTake(), 0);
    // A positive hold loses 30 but never falls below 1: 100 gives 70, while 31 and 30 both give 1.
    // Zero and negative values pass unchanged.
    const struct { int v, limit; } holds[] = {{0, 0}, {-5, -5}, {1, 1}, {30, 1}, {31, 1}, {100, 70}};
    for (auto h : holds) EXPECT_EQ(ldpHoldLimit(h.v), h.limit) << h.v;
}

TEST_F(Panels, DerbyMatchesShowTheEmptyPage) {
    ldpPageSelect(1, 1);
    EXPECT_EQ(ldpPageCurrent(), 1);
    ldpPageSelect(1, 0);
    EXPECT_EQ(ldpPageCurrent(), 0);
    mrlSetDerbyLevel(2);
    ldpPageSelect(1, 1);
    EXPECT_EQ(ldpPageCurrent(), 12);
    EXPECT_EQ(gCalls, "E101:0 L101 E112:0 ");
    // A request for page 13 is refused without leaving page 12, so the log gains nothing until
    // ldpPagesEnd.
    ldpPageSelect(13, 1);
    EXPECT_EQ(ldpPageCurrent(), 12);
    ldpPagesEnd();
    EXPECT_EQ(ldpPageCurrent(), 0);
    EXPECT_EQ(gCalls, "E101:0 L101 E112:0 L112 ");
}

TEST_F(Panels, SetKinds) {
    moderig::layBlocks(false);
    install();
    struct Case {
        int kind, competition;
        u8 flagA, flagB;
        int want;
    } cases[] = {{15, 44, 0, 0, 17}, {15, 45, 1, 0, 17}, {15, 12, 0, 0, 15}, {3, 44, 1, 0, 16},
                 {3, 0, 0, 1, 18},   {9, 0, 0, 0, 9},    {0, 0, 0, 0, 4}};
    // Kind 0 takes its kind from this field, hence the 4 wanted in the last row.
    mstSetup()->panelSetKind = 4;
    for (auto c : cases) {
        moderig::b(12 + 2)[0] = u8(c.competition);
        mmsSetSpecialFlagA(c.flagA);
        mmsSetSpecialFlagB(c.flagB);
        ldpSetStart(c.kind);
        ASSERT_NE(ldpSetCurrent(), nullptr);
        EXPECT_EQ(ldpSetCurrent()->kind, c.want) << c.kind << "/" << c.competition;
        // A start is ignored while a set stands, so each row must free its set or the next row
        // would still see the old kind.
        ldpSetStart(1);   // a set stands: kept
        EXPECT_EQ(ldpSetCurrent()->kind, c.want);
        ldpSetFree();
        EXPECT_EQ(ldpSetCurrent(), nullptr);
    }
    EXPECT_EQ(ldpSetValue(0), 0u);
    ldpSetStart(19);   // no such kind: refused
    EXPECT_EQ(ldpSetCurrent(), nullptr);
}

}  // namespace
