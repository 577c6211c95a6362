// The menu's shared pictures on the screen of the sample disc's main menu: once
// the data are in, a set-up header in the menu takes its picture look (the
// header picture over the picture-style layout), and the backdrops of the
// title and the transition picture fill the screen behind the menu.
#include "support/program_rig.h"

#include "gfx2d/layout.h"
#include "menu/header.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "screens/setup/main_menu.h"
#include "screens/setup/setup_chrome.h"
#include "screens/setup/setup_services.h"

#include <gtest/gtest.h>

namespace {

struct Rgb {
    int r, g, b;
};
Rgb pixel(int x, int y) {
    const u16 p = rig::shownPixel(x, y);
    return {(p & 31) << 3, (p >> 5 & 31) << 3, (p >> 10 & 31) << 3};
}
bool near(Rgb c, int r, int g, int b) { return std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12; }

// Header bar (its teal), the backdrop above the title's band and on it.
constexpr int kBarX = 260, kBarY = 20, kBackX = 20, kFieldY = 60, kBandY = 120;

struct Seen {
    int step = 0;
    u32 wait = 0;
    bool headerAb = false;
    Rgb barBefore{}, bar{}, backBefore{}, field{}, band{}, cover{};
} gSeen;

void hook(u32 frame) {
    Seen& s = gSeen;
    if (flowGetMode(0) != FLOW_MAIN_MENU || !mstMenuState()->dataResident || !fileAllDone() || frame < s.wait) return;
    s.wait = frame + 3;   // what a step sets up is on the screen a few frames later
    switch (s.step++) {
    case 0:
        s.barBefore = pixel(kBarX, kBarY);
        s.backBefore = pixel(kBackX, kFieldY);
        mstHeaderSet(0x7a0001);
        lytLoadGroupCur(kMstMenuLayoutGroup);
        break;
    case 1:
        s.headerAb = mnHeaderInst(4) != nullptr;
        s.bar = pixel(kBarX, kBarY);
        mstBackSet(4);
        break;
    case 2:
        s.field = pixel(kBackX, kFieldY);
        s.band = pixel(kBackX, kBandY);
        mstBackSet(3);
        break;
    case 3:
        s.cover = pixel(kBackX, kFieldY);
        mstBackClear();
        break;
    default: break;
    }
}

TEST(MenuPicturesRun, TheHeaderAndTheBackdropsDrawTheShownPictures) {
    if (rig::sampleDisc().empty()) GTEST_SKIP() << "no sample disc";
    gSeen = {};
    ASSERT_EQ(rig::runProgram(rig::sampleDisc(), 640, hook), 0);
    ASSERT_GE(gSeen.step, 4) << "the menu data never came in";
    EXPECT_TRUE(gSeen.headerAb) << "the header found its picture-style layout and picture";
    EXPECT_FALSE(near(gSeen.barBefore, 16, 96, 104));
    EXPECT_TRUE(near(gSeen.bar, 16, 96, 104)) << gSeen.bar.r << "," << gSeen.bar.g << "," << gSeen.bar.b;
    EXPECT_TRUE(near(gSeen.backBefore, 0, 0, 0));
    // the title picture: night blue above its gold band
    EXPECT_TRUE(near(gSeen.field, 16, 28, 72)) << gSeen.field.r << "," << gSeen.field.g << "," << gSeen.field.b;
    EXPECT_TRUE(near(gSeen.band, 230, 180, 40)) << gSeen.band.r << "," << gSeen.band.g << "," << gSeen.band.b;
    // kind 3 is the transition picture's backdrop: its green stripes
    EXPECT_GT(gSeen.cover.g, 80);
    EXPECT_LT(gSeen.cover.r, 40);
}

}  // namespace
