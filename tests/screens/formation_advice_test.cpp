// Formation advice: the option effects on a formation, the squad proposal's
// thresholds and the advice page's confirmations, over the formation screen's
// stand-in.
#include "../overlays/overlay_rig.h"
#include "console/memory.h"
#include "football/formations.h"
#include "overlays/formation/formation.h"
#include "overlays/formation/formation_advice_entries.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"
#include "screens/setup/formation_advice.h"

#include <cstring>
#include <initializer_list>
#include <vector>

// Runs the formation advice rules and the advice page's two step functions on one side whose data
// the tests write by hand, then compares the layout bytes, option values and page states that come
// out. The fixture loads the overlay, clears its work and releases the pad before each test. Rule
// tests lay a formation, call one rule and read the layout back. Page tests open a page with step
// 0, send presses through step 1 and compare the side's bytes with the working copy, which reaches
// the side only when the apply question gets its first choice.
extern const StandIn kFmoStandIn;

namespace {

struct Slot {
    u8 code, depth;
};

class Advice : public ovlrig::Rig {
protected:
    FmaWork* w = nullptr;

    void SetUp() override {
        ovlrig::Rig::SetUp();
        putStandIn(kFmoStandIn);
        ASSERT_EQ(loadNow(kFmoOverlay), 1);
        w = static_cast<FmaWork*>(fmoSideWork(0));
        ASSERT_NE(w, nullptr);
        // The clear covers the whole work, so the list's reset has to come after it to last.
        std::memset(w, 0, sizeof *w);
        fmoOptReset(w->list);
        fmoAdviceConfigure(0, 1, 0, 0);
        padInit();
        auto* p = const_cast<PadState*>(padGetState(0));
        std::memset(p, 0, sizeof *p);
        // Buttons read as held when their bit is 0, so 0xffff is a pad with nothing pressed.
        p->buttons = 0xffff;
    }

    // Slots 1-10 of formation f from codes and depths (slot 0 the keeper).
    u8* lay(int f, std::initializer_list<Slot> slots) {
        // Only codes and coordinates are written here. Support and instruction bytes keep what an
        // earlier call left in the same formation, so tests that lay it again in a loop rely on
        // the rule to overwrite them.
        u8* L = fmaLayout(&w->data, f);
        L[kLayCodes] = 0;
        int s = 1;
        for (Slot x : slots) {
            L[kLayCodes + s] = x.code;
            // The keeper has a code but no coordinates, so the pairs start one slot late: slot 3
            // has its code at offset 3 and its coordinates at offsets 4 and 5, the second being
            // 30.
            L[kLayCoords + 2 * (s - 1)] = x.depth;
            L[kLayCoords + 2 * (s - 1) + 1] = u8(10 * s);
            ++s;
        }
        return L;
    }
    static int depth(const u8* L, int slot) { return L[kLayCoords + 2 * (slot - 1)]; }

    // A squad member with an ability block in console memory.
    void member(int m, int category, int first, int second) {
        u8* b = mem::ptr(ovlrig::kScratch + 0x100 * u32(m));
        std::memset(b, 0, 72);
        b[1] = u8(category << 4);
        b[2] = b[16] = u8(first);
        b[3] = u8(second);
        // The member keeps a console address, not a host pointer; blocks lie 0x100 apart, so the
        // 72 bytes cleared for one never touch the next.
        w->data.members[m].abilities = ovlrig::kScratch + 0x100 * u32(m);
        w->data.members[m].fwdA = w->data.members[m].fwdB = 1;
        w->data.members[m].cond = 100;
        // The count only grows: member 2 makes it 3 even if member 1 was never given a block.
        if (w->data.squadCount <= m) w->data.squadCount = u8(m + 1);
    }

    // One press of pad 0 (a frame up, then the frame it goes down), then one page step.
    int press(u32 button, int (*step)(FmaWork*, int) = fmaPageStep) {
        auto* p = const_cast<PadState*>(padGetState(0));
        p->buttons = 0xffff;
        // The derive with nothing held gives the next one a released state to compare with, so the
        // button counts as newly pressed.
        padDerive(0);
        p->buttons = u16(~button);
        padDerive(0);
        const int r = step(w, 1);
        p->buttons = 0xffff;
        padDerive(0);
        return r;
    }

