// The decoration sheets of a match prepared on the pre-match page, as the
// program builds them: both clubs' emblem pictures from the image set, and
// Harbour Rovers' two club texts in the kit fonts the match loading asks
// for; the fonts go again once the sheets are built. The README's match
// builds its sheets before the fonts are there and draws the texts in once
// play has begun and the loader is idle, with the emblems.
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "gfx2d/font.h"
#include "gfx2d/image_set.h"
#include "gfx3d/texture_manager.h"
#include "kit_decoration_samples.h"
#include "players/kit_image_sets.h"
#include "players/team_kits.h"
#include "runtime/flow_state.h"
#include "screens/setup/match_load.h"
#include "screens/setup/setup_flow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr u32 kLastFrame = 1400;

struct Sheet {
    bool there = false;
    std::vector<u8> pixels;   // 128 x 128 indices
    u32 clut[256] = {};
    int at(int x, int y) const { return pixels[size_t(y * 128 + x)]; }
    u8 channel(int index, int c) const { return u8(clut[index] >> (8 * c)); }
    // pixels of the rows [y0, y1) whose index lies in [lo, hi]
    int count(int y0, int y1, int lo, int hi) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 128; ++x) n += at(x, y) >= lo && at(x, y) <= hi;
        return n;
    }
};
struct Seen {
    Sheet sheets[2];
    int fontsLoaded = -1;
    u32 pageFrame = 0, matchFrame = 0;
    u16 teams[2] = {};
} gSeen;

void grab(Sheet& s, u32 id) {
    TexImage* t = txmFind(id);
    if (!t || t->width != 128) return;
    std::vector<u8> lin(size_t(txmLinearBytes(t)));
    txmUnswizzle(lin.data(), t);
    const u32 row = txmLevelRowBytes(t, 0);
    s.pixels.resize(128 * 128);
    for (int y = 0; y < 128; ++y) std::memcpy(&s.pixels[size_t(y * 128)], &lin[size_t(y) * row], 128);
    for (int i = 0; i < 256; ++i) std::memcpy(&s.clut[i], txmClutEntry(t, i), 4);
    s.there = true;
}

// Harbour Rovers' texts, each inked in its own palette range and colour, on
// the home sheet; the away club has none.
void expectTexts(const Sheet& home, const Sheet& away) {
    const auto& name = kitdeco::kTexts[0];
    const auto& year = kitdeco::kTexts[1];
    EXPECT_GT(home.count(name.y, name.y + 20, 61, 63), 40);
    EXPECT_GT(home.count(year.y, year.y + 16, 57, 59), 20);
    EXPECT_EQ(home.count(0, 128, 48, 55), 0);   // texts 2 and 3 are off
    EXPECT_EQ(away.count(0, 128, 48, 63), 0);
    EXPECT_NEAR(home.channel(63, 0), name.rgba[0], 8);
    EXPECT_NEAR(home.channel(63, 2), name.rgba[2], 8);
    EXPECT_NEAR(home.channel(59, 2), year.rgba[2], 8);
}

// The play question answered with SQUARE: the match is prepared in the menu
// and loaded behind the pre-match page, whose CROSS lets it begin.
u32 press(u32 frame) {
    if (frame >= 700 && frame < 703) return PSP_CTRL_CROSS;
    if (frame >= 740 && frame < 743) return PSP_CTRL_SQUARE;
    if (gSeen.pageFrame && frame >= gSeen.pageFrame + 60 && frame < gSeen.pageFrame + 63) return PSP_CTRL_CROSS;
    return 0;
}

void hook(u32 frame) {
    ctrl::setInput(press(frame), 128, 128);
    const s32 mode = flowGetMode(0);
    if (mode == FLOW_MATCH_PREP && mstLoadState()->loadStepNo == 3 && !gSeen.pageFrame) gSeen.pageFrame = frame;
    if ((mode != FLOW_MATCH && mode != FLOW_ENTER) || gSeen.matchFrame) return;
    gSeen.matchFrame = frame;
    gSeen.teams[0] = mstSetup()->teamId[0], gSeen.teams[1] = mstSetup()->teamId[1];
    grab(gSeen.sheets[0], kTeamKitSheet);
    grab(gSeen.sheets[1], kTeamKitSheet + 4);
    gSeen.fontsLoaded = fontIsLoaded(kitdeco::kFonts[0]) + fontIsLoaded(kitdeco::kFonts[1]);
}

