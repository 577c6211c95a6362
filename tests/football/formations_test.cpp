// Formation bodies from the presets, their places and names, the line
// re-layout, and the strategy record with its key remapping.
#include "db_rig.h"

#include "football/formations.h"
#include "football/strategy_keys.h"
#include "football/team_strategy.h"
#include "net/online.h"
#include "overlays/netlib/netlib.h"
#include "runtime/sys_utils.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Built {
    std::vector<int> codes, valueB;
    std::vector<std::pair<int, int>> places;   // slots 1-10
    std::string name;
    int four;
};

Built build(u8 preset, u8 sweeper, u8 wide, u8 attack) {
    u8 body[kFormationBodySize] = {};
    const u8 o[4] = {preset, sweeper, wide, attack};
    frmApplyPreset(body, nullptr, o);
    Built b;
    for (int s = 0; s < 11; ++s) b.codes.push_back(body[kBodyCodes + s]), b.valueB.push_back(body[kBodyValueB + s]);
    for (int s = 1; s < 11; ++s) b.places.push_back({body[kBodyCoords + 2 * (s - 1)], body[kBodyCoords + 2 * s - 1]});
    char name[16];
    b.four = frmFormationName(name, sizeof name, body + kBodyCodes);
    b.name = name;
    return b;
}

