// The match teams' decoration sheets: layers drawn at their places with their
// palette ranges, disabled layers adding nothing, both sides' sheets, and the
// up-to-date test of the two sides.
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "kit_rig.h"
#include "players/team_kits.h"
#include "runtime/flow_state.h"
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

// The edit mode's kit icons: a national team's side gets one 16 x 16 icon a
// pair, the sheet resampled with the pair's palette; a club, another mode or
// the switch off gets none.
TEST_F(TeamKits, IconsForANationalTeamInTheEditModeWithTheSwitchOn) {
    struct Case {
        u16 team;
        s32 mode;
        int on;
        bool icons;
    } cases[] = {{5, FLOW_EDIT, 1, true}, {5, FLOW_EDIT, 0, false}, {5, FLOW_MATCH, 1, false}, {68, FLOW_EDIT, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.team << " mode " << c.mode << " switch " << c.on);
        flowSetMode(0, c.mode);
        unxSetIconsEnabled(c.on);
        src.team = c.team;
        for (u32 side = 0; side < 2; ++side)
            for (u32 pair = 0; pair < 2; ++pair) unxBuildTeamKitFrom(&src, 0, pair, side);
        for (u32 side = 0; side < 2; ++side)
            for (u32 pair = 0; pair < 2; ++pair) {
                const TexImage* icon = txmFind(9960 + 2 * side + pair);
                ASSERT_EQ(icon != nullptr, c.icons) << side << " " << pair;
                if (!icon) continue;
                EXPECT_EQ(txmLevelWidth(icon, 0), 16);
                EXPECT_EQ(txmLevelHeight(icon, 0), 16);
                // nearest: pixel (2, 3) of the icon is (16, 24) of the sheet, index 3 + 112
                EXPECT_EQ(pixel(9960 + 2 * side + pair, 2, 3), 3 + 112);
                EXPECT_EQ(clutEntry(9960 + 2 * side + pair, 115), clutEntry(kTeamKitSheet + 4 * side + 2 * pair, 115));
            }
        unxReleaseTeamKits(0);
        unxReleaseTeamKits(1);
        for (u32 id = 9960; id < 9964; ++id) EXPECT_EQ(txmFind(id), nullptr);
    }
    unxSetIconsEnabled(0);
}

// The build leaves every layer's colours for the editing screens, a disabled
// layer's too: emblems white, parts from the links, texts from the extras.
TEST_F(TeamKits, TheBuildCopiesEachLayersColoursOfAllFourVariants) {
    for (int v = 0; v < 4; ++v) {
        for (int p = 0; p < 4; ++p) std::memset(src.links[p] + 8 + 4 * v, 0x10 * (p + 1) + v, 4);
        for (int x = 0; x < 4; ++x) std::memset(src.extras[x] + 32 + 4 * v, 0x80 + 0x10 * x + v, 4);
    }
    src.extras[2][2] = 0;   // text layer 2 off, as link 1 is
    unxBuildTeamKitFrom(&src, 0, 0, 0);
    const KitColourTable* t = unxKitColourTable();
    EXPECT_EQ(t->team, 5);
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(t->colours[0][v], 0xFFFFFFFFu);
        EXPECT_EQ(t->colours[1][v], 0xFFFFFFFFu);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(t->colours[2 + p][v], 0x01010101u * u32(0x10 * (p + 1) + v)) << p;
        for (int x = 0; x < 4; ++x) EXPECT_EQ(t->colours[6 + x][v], 0x01010101u * u32(0x80 + 0x10 * x + v)) << x;
    }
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

// Custom emblems of both kinds: the half-size copy drawn at the entry's place
// with the emblem's palette at 128, 16 entries for a 16-colour emblem and 128
// for a 256-colour one; the second entry takes its y from its x byte; no
// temporary texture outlives the build.
TEST_F(TeamKits, CustomEmblemsLandAtTheirPlacesWithTheirPaletteRanges) {
    struct Case {
        s32 id;
        u8 kind, index;   // the emblem's index everywhere
        int entry, count;
    } cases[] = {{384, 1, 5, 0, 16}, {360, 2, 100, 0, 128}, {444, 2, 7, 1, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<u8> pixels(4096, c.kind == 1 ? u8(c.index * 0x11) : c.index), palette(1024, 0);
        for (int i = 0; i < 256; ++i) palette[size_t(4 * i)] = u8(i), palette[size_t(4 * i + 3)] = 255;
        KitLayerSource e = src;
        for (auto& l : e.links) l[2] = 0;
        e.part2[c.entry][0] = 40, e.part2[c.entry][1] = 10, e.part2[c.entry][2] = 1;
        e.emblemId[c.entry] = c.id;
        e.emblemKind[c.entry] = c.kind;
        e.emblemPixels[c.entry] = pixels.data();
        e.emblemPalette[c.entry] = palette.data();
        unxBuildTeamKitFrom(&e, 0, 0, 0);
        const int y = c.entry == 0 ? 10 : 40;
        EXPECT_EQ(pixel(kTeamKitSheet, 40, y), 128 + c.index);
        EXPECT_EQ(pixel(kTeamKitSheet, 71, y + 31), 128 + c.index);   // 64 x 64 at half size
        EXPECT_EQ(pixel(kTeamKitSheet, 72, y), 0);
        EXPECT_EQ(pixel(kTeamKitSheet, 39, y), 0);
        EXPECT_EQ(clutEntry(kTeamKitSheet, 128 + c.count - 1) & 0xFF, u32(c.count - 1));   // white keeps it
        if (c.count < 128) {
            EXPECT_EQ(clutEntry(kTeamKitSheet, 128 + c.count), 0u);
        }
        EXPECT_EQ(unxMatchKitLayers()->emblemKind[c.entry], c.kind);
        for (u32 id : {kKitEmblemTex, kKitEmblemTex + 1, kKitEmblemScratch}) EXPECT_EQ(txmFind(id), nullptr) << id;
        unxReleaseTeamKits(0);
    }
    // an entry that is off, or a custom emblem without its pixels, adds nothing
    KitLayerSource off = src;
    for (auto& l : off.links) l[2] = 0;
    off.emblemId[0] = 384, off.emblemKind[0] = 1;
    off.part2[0][2] = 1;
    unxBuildTeamKitFrom(&off, 0, 0, 0);
    EXPECT_EQ(unxMatchKitLayers()->emblemKind[0], 0);
    EXPECT_EQ(clutEntry(kTeamKitSheet, 128), 0u);
}

TEST(TeamKitFonts, OnlyTheKitFontsAreKept) {
    for (int f : {10, 11, 12, 15, 16, 21, 22, 26, 31}) EXPECT_EQ(unxKitFont(f), f);
    for (int f : {0, 13, 14, 25, 32}) EXPECT_EQ(unxKitFont(f), 27);
}

}  // namespace