TEST(TeamKitSheetsRun, TheSampleClubsCarryTheirEmblemsAndTexts) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    ctrl::reset();
    EXPECT_EQ(rig::runProgram(disc, kLastFrame, hook), 0);
    ctrl::reset();
    ASSERT_NE(gSeen.matchFrame, 0u) << "the match did not begin";
    ASSERT_EQ(gSeen.teams[0], kitdeco::kTextClub);
    ASSERT_EQ(gSeen.teams[1], kitdeco::kEmblemClub);
    ASSERT_TRUE(gSeen.sheets[0].there && gSeen.sheets[1].there);
    const Sheet& home = gSeen.sheets[0];
    const Sheet& away = gSeen.sheets[1];
    const int ex = kitdeco::kEmblemAt[0], ey = kitdeco::kEmblemAt[1];

    // the home shield at half size: its field inside, its rim (7) at the edge, clear around; each
    // sample club wears its own stock emblem (1..4 for clubs 68..71), field index 1 + emblem
    const int homeField = 128 + 1 + (gSeen.teams[0] - 67), awayField = 128 + 1 + (gSeen.teams[1] - 67);
    EXPECT_EQ(home.at(ex + 16, ey + 12), homeField);
    EXPECT_EQ(home.at(ex + 16, ey + 3), 128 + 7);
    EXPECT_EQ(home.at(ex - 1, ey + 12), 0);
    EXPECT_GT(home.channel(homeField, 3), 0);
    EXPECT_EQ(home.channel(128 + 7, 0), 255);   // the white rim through white stays white

    // the away club's shield too, in the same palette range of its own sheet
    EXPECT_EQ(away.at(ex + 16, ey + 12), awayField);
    EXPECT_EQ(away.at(ex + 32, ey + 12), 0);
    EXPECT_EQ(away.clut[128 + 7], home.clut[128 + 7]);

    expectTexts(home, away);
    // the kit fonts are let go again once the sheets are built
    EXPECT_EQ(gSeen.fontsLoaded, 0);
}

// The README's match: the sheets are built in the match loading without the
// fonts and pictures, then again with them a few frames into play.
struct Quick {
    Sheet first, late, lateAway;
    int firstIncomplete = -1, lateIncomplete = -1, lateFonts = -1, lateEmblemSet = -1;
    u32 builtFrame = 0;
} gQuick;

constexpr u32 kQuickLook = 1300;

void quickHook(u32 frame) {
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    if (!gQuick.builtFrame && txmFind(kTeamKitSheet)) {
        gQuick.builtFrame = frame;
        grab(gQuick.first, kTeamKitSheet);
        gQuick.firstIncomplete = unxSheetsIncomplete();
    }
    if (frame == kQuickLook) {
        grab(gQuick.late, kTeamKitSheet);
        grab(gQuick.lateAway, kTeamKitSheet + 4);
        gQuick.lateIncomplete = unxSheetsIncomplete();
        gQuick.lateFonts = fontIsLoaded(kitdeco::kFonts[0]) + fontIsLoaded(kitdeco::kFonts[1]);
        gQuick.lateEmblemSet = imsIsLoaded(2);
    }
}

TEST(TeamKitSheetsRun, TheReadmeMatchDrawsTheTextsInOncePlayHasBegun) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gQuick = {};
    ctrl::reset();
    EXPECT_EQ(rig::runProgram(disc, kQuickLook + 1, quickHook), 0);
    ctrl::reset();
    ASSERT_TRUE(gQuick.first.there) << "no sheets were built";
    // the first build is the entrance's, once the teams' fonts are in: its
    // texts are drawn when it says it is complete
    if (gQuick.firstIncomplete) EXPECT_EQ(gQuick.first.count(0, 128, 48, 63), 0);
    else EXPECT_GT(gQuick.first.count(0, 128, 48, 63), 0);
    const int ex = kitdeco::kEmblemAt[0], ey = kitdeco::kEmblemAt[1];
    // in play: texts and both clubs' emblems in, the fonts and the pictures' set let go
    ASSERT_TRUE(gQuick.late.there && gQuick.lateAway.there);
    expectTexts(gQuick.late, gQuick.lateAway);
    EXPECT_EQ(gQuick.lateIncomplete, 0);
    EXPECT_EQ(gQuick.lateFonts, 0);
    EXPECT_EQ(gQuick.lateEmblemSet, 0);
    // the README's match, Harbour Rovers (stock emblem 1) v Kestrel Town (2): field index 1 + emblem
    EXPECT_EQ(gQuick.late.at(ex + 16, ey + 12), 128 + 2);
    EXPECT_EQ(gQuick.late.at(ex + 16, ey + 3), 128 + 7);
    EXPECT_EQ(gQuick.lateAway.at(ex + 16, ey + 12), 128 + 3);
}

}  // namespace
