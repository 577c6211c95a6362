// The match officials: the table, the six filters of a pick, the choice rules
// by competition kind and nation under a scripted draw, and the copy into the
// engine's official slots with the special model variants.
#include "football/db_rig.h"

#include "overlays/game/game_officials.h"
#include "players/officials.h"
#include "players/special_match.h"

#include <set>
#include <vector>

namespace {

// A scripted draw: the values in turn (each taken modulo n), then n - 1 for ever.
std::vector<int> gScript;
size_t gAt = 0;
std::vector<int> gAsked;
int scripted(int n) {
    gAsked.push_back(n);
    if (gAt < gScript.size()) return gScript[gAt++] % n;
    return n - 1;
}

struct Officials : dbrig::Rig {
    void SetUp() override {
        Rig::SetUp();
        languageOverlay(3);   // team t of 0-66 has nation t
        gScript.clear(), gAt = 0, gAsked.clear();
        aprSetOfficialDraw(scripted);
        gmoOfficialsResetForTest();
        mmsSetSpecialFlagA(0);
        mmsSetSpecialFlagB(0);
    }
    void TearDown() override {
        aprSetOfficialDraw(nullptr);
        mmsSetSpecialFlagA(0);
        mmsSetSpecialFlagB(0);
        Rig::TearDown();
    }
    struct Four {
        u32 o[4];
    };
    static Four choose(u16 home, u16 away, u32 kind, u32 firstChoice = 0) {
        Four f{{0, 0, 0, 0}};
        aprChooseOfficials(home, away, kind, firstChoice, 0, &f.o[0], &f.o[1], &f.o[2], &f.o[3]);
        return f;
    }
};

TEST_F(Officials, TheTableHoldsItsFixedColumns) {
    for (u32 i = 0; i < kOfficialCount; ++i) {
        const OfficialRecord* r = aprGetOfficialRecord(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->nameText, 0x3a0000u | i);
        EXPECT_EQ(r->nameSound, i);
        EXPECT_EQ(r->nation32, r->nation);
        EXPECT_EQ(r->appearance[0] | r->appearance[1] << 8, 257);
        for (u8 p : r->params) EXPECT_LE(p, 99);
    }
    const std::pair<u32, u16> nations[] = {{0, 14}, {19, 6}, {29, 26}, {38, 9}, {48, 8}, {57, 15}, {58, 21},
                                           {63, 19}, {68, 44}, {76, 129}, {78, 54}, {80, 53}};
    for (auto [i, n] : nations) EXPECT_EQ(aprGetOfficialRecord(i)->nation, n) << i;
    EXPECT_EQ(aprGetOfficialRecord(81), nullptr);
}

TEST_F(Officials, APickFiltersInOrderAndDrawsAmongTheSurvivors) {
    const u32 nation14[] = {14}, group2[] = {2}, some[] = {3, 5, 7, 69}, drop3[] = {3}, none[] = {0};
    // nation keep 14 leaves 0-9; index keep leaves 3, 5, 7; index drop 3 leaves 5, 7
    gScript = {1};
    EXPECT_EQ(aprPickOfficial({nation14, 1}, {none, 0}, {some, 4}, {none, 0}, {none, 0}, {drop3, 1}), 7u);
    EXPECT_EQ(gAsked.back(), 2);
    // group 2 is 68-71; dropping nation 44 (68) leaves 69-71
    const u32 n44[] = {44};
    gScript = {0}, gAt = 0;
    EXPECT_EQ(aprPickOfficial({none, 0}, {group2, 1}, {none, 0}, {n44, 1}, {none, 0}, {none, 0}), 69u);
    EXPECT_EQ(gAsked.back(), 3);
    // nothing survives: official 0 without a draw
    gAsked.clear();
    EXPECT_EQ(aprPickOfficial({nation14, 1}, {group2, 1}, {none, 0}, {none, 0}, {none, 0}, {none, 0}), 0u);
    EXPECT_TRUE(gAsked.empty());
    // no filter at all: any of the 81
    EXPECT_EQ(aprPickOfficial({none, 0}, {none, 0}, {none, 0}, {none, 0}, {none, 0}, {none, 0}), 80u);
}

TEST_F(Officials, KindElevenKeepsOnePoolNation) {
    Four f = choose(26, 5, 11);
    for (u32 o : f.o) EXPECT_TRUE(o >= 20 && o <= 29) << o;
    EXPECT_EQ(std::set<u32>(f.o, f.o + 4).size(), 4u);
    // nation 3 has no pool: the first draw (of six) chooses one, here 8 (39-48)
    gScript = {1}, gAt = 0, gAsked.clear();
    f = choose(3, 5, 11);
    EXPECT_EQ(gAsked.front(), 6);
    for (u32 o : f.o) EXPECT_TRUE(o >= 39 && o <= 48) << o;
}

TEST_F(Officials, KindZeroDropsBothNationsAndTheFirstChoiceListTakesTheReferee) {
    for (int run = 0; run < 40; ++run) {
        gScript = {run, run * 7, run * 3, run * 5}, gAt = 0;
        const Four f = choose(14, 6, 0);
        for (u32 o : f.o) EXPECT_GE(o, 20u) << run;
        EXPECT_EQ(std::set<u32>(f.o, f.o + 4).size(), 4u) << run;
        gScript = {run}, gAt = 0;
        const Four g = choose(14, 6, 0, 1);
        const std::set<u32> first = {20, 30, 39, 49, 69, 72, 74, 78};
        EXPECT_TRUE(first.count(g.o[0])) << g.o[0];
    }
}

TEST_F(Officials, ContinentalAndRegionalKinds) {
    for (int run = 0; run < 12; ++run) {
        gScript = {run, run + 1, run + 2, run + 3}, gAt = 0;
        const Four f = choose(54, 57, 4);   // the sides' nations do not matter after the referee
        EXPECT_TRUE(f.o[0] >= 78 && f.o[0] <= 80) << f.o[0];
        const std::set<u32> rest = {78, 79, 80, 70, 73};
        for (int k = 1; k < 4; ++k) EXPECT_TRUE(rest.count(f.o[k])) << f.o[k];
        EXPECT_EQ(std::set<u32>(f.o, f.o + 4).size(), 4u);

        gScript = {run, run + 1, run + 2, run + 3}, gAt = 0;
        const Four g = choose(44, 43, 2);
        for (u32 o : g.o) {
            EXPECT_TRUE(o >= 68 && o <= 73) << o;
            EXPECT_NE(aprGetOfficialRecord(o)->nation, 44);
            EXPECT_NE(aprGetOfficialRecord(o)->nation, 43);
        }
    }
}

TEST_F(Officials, ExactlyFourCandidatesGiveFourDifferentOfficials) {
    // kind 2 keeps 68-73; the sides' nations 44 and 45 drop 68 and 69 for all four
    for (int run = 0; run < 8; ++run) {
        gScript = {run, run, run, run}, gAt = 0;
        const Four f = choose(44, 45, 2);
        EXPECT_EQ(std::set<u32>(f.o, f.o + 4), (std::set<u32>{70, 71, 72, 73})) << run;
    }
}

TEST_F(Officials, AGivenRefereeIsKeptOrDrawnAgain) {
    u32 o[4] = {33, 0, 0, 0};
    aprChooseOfficials(14, 6, 0, 0, 1, &o[0], &o[1], &o[2], &o[3]);
    EXPECT_EQ(o[0], 33u);
    EXPECT_NE(o[1], 33u);
    o[0] = 81;
    gScript = {17}, gAt = 0, gAsked.clear();
    aprChooseOfficials(14, 6, 0, 0, 1, &o[0], &o[1], &o[2], &o[3]);
    EXPECT_EQ(gAsked.front(), 81);
    EXPECT_EQ(o[0], 17u);
}

TEST_F(Officials, TheCopyFillsTheEngineSlotsWithHeightAndModelVariant) {
    aprCopyOfficialsToMatch(20, 21, 22, 200, 3);
    const OfficialRecord* r = aprGetOfficialRecord(20);
    EXPECT_EQ(std::memcmp(gmoOfficialHeader(0), r, 20), 0);
    const u8* a = gmoOfficialAppearance(0);
    EXPECT_EQ(a[0] | a[1] << 8, 257);
    EXPECT_EQ(a[11], u8(r->appearance[11] + 148));
    EXPECT_GE(a[11], 170);
    EXPECT_EQ(std::memcmp(a + 12, r->appearance + 12, 32), 0);
    EXPECT_EQ(std::memcmp(gmoOfficialParams(1), aprGetOfficialRecord(21)->params, 36), 0);
    EXPECT_EQ(*gmoOfficialKit(2), 3u);
    // an index past the table copies official 0
    EXPECT_EQ(std::memcmp(gmoOfficialHeader(3), aprGetOfficialRecord(0), 20), 0);
    EXPECT_EQ(gmoOfficialHeader(4), nullptr);

    mmsSetSpecialFlagA(3);
    mmsSetSpecialFlagB(1);
    aprCopyOfficialsToMatch(0, 1, 2, 3, 0);
    EXPECT_EQ(gmoOfficialAppearance(0)[0] | gmoOfficialAppearance(0)[1] << 8, 258);
    mmsSetSpecialFlagA(0);
    aprCopyOfficialsToMatch(0, 1, 2, 3, 0);
    EXPECT_EQ(gmoOfficialAppearance(0)[0] | gmoOfficialAppearance(0)[1] << 8, 259);
}

}  // namespace
