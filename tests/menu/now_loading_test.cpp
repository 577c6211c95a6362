// The Now-Loading screen's states, speeds, page changes and release; the
// icon and the letter box.
#include "menu_rig.h"

#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/fade.h"
#include "gfx3d/texture_manager.h"
#include "menu/now_loading.h"
#include "players/special_match.h"
#include "runtime/settings.h"

#include <cmath>
#include <vector>

namespace {

// Runs the loading screen frame by frame without the rest of the program and watches its work
// record. A test asks for the screen with an open call, and frame() then runs the screen's task
// and the fader, which the screen uses to go to black and back. Open and close calls are polled:
// they return 1 once the screen has got there. Pictures are made by id at chosen moments, so a
// test decides whether the screen finds one. The fader, the task lists and the rate settings are
// shared, so SetUp starts the first two afresh and the rate test puts its setting back.
struct NowLoading : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        mnTaskListsCreate();
        txmInit();
        fadeInit();
        mnNowLoadingForget();
        mmsSetSpecialFlagA(0);
        mmsSetSpecialFlagB(0);
    }
    void TearDown() override {
        mnNowLoadingTerm();
        MenuTest::TearDown();
    }
    // Makes a 16 by 16 picture, 1024 bytes of 0xff, under the given id.
    static void picture(u32 id) {
        std::vector<u8> px(16 * 16 * 4, 0xff);
        const TxhRect r{0, 0, 16, 16};
        ASSERT_NE(txhCreateFromPixels(id, 4, &r, px.data(), nullptr), nullptr);
    }
    // One frame: the screen's task, then the fader's.
    static void frame() {
        // Tasks run first, so a fade they ask for is there for the fader in the same frame.
        mnTaskRunBeginList();
        fadeRequestTask();
        fadeStep();
    }
    // Open is asked before each frame, so 1 means it was shown at the first call; -1 after limit
    // polls keeps a stuck screen from looping forever.
    static int framesUntilShown(int speed, int limit = 400) {
        for (int f = 1; f <= limit; ++f) {
            if (mnNowLoadingOpen(speed) == 1) return f;
            frame();
        }
        return -1;
    }
    static void closeFully() {
        for (int f = 0; f < 400 && mnNowLoadingClose(0) != 1; ++f) frame();
    }
};

TEST_F(NowLoading, PictureOpensAtItsSpeed) {
    // Speeds of 0 and below fall back to 32; 37 is used as given, so alpha rises by 37 a frame.
    struct { int speed; int rise; } cases[] = {{0, 32}, {32, 32}, {-4, 32}, {37, 37}};
    // One picture serves all four cases, because the screen shows a copy and the close frees only
    // that.
    picture(5000);
    for (auto c : cases) {
        std::vector<int> alphas;
        for (int f = 0; f < 40 && !mnNowLoadingOpenArg(c.speed, 5000); ++f) {   // polled, as callers do
            frame();
            // Alpha climbs in state 3, step 2; samples from elsewhere would spoil the difference
            // taken below.
            if (mnNowLoadingWork().state == 3 && mnNowLoadingWork().step == 2) alphas.push_back(mnNowLoadingWork().alpha);
        }
        ASSERT_EQ(mnNowLoadingIsShown(), 1) << c.speed;
        EXPECT_EQ(mnNowLoadingWork().shownPic, kMnNowLoadingCopy);   // the picture went to its copy
        ASSERT_GE(alphas.size(), 2u);
        EXPECT_EQ(alphas[1] - alphas[0], c.rise) << c.speed;
        EXPECT_EQ(mnNowLoadingOpen(c.speed), 1);   // again while shown: at once
        closeFully();
        frame();   // the release
        EXPECT_EQ(mnNowLoadingClose(0), 1);   // closed with a clear fade: at once
        EXPECT_EQ(mnNowLoadingGetStat(), 1);
        EXPECT_EQ(txhFind(u32(kMnNowLoadingCopy)), nullptr);   // the copy went with the close
    }
}

TEST_F(NowLoading, MissingPictureFadesAt42AndCloseFadesInAt37) {
    // Asked once and not polled: the frames alone carry the opening on from here.
    mnNowLoadingOpenArg(0, 4242);   // not loaded
    while (mnNowLoadingWork().state != 3 || mnNowLoadingWork().step != 1) frame();
    // The loop stops on reaching step 1; this frame runs it, and the fade request can then be
    // read.
    frame();
    EXPECT_EQ(fadeRequestState().direction, 1);
    EXPECT_EQ(fadeRequestState().step, 42);
    while (!mnNowLoadingIsShown()) frame();
    EXPECT_EQ(mnNowLoadingGetStat(), 0);
    EXPECT_EQ(mnNowLoadingClose(0), 0);
    while (!mnNowLoadingIsClosed()) frame();
    EXPECT_EQ(mnNowLoadingClose(0), 0);   // the screen is black: a fade-in is asked for
    EXPECT_EQ(fadeRequestState().direction, 0);
    EXPECT_EQ(fadeRequestState().step, 37);
    // 2 means the fade-in is still under way, against 0 while the screen is shown.
    EXPECT_EQ(mnNowLoadingGetStat(), 2);
}

TEST_F(NowLoading, AFadeWhileShownClosesIt) {
    framesUntilShown(0);
    fadeRequest(0, 5);   // anyone's fade
    frame();
    // One frame is enough for the screen to leave its shown state, with no close call made.
    EXPECT_GE(mnNowLoadingWork().state, 6);
}