    std::vector<u8> sideBytes() {
        const u8* at = &w->data.formationIndex;
        return {at, at + kFmaCopySize};
    }
    std::vector<u8> copyBytes() { return {w->copy, w->copy + kFmaCopySize}; }
};

TEST_F(Advice, Option2DepthsStopAtTheirLinesBound) {
    // defender at 15, category-5 midfielder at 34, attacker at 46, category-9 at 20, defender at 0
    u8* L = lay(0, {{1, 15}, {12, 34}, {38, 46}, {26, 20}, {2, 0}, {15, 20}, {22, 30}, {7, 9}, {36, 40}, {40, 44}});
    fmaDepthForward(&w->data, 0);
    // The forwards gain 2 and stop at 47: 40 gives 42, 44 gives 46, 46 gives 47. Code 26 goes from
    // 20 to 23 and code 2 from 0 to 2, while the other five slots keep their depth.
    const int want[10] = {15, 34, 47, 23, 2, 20, 30, 9, 42, 46};
    for (int s = 1; s <= 10; ++s) EXPECT_EQ(depth(L, s), want[s - 1]) << "slot " << s;
    EXPECT_EQ(L[kLaySupport + 9], 2);   // code 36
    EXPECT_EQ(L[kLayInstr + 3], 0x10);  // code 38
    EXPECT_EQ(L[kLayInstr + 6], 0x20);  // code 15
}

TEST_F(Advice, CodesSeventeenAndTwentyOneFollowTheForwardCount) {
    struct Case {
        void (*apply)(FmaSideData*, int);
        // True puts code 19 in slot 6 and false code 12; the other nine slots are the same, so
        // this one decides the expected bytes.
        bool three;
        u8 support, instr17, instr21;
    } cases[] = {
        {fmaDepthForward, true, 1, 0x20, 0x08}, {fmaDepthForward, false, 0, 0x10, 0x10},
        {fmaDepthRoles, true, 1, 0x08, 0x20},   {fmaDepthRoles, false, 0, 0x00, 0x00},
    };
    for (const Case& c : cases) {
        u8* L = lay(0, {{1, 5}, {2, 5}, {3, 5}, {7, 5}, {17, 20}, {c.three ? u8(19) : u8(12), 20}, {21, 20},
                        {12, 20}, {36, 40}, {40, 40}});
        // Support and instruction bytes survive from one case to the next, so the zeros of the
        // last case are only met if the rule writes them over the 0x08 and 0x20 before.
        c.apply(&w->data, 0);
        EXPECT_EQ(L[kLaySupport + 5], c.support) << c.three;
        EXPECT_EQ(L[kLaySupport + 7], c.support) << c.three;
        EXPECT_EQ(L[kLayInstr + 5], c.instr17) << c.three;
        EXPECT_EQ(L[kLayInstr + 7], c.instr21) << c.three;
    }
}

TEST_F(Advice, Option3GivesCode1Its0x44OnlyBesideCode8Or9) {
    // With code 4 last, the expected 0 also shows that the rule takes back the 0x44 of the two
    // rounds before.
    for (u8 other : {u8(8), u8(9), u8(4)}) {
        u8* L = lay(0, {{1, 5}, {other, 5}, {3, 5}, {7, 5}, {12, 20}, {14, 20}, {10, 20}, {12, 20}, {36, 40}, {40, 40}});
        fmaDepthRoles(&w->data, 0);
        EXPECT_EQ(L[kLayInstr + 1], other == 4 ? 0 : 0x44) << int(other);
    }
}

TEST_F(Advice, Option2WinsOverOption3) {
    u8* L = lay(1, {{1, 5}, {8, 5}, {3, 5}, {7, 5}, {12, 20}, {14, 20}, {10, 20}, {12, 20}, {36, 40}, {40, 40}});
    w->data.formationIndex = 1;
    u8 o[kFmaOptions] = {};
    o[2] = o[3] = 1;
    u32 msg[kFmaOptions] = {};
    fmaOtherOptions(w, &w->data, o, msg);
    EXPECT_EQ(msg[2], 0x11D0019u);
    EXPECT_EQ(msg[3], 0u);
    EXPECT_EQ(L[kLayInstr + 2], 0x00) << "code 8 under option 3 would be 0x90";
    EXPECT_EQ(L[kLayInstr + 1], 0x00) << "code 1 under option 3 would be 0x44";
}

TEST_F(Advice, SquadProposalThresholds) {
    struct Case {
        // Whole-number average: 4 * 86 + 85 = 429 over 5 gives 85, just under the 86 that turns
        // options 0 and 5 on; 430 gives 86.
        int firsts[5];
        int second;
        u8 o0, o1, o5;
    } cases[] = {
        {{86, 86, 86, 86, 85}, 90, 0, 0, 0},   // average 85.8 is 85
        {{86, 86, 86, 86, 86}, 90, 1, 0, 1},
        {{86, 86, 86, 86, 86}, 70, 1, 1, 1},
        {{86, 86, 86, 86, 85}, 70, 0, 1, 0},
    };
    for (const Case& c : cases) {
        std::memset(&w->data, 0, sizeof w->data);
        for (int m = 0; m < 5; ++m) member(m, 5, c.firsts[m], c.second);
        u8 o[kFmaOptions];
        fmaProposeSquad(w, o);
        EXPECT_EQ(o[0], c.o0) << c.firsts[4] << " " << c.second;
        EXPECT_EQ(o[1], c.o1) << c.firsts[4] << " " << c.second;
        EXPECT_EQ(o[5], c.o5) << c.firsts[4] << " " << c.second;
        EXPECT_EQ(o[2], 1) << "no side copies: option 2";
    }
}

TEST_F(Advice, RatingsOnlyForReturnedMembersAndNothingPastThirtyTwo) {
    member(0, 5, 80, 80);
    member(2, 12, 90, 70);
    // Not cleared beforehand: the zeros expected for member 1, who has no ability block, must come
    // from the rating call.
    FmaRating r[32];
    u8 counted = 99;
    fmaRate(&w->data, 3, r, &counted);
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(r[1].flags, 0);
    EXPECT_EQ(r[1].first, 0);
    EXPECT_EQ(r[2].first, 90);
    EXPECT_EQ(r[2].category, 12);
    EXPECT_EQ(r[2].flags, kFmaRated);
    // 33 is one more than the table holds; the call counts nobody instead of rating the first 32.
    fmaRate(&w->data, 33, r, &counted);
    EXPECT_EQ(counted, 0);
}

TEST_F(Advice, CentreForwardsWithoutACandidateOnlyClamp) {
    const std::initializer_list<Slot> slots = {{1, 5}, {2, 5}, {3, 5}, {7, 5}, {12, 20}, {14, 20}, {10, 20}, {12, 20},
                                               {36, 30}, {40, 45}};
    u8 levels[15];
    frmFill15(levels);
    u8* L = lay(0, slots);
    w->data.squadCount = 12;
    for (int i = 0; i < 32; ++i) w->data.order[i] = u8(i);
    fmaCentreForwards(&w->data, levels, 0);
    EXPECT_EQ(depth(L, 9), 35) << "raised to the attack's minimum";
    EXPECT_EQ(depth(L, 10), 45);
    EXPECT_EQ(L[kLayInstr + 9], 0);
    EXPECT_EQ(L[kLayInstr + 10], 0);

    L = lay(0, slots);
    member(3, 12, 70, 70);
    w->data.squadCount = 12;
    fmaCentreForwards(&w->data, levels, 0);
    EXPECT_TRUE(depth(L, 9) == 47 || depth(L, 10) == 47) << "a candidate sends one forward up";
    // The sum of 1 means one forward carries the instruction and the other none, whichever was
    // chosen.
    EXPECT_EQ(L[kLayInstr + 9] + L[kLayInstr + 10], 1);
}

TEST_F(Advice, LineSwitchRecodesTheBackLine) {
    struct Case {
        int on;
        std::initializer_list<Slot> back;
        std::vector<u8> want;
    } cases[] = {
        {1, {{1, 5}, {3, 5}, {7, 5}}, {1, 4, 7}},
        {1, {{1, 5}, {2, 5}, {6, 5}, {7, 5}}, {3, 2, 6, 4}},
        {1, {{4, 5}, {3, 5}, {7, 5}}, {4, 3, 7}},   // a category-2 slot already: nothing
        {0, {{4, 5}, {3, 5}}, {7, 1}},
        {0, {{1, 5}, {3, 5}, {7, 5}}, {1, 3, 7}},   // no category-2 slot: nothing
    };
    for (const Case& c : cases) {
        std::vector<Slot> slots(c.back);
        for (u8 code : {12, 14, 10, 16, 36, 40}) slots.push_back({code, 20});
        slots.resize(10);
        u8* L = fmaLayout(&w->data, 0);
        std::memset(L, 0, kFmaLayoutSize);
        for (int s = 1; s <= 10; ++s) L[kLayCodes + s] = slots[s - 1].code, L[kLayCoords + 2 * (s - 1)] = slots[s - 1].depth;
        fmaLineSwitch(L, c.on);
        for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(L[kLayCodes + 1 + i], c.want[i]) << c.on << " slot " << i + 1;
    }
}

class AdvicePage : public Advice {
protected:
    void SetUp() override {
        Advice::SetUp();
        w->data.formationIndex = 1;
        lay(1, {{1, 0}, {2, 5}, {3, 5}, {7, 5}, {12, 20}, {14, 20}, {10, 20}, {12, 20}, {36, 40}, {40, 40}});
        w->data.squadCount = 0;
    }
};

TEST_F(AdvicePage, FirstPageConfirmations) {
    const std::vector<u8> before = sideBytes();
    // Step 0 opens the page and puts its proposal into the working copy; the side itself is not
    // touched yet.
    ASSERT_EQ(fmaPageStep(w, 0), 0);
    ASSERT_NE(copyBytes(), before) << "the proposal changes the working copy";
    // cancel, then the second choice: back to the list each time
    EXPECT_EQ(press(PAD_START), 0);
    // States on this page: 0 is the list, 1 the question before applying, 2 the question before
    // leaving.
    EXPECT_EQ(w->pageState, 1);
    EXPECT_EQ(press(PAD_CIRCLE), 0);
    EXPECT_EQ(w->pageState, 0);
    press(PAD_START);
    press(PAD_RIGHT);
    EXPECT_EQ(press(PAD_CROSS), 0);
    EXPECT_EQ(w->pageState, 0);
    EXPECT_EQ(sideBytes(), before);
    // leaving: the first choice ends the page with the side untouched
    press(PAD_CIRCLE);
    EXPECT_EQ(w->pageState, 2);
    EXPECT_EQ(press(PAD_CROSS), kFmaPageDone);
    EXPECT_EQ(sideBytes(), before);
    // applying: the first choice writes the working copy over the side
    fmaPageStep(w, 2);
    ASSERT_EQ(fmaPageStep(w, 0), 0);
    press(PAD_START);
    EXPECT_EQ(press(PAD_CROSS), kFmaPageDone);
    EXPECT_EQ(sideBytes(), copyBytes());
    EXPECT_NE(sideBytes(), before);
}

TEST_F(AdvicePage, SecondPageLeaveResetsTheList) {
    const std::vector<u8> before = sideBytes();
    gwbGet()->logicFrameRate = 30;
    ASSERT_EQ(fmaPageStepB(w, 0), 0);
    EXPECT_EQ(press(PAD_TRIANGLE, fmaPageStepB), 0);
    EXPECT_EQ(fmoOptValues(w->list)[0], 1);
    EXPECT_EQ(press(PAD_START, fmaPageStepB), 0);
    // This page numbers its states differently: 1 follows START on the list, 2 is the timed
    // window, 3 the question before applying and 4 the one before leaving.
    EXPECT_EQ(w->pageState, 1);
    EXPECT_EQ(press(PAD_CIRCLE, fmaPageStepB), 0);
    EXPECT_EQ(w->pageState, 4);
    EXPECT_EQ(press(PAD_CROSS, fmaPageStepB), 0) << "leaving here does not end the page";
    EXPECT_EQ(w->pageState, 0);
    EXPECT_EQ(fmoOptValues(w->list)[0], 0) << "the list is reset";
    EXPECT_EQ(sideBytes(), before);
    // the proposal fills the list behind a timed window; applying it then writes the copy
    EXPECT_EQ(press(PAD_SELECT, fmaPageStepB), 0);
    EXPECT_EQ(w->pageState, 2);
    // Steps with no button until the window closes by itself; the limit of 30 makes a window that
    // stays open fail on the next line instead of looping for good.
    for (int n = 0; n < 30 && w->pageState == 2; ++n) fmaPageStepB(w, 1);
    EXPECT_EQ(w->pageState, 0);
    EXPECT_EQ(fmoOptValues(w->list)[2], 1);
    press(PAD_START, fmaPageStepB);
    press(PAD_START, fmaPageStepB);
    EXPECT_EQ(w->pageState, 3);
    EXPECT_EQ(press(PAD_CROSS, fmaPageStepB), kFmaPageDone);
    EXPECT_EQ(sideBytes(), copyBytes());
    EXPECT_NE(sideBytes(), before);
}

TEST_F(AdvicePage, LaterFormationsOfferNothingFromEightOn) {
    fmoAdviceConfigure(0, 0, 0, 1);
    fmaOfferedOptions(w);
    for (int n = 0; n < int(kFmaOptions); ++n) EXPECT_EQ(fmoOptOffered(w->list, n), n < 8 ? 1 : 0) << n;
}

}  // namespace
