// The menu's shared pictures on the screen of the sample disc's main menu: once
// the data are in, a set-up header in the menu takes its picture look (the
// header picture over the picture-style layout), the menu stands on its
// backdrop pane (most of the screen drawn, not black), and the backdrops of
// the title and the transition picture fill the screen behind the menu. A title
// variant the menus ask for while a screen has the menu's place comes in
// behind the cover on the way back.
#include "support/program_rig.h"

#include "console/ctrl.h"
#include "gfx2d/layout.h"
#include "gfx2d/texture_handle.h"
#include "menu/header.h"
#include "menu/sample_menu.h"
#include "overlays/select1/select1_pictures.h"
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
    int kindBefore = -1;
    double drawnBefore = 0;   // share of the shown frame not black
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
        s.kindBefore = mstBackKind();
        {
            int drawn = 0;
            for (int y = 0; y < 272; ++y)
                for (int x = 0; x < 480; ++x) drawn += (rig::shownPixel(x, y) & 0x7fff) != 0;
            s.drawnBefore = drawn / (480.0 * 272.0);
        }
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
    // the menu's own screen stands on the pitch of its backdrop pane (kind 8)
    EXPECT_EQ(gSeen.kindBefore, 8);
    EXPECT_GE(gSeen.drawnBefore, 0.4);
    EXPECT_GT(gSeen.backBefore.g, gSeen.backBefore.r + 8) << gSeen.backBefore.r << "," << gSeen.backBefore.g << "," << gSeen.backBefore.b;
    EXPECT_GT(gSeen.backBefore.g, gSeen.backBefore.b);
    // the title picture: night blue above its gold band
    EXPECT_TRUE(near(gSeen.field, 16, 28, 72)) << gSeen.field.r << "," << gSeen.field.g << "," << gSeen.field.b;
    EXPECT_TRUE(near(gSeen.band, 230, 180, 40)) << gSeen.band.r << "," << gSeen.band.g << "," << gSeen.band.b;
    // kind 3 is the transition picture's backdrop: its green stripes
    EXPECT_GT(gSeen.cover.g, 80);
    EXPECT_LT(gSeen.cover.r, 40);
}

// Options from the menu, a new title variant asked for while they run, then
// back: the menu opens again under the uncovering, which the change of the
// title picture does once the new variant's file is in.
struct Change {
    u32 dataIn = 0, closed = 0, reopened = 0, changed = 0;
    int shownWhileAway = -1, oldLayer = 0, newLayer = 0, backAfter = -1;
    bool made = false;
} gChange;

void changeHook(u32 frame) {
    Change& c = gChange;
    u32 press = 0;
    if (flowGetMode(0) == FLOW_MAIN_MENU) {
        if (!c.dataIn && mstMenuState()->dataResident) c.dataIn = frame;
        if (c.dataIn && !c.closed) {
            const u32 t = frame - c.dataIn;
            if (t >= 20 && t < 80 && t % 10 == 0) press = PSP_CTRL_DOWN;   // six rows down: Options
            if (t == 80) press = PSP_CTRL_CROSS;
            if (t > 80 && !mnSampleMenuIsOpen()) {
                c.closed = frame;
                mstTitleVariantSet(2);
            }
        }
        if (c.closed && !c.reopened) {
            if (frame == c.closed + 1) c.shownWhileAway = mstTitleVariantShown();
            if (frame > c.closed + 60 && (frame - c.closed) % 40 == 0) press = PSP_CTRL_TRIANGLE;
            if (frame > c.closed + 60 && mnSampleMenuIsOpen()) c.reopened = frame;
        }
        if (c.reopened && !c.changed && mstTitleVariantShown() == 2) {
            c.changed = frame;
            c.oldLayer = s1oPictureLayer(u32(mstTitleTexSlot(0)), 20595);
            c.newLayer = s1oPictureLayer(u32(mstTitleTexSlot(2)), 20595);
            c.made = txhFind(20595) != nullptr;
        }
        if (c.changed && frame == c.changed + 10) c.backAfter = mstBackKind();
    }
    ctrl::setInput(press, 128, 128);
}

TEST(MenuPicturesRun, ATitleVariantAskedForAwayFromTheMenuComesInBehindTheCover) {
    if (rig::sampleDisc().empty()) GTEST_SKIP() << "no sample disc";
    gChange = {};
    ctrl::reset();
    ASSERT_EQ(rig::runProgram(rig::sampleDisc(), 1000, changeHook), 0);
    ctrl::reset();
    const Change& c = gChange;
    ASSERT_NE(c.closed, 0u) << "the options never opened";
    ASSERT_NE(c.reopened, 0u) << "the menu never came back";
    EXPECT_EQ(c.shownWhileAway, 0) << "nothing changes before the cover";
    ASSERT_NE(c.changed, 0u) << "the title never changed";
    EXPECT_EQ(c.oldLayer, -1) << "the old title went back";
    EXPECT_EQ(c.newLayer, 23);
    EXPECT_TRUE(c.made);
    EXPECT_EQ(c.backAfter, 8) << "the menu's backdrop is back behind it";
    mstTitleVariantSet(0);
}

}  // namespace