TEST(Formations, PresetsGiveTheirCodesPlacesAndNames) {
    const Built p0 = build(0, 0, 0, 0);
    EXPECT_EQ(p0.codes, (std::vector<int>{0, 7, 1, 9, 8, 12, 23, 22, 28, 24, 38}));
    EXPECT_EQ(p0.places, (std::vector<std::pair<int, int>>{
                             {9, 63}, {9, 41}, {12, 87}, {12, 17}, {18, 52}, {29, 80}, {29, 24}, {32, 61}, {32, 43}, {43, 52}}));
    EXPECT_EQ(p0.valueB, (std::vector<int>{1, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(p0.name, "4-3-2-1");
    EXPECT_EQ(p0.four, 1);
    const Built p13 = build(13, 0, 2, 2);
    EXPECT_EQ(p13.codes, (std::vector<int>{0, 7, 3, 1, 12, 16, 15, 19, 29, 35, 38}));
    EXPECT_EQ(p13.places[8], (std::pair<int, int>{37, 72}));   // the code-35 player
    EXPECT_EQ(p13.name, "3-4-3");
    EXPECT_EQ(p13.four, 0);
    const Built p5 = build(5, 1, 4, 1);
    EXPECT_EQ(p5.codes, (std::vector<int>{0, 4, 3, 9, 8, 21, 19, 17, 26, 31, 40}));
    EXPECT_EQ(p5.places[0], (std::pair<int, int>{6, 52}));    // the sweeper
    EXPECT_EQ(p5.places[1], (std::pair<int, int>{10, 52}));   // the centre back
    EXPECT_EQ(p5.name, "4-3-1-2");
    // the sample clubs' presets
    EXPECT_EQ(build(3, 0, 2, 0).name, "4-4-2");
    EXPECT_EQ(build(12, 0, 2, 0).name, "3-5-2");
    // 23 and above: nothing; 22 with no source: preset 0
    u8 body[kFormationBodySize] = {};
    const u8 skip[4] = {23, 0, 0, 0}, copy[4] = {22, 0, 0, 0};
    frmApplyPreset(body, nullptr, skip);
    EXPECT_EQ(body[kBodyCodes + 1], 0);
    frmApplyPreset(body, nullptr, copy);
    EXPECT_EQ(body[kBodyCodes + 1], 7);
}

TEST(Formations, PlacesNamesAndLabels) {
    FormationShape s;
    frmShapeInit(&s);
    s.count[5] = 1;
    u8 body[kFormationBodySize] = {};
    body[kBodyCodes + 1] = 17;
    frmPlaceSlot(body, 1, &s);
    EXPECT_EQ(body[kBodyCoords], 29);   // the middle rule: 26 + 3
    const u8 flat[11] = {0, 7, 3, 1, 9, 12, 19, 23, 22, 40, 36};
    char name[16];
    EXPECT_EQ(frmFormationName(name, sizeof name, flat), 0);
    EXPECT_STREQ(name, "4-4-2");
    frmPresetName(name, sizeof name, 13, 1, 3);
    EXPECT_STREQ(name, "A-2T");
    name[0] = 0;
    frmPresetName(name, sizeof name, 22, 1, 3);
    EXPECT_STREQ(name, "");
}

TEST(Formations, RelayoutMovesOnlyTheLinesThatLostPlayers) {
    u8 body[kFormationBodySize] = {};
    const u8 o[4] = {3, 0, 2, 0};   // 4-4-2
    frmApplyPreset(body, nullptr, o);
    u8 order[11];
    for (u8 i = 0; i < 11; ++i) order[i] = i;
    s32 present[32] = {};
    for (int i = 0; i < 11; ++i) present[i] = 1;
    u8 before[kFormationBodySize];
    std::memcpy(before, body, sizeof body);
    EXPECT_EQ(frmRelayout(order, present, body), 0);
    EXPECT_EQ(std::memcmp(before, body, sizeof body), 0);
    // one of the two centre backs is gone: the other moves to the middle
    present[2] = 0;
    EXPECT_EQ(frmRelayout(order, present, body), 1);
    EXPECT_EQ(body[kBodyCodes + 1], 3);
    EXPECT_EQ(body[kBodyCoords], 9);
    EXPECT_EQ(body[kBodyCoords + 1], 52);
    EXPECT_EQ(body[kBodyCodes + 3], 9);   // the full backs keep their places
    EXPECT_EQ(body[kBodyCoords + 5], 87);
    // an order entry beyond the squad is nobody; a code beyond 40 has no place
    present[2] = 1;
    order[1] = 200;
    EXPECT_EQ(frmRelayout(order, present, body), 1);
    FormationShape sh;
    frmShapeFromBody(&sh, body);
    body[kBodyCodes + 6] = 77;
    const u8 x = body[kBodyCoords + 10], y = body[kBodyCoords + 11];
    frmPlaceSlot(body, 6, &sh);
    EXPECT_EQ(body[kBodyCoords + 10], x);
    EXPECT_EQ(body[kBodyCoords + 11], y);
}

class Strategy : public ::testing::Test {
protected:
    void SetUp() override { rig::bootConsole(0x09400000, 0x09C00000); }
    void TearDown() override {
        mtdStrategyKeysReset();
        rig::haltConsole();
    }
};

TEST_F(Strategy, RecordLimitsAndQueries) {
    stgResetAll();
    EXPECT_EQ(stgIsEnabled(0), 0);
    stgSetMode(0, 1);
    EXPECT_EQ(stgIsEnabled(0), 1);
    stgSetShared(2);
    EXPECT_EQ(stgIsEnabled(1), 1);
    struct { int slot, stored; } players[] = {{40, 31}, {255, 255}, {32, 32}};
    for (auto p : players) {
        stgSetPlayerA(1, p.slot);
        EXPECT_EQ(stgPlayerA(1), p.stored);
    }
    stgSetTeamByte4(0, 12);
    EXPECT_EQ(stgTeamByte4(0), 10);
    stgSetLevel1(0, 3);
    EXPECT_EQ(stgLevel1(0), 1);
    stgSetInstruction(0, 4, 7, 20, 0, 1);
    EXPECT_EQ(stgFirstKind4Reached(0, 7, 30), 0);   // only slot 0 counts
    stgSetInstruction(0, 4, 7, 20, 0, 0);
    EXPECT_EQ(stgFirstKind4Reached(0, 7, 30), 1);
    EXPECT_EQ(stgFirstKind4Reached(0, 7, 19), 0);
    EXPECT_EQ(stgLevel2(5), 1);   // a bad side
}

TEST_F(Strategy, KeyBitsRemapThroughTheMatchRecord) {
    mtdStrategyKeysReset();
    const u8* k = mtdStrategyKeyRecord(2, 0);
    EXPECT_EQ(k[0], 1);
    EXPECT_EQ(k[4], 1);
    EXPECT_EQ(stgRemapKeyBits(2, 0x0fffffffu), 0x0fffffffu);   // every bit onto itself
    u8* m = mtdStrategyKeyRecordMut(2, 0);
    m[15 + 4] = 4;   // pad bit 12 to bit 4
    EXPECT_EQ(stgRemapKeyBits(2, 1u << 12), 1u << 4);
    EXPECT_EQ(mtdStrategyKeyRecord(9, 0), mtdStrategyKeyRecord(0, 1));   // beyond 7: the user's of controller 0
}

// Online, a session's records are the network library's; without a session
// or an answer every controller plays with the user's record of controller 0.
class OnlineKeys : public dbrig::Rig {
protected:
    void TearDown() override {
        sysNetSessionEnd();
        onlSetOnline(0);
        mtdStrategyKeysReset();
        Rig::TearDown();
    }
};

TEST_F(OnlineKeys, SessionRecordsComeFromTheNetworkLibrary) {
    install();
    standIn(kNloOverlay);
    auto* answer = static_cast<u32*>(memCalloc(1, 1, 40));
    auto* peer = static_cast<u8*>(memCalloc(1, 1, kStrategyKeyRecordSize));
    answer[9] = mem::addrOf(peer);
    nloSetControllerInfo(3, mem::addrOf(answer));
    const u8* user0 = mtdStrategyKeyRecord(0, 1);
    ASSERT_NE(user0, nullptr);
    const u8* match3 = mtdStrategyKeyRecord(3, 0);
    EXPECT_NE(match3, user0);

    onlSetOnline(1);
    EXPECT_EQ(mtdStrategyKeyRecord(3, 0), user0);   // no session yet
    sysNetSessionBegin(1, 0);
    EXPECT_EQ(mtdStrategyKeyRecord(3, 0), peer);
    EXPECT_EQ(mtdStrategyKeyRecord(3, 1), peer);
    EXPECT_EQ(mtdStrategyKeyRecord(4, 0), user0);   // the library has no answer
    answer[9] = 0;
    EXPECT_EQ(mtdStrategyKeyRecord(3, 0), user0);   // an answer without a record
    answer[9] = 0x10;
    EXPECT_EQ(mtdStrategyKeyRecord(3, 0), user0);   // nor one outside memory

    onlSetOnline(0);
    EXPECT_EQ(mtdStrategyKeyRecord(3, 0), match3);
}

}  // namespace
