// The match teams' decoration sheets: layers drawn at their places with their
// palette ranges, disabled layers adding nothing, both sides' sheets, and the
// up-to-date test of the two sides.
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "kit_rig.h"
#include "players/team_kits.h"
#include "screens/setup/setup_flow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace kitrig;

class TeamKits : public KitRig {
protected:
    std::vector<u8> design = std::vector<u8>(512 + 64, 0);
    KitLayerSource src{};
    void SetUp() override {
        KitRig::SetUp();
        std::memset(design.data(), 0x33, 512);   // every pixel index 3
        design[512 + 3 * 4 + 0] = 200;           // entry 3 red
        design[512 + 3 * 4 + 3] = 128;
        src.team = 5;
        src.emblemId[0] = src.emblemId[1] = -1;
        for (int p = 0; p < 4; ++p) {
            src.designs[p] = design.data();
            for (int v = 0; v < 4; ++v) std::memset(src.links[p] + 8 + 4 * v, 0xFF, 4);
        }
        // link 0 on at (10, 20); link 1 off at (60, 20)
        src.links[0][0] = 10, src.links[0][1] = 20, src.links[0][2] = 1;
        src.links[1][0] = 60, src.links[1][1] = 20, src.links[1][2] = 0;
    }
    void TearDown() override {
        unxReleaseTeamKits(0);
        unxReleaseTeamKits(1);
        KitRig::TearDown();
    }
};

TEST_F(TeamKits, EnabledLayersDrawAtTheirPlacesAndDisabledOnesAddNothing) {
    for (u32 side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        unxBuildTeamKitFrom(&src, 0, 0, side);
        const u32 sheet = kTeamKitSheet + 4 * side;
        EXPECT_EQ(pixel(sheet, 10, 20), 3 + 112);
        EXPECT_EQ(pixel(sheet, 41, 51), 3 + 112);
        EXPECT_EQ(pixel(sheet, 9, 20), 0);
        EXPECT_EQ(pixel(sheet, 42, 20), 0);
        EXPECT_EQ(pixel(sheet, 60, 20), 0);   // link 1 is off
        EXPECT_EQ(clutEntry(sheet, 115) & 0xFF, 200u);
        EXPECT_EQ(clutEntry(sheet + 1, 115) & 0xFF, 200u);
        EXPECT_EQ(clutEntry(sheet, 99), 0u);  // nor its palette range
        EXPECT_EQ(pixel(sheet + 2, 10, 10), 3 + 112);   // the half-size sheet
        EXPECT_EQ(unxStoredTeam(side), 5);
    }
    // the outfield pair recolours the half-size sheet's palette by its variant
    for (int v = 0; v < 4; ++v) std::memset(src.links[0] + 8 + 4 * v, v == 1 ? 0x80 : 0xFF, 4);
    unxBuildTeamKitFrom(&src, 0, 1, 1);
    EXPECT_EQ(clutEntry(kTeamKitSheet + 4 + 2, 115) & 0xFF, 200u * 0x80 / 255);
}

TEST_F(TeamKits, EachSideIsUpToDateByItsOwnTextures) {
    mstSetup()->teamId[0] = 400;
    mstSetup()->teamId[1] = 401;
    EXPECT_EQ(unxBuildMatchKits(), 1);
    EXPECT_EQ(unxBuildMatchKits(), 0);
    for (u32 id = 9940; id <= 9947; ++id) EXPECT_NE(txmFind(id), nullptr) << id;
    unxReleaseTeamKits(1);
    EXPECT_EQ(txmFind(9944), nullptr);
    EXPECT_EQ(unxStoredTeam(1), -1);
    EXPECT_EQ(unxBuildMatchKits(), 1);
    mstSetup()->teamId[1] = 402;
    EXPECT_EQ(unxBuildMatchKits(), 1);
}

TEST(TeamKitFonts, OnlyTheKitFontsAreKept) {
    for (int f : {10, 11, 12, 15, 16, 21, 22, 26, 31}) EXPECT_EQ(unxKitFont(f), f);
    for (int f : {0, 13, 14, 25, 32}) EXPECT_EQ(unxKitFont(f), 27);
}

}  // namespace