TEST_F(NowLoading, PanelsPageAtMostTwiceAndTheCountdownFollowsTheRate) {
    for (u32 rate : {0u, 1u}) {
        cfgSetRateWords(rate, 0);
        // Each rate begins with a forgotten screen and a fresh fader, so pages and changes from
        // the first pass do not carry over.
        mnNowLoadingForget();
        fadeInit();
        framesUntilShown(0);
        EXPECT_EQ(mnNowLoadingSetPanels(), 1);
        EXPECT_EQ(mnNowLoadingSetPanels(), 0);   // twice without a release
        picture(u32(kMnNowLoadingPanelPic));      // the panel file's picture has come
        std::vector<int> shownAt;
        int changes = 0;
        // 1200 frames hold several countdowns of 210, so a third page change would be counted.
        for (int f = 0; f < 1200; ++f) {
            frame();
            if (mnNowLoadingWork().changes != changes) {
                changes = mnNowLoadingWork().changes;
                shownAt.push_back(f);
                if (changes == 1) {
                    // Read in the very frame of the change, while the countdown still has its full
                    // value.
                    EXPECT_EQ(mnNowLoadingWork().countdown, rate ? 175 : 210);
                }
            }
        }
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(mnNowLoadingWork().page, 7);   // 8 first, then 7
        ASSERT_EQ(shownAt.size(), 2u);
        EXPECT_GT(shownAt[1] - shownAt[0], rate ? 175 : 210);
        EXPECT_EQ(mnNowLoadingIsShown(), 1);
        closeFully();
        EXPECT_EQ(mnNowLoadingWork().panelPic, -1);
        EXPECT_EQ(mnNowLoadingSetPanels(), 1);   // after the release it may start again
        // The screen ends before the panel picture is released, so it is not left holding a freed
        // one.
        mnNowLoadingTerm();
        txhReleaseById(u32(kMnNowLoadingPanelPic));
    }
    // The fixture does not reset the rate words, so later tests rely on this line.
    cfgSetRateWords(0, 0);
}

TEST_F(NowLoading, SpinnerTurnsOncePerFiftyFrames) {
    framesUntilShown(0);
    const f32 a0 = mnNowLoadingSpinAngle();
    for (int f = 0; f < 25; ++f) frame();
    // A turn in 50 frames is 7.2 degrees a frame, so 25 frames make 180 and the cosine is -1.
    // Comparing cosines keeps the check free of angle wrapping and of the direction of turn.
    EXPECT_NEAR(std::cos(mnNowLoadingSpinAngle() - a0), -1.0f, 1e-4f);   // half a turn
    for (int f = 0; f < 25; ++f) frame();
    EXPECT_NEAR(std::cos(mnNowLoadingSpinAngle() - a0), 1.0f, 1e-4f);    // and round
}

TEST_F(NowLoading, OneIconAndOneLetterBox) {
    mnNowLoadingIconStart();
    const MnNowLoadingIconWork* w = mnNowLoadingIconWork();
    ASSERT_NE(w, nullptr);
    mnNowLoadingIconStart();
    // A second start keeps the running icon and its work.
    EXPECT_EQ(mnNowLoadingIconWork(), w);
    for (int f = 0; f < 3; ++f) frame();
    ASSERT_NE(w->list, nullptr);
    EXPECT_EQ(sprListGetCount(w->list), 4);
    u8 a0, a1;
    sprGetAlpha(w->sprites[0], &a0);
    frame();
    sprGetAlpha(w->sprites[0], &a1);
    EXPECT_NE(a0, a1);   // it pulses
    mnNowLoadingIconStop();
    for (int f = 0; f < 4; ++f) frame();
    EXPECT_EQ(mnNowLoadingIconWork(), nullptr);

    EXPECT_EQ(mnNowLoadingCinescoStart(), 1);
    const MnTask* t = mnNowLoadingCinescoTask();
    // Starting again also returns 1, but the task stays the same one.
    EXPECT_EQ(mnNowLoadingCinescoStart(), 1);
    EXPECT_EQ(mnNowLoadingCinescoTask(), t);
    frame();   // init
    frame();   // the first main call: the bars are in place
    EXPECT_FLOAT_EQ(mnNowLoadingCinescoProgress(), 0.0f);
    EXPECT_EQ(mnNowLoadingCinescoStop(), 1);
    // Only the first stop returns 1. Progress then goes from 0, with the bars in place, to 1
    // within two frames.
    EXPECT_EQ(mnNowLoadingCinescoStop(), 0);
    frame();
    frame();
    EXPECT_FLOAT_EQ(mnNowLoadingCinescoProgress(), 1.0f);
    frame();
}

}  // namespace

TEST_F(NowLoading, TheSpinnerLetsGoOfItsPictureWhenTheMenusPicturesGoAndTakesItBack) {
    picture(kMnNowLoadingSpinnerTex);
    framesUntilShown(0);
    // The same sprite is followed to the end: only its texture is dropped and later found again by
    // id.
    const Sprite* spinner = mnNowLoadingWork().spinner;
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(sprGetTexture(spinner), txhFind(kMnNowLoadingSpinnerTex));
    // This has to come before the release below, or the sprite would still point at a freed
    // picture.
    mnNowLoadingForgetPictures();
    EXPECT_EQ(sprGetTexture(spinner), nullptr);   // before the picture is freed
    txhReleaseById(kMnNowLoadingSpinnerTex);
    frame();
    EXPECT_EQ(sprGetTexture(spinner), nullptr);   // nothing to take while it is gone
    picture(kMnNowLoadingSpinnerTex);
    frame();
    EXPECT_EQ(sprGetTexture(spinner), txhFind(kMnNowLoadingSpinnerTex));
}
