// The title picture's variant changes behind the transition picture: nothing
// of the old title goes before the screen is covered, the new one shows only
// once its file is in, and the step word is free again afterwards.
#include "football/db_rig.h"

#include "gfx3d/fade.h"
#include "menu/screen_transition.h"
#include "overlays/select/select.h"
#include "overlays/select1/select1_pictures.h"
#include "screens/setup/scene_table.h"
#include "screens/setup/setup_chrome.h"
#include "screens/setup/setup_services.h"

namespace {

// Steps mstTitleChangeStep once per simulated frame and checks from outside in what order things
// happen. The evidence comes from picture layers, the background kind, the count of requested
// resources and the transition phase. The fixture clears that shared state around each test,
// because it lives outside the test object.
constexpr u32 kTransitionPic = 20594, kTitlePic = 20595;

class TitleChange : public dbrig::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        standIn(kSloOverlay);
        s1oPicturesReset();
        mnTransForget();
        // A non-zero step word would mean a change already under way, so the first call must find
        // it at 0.
        mstSceneWord(kMstSlotTitleStep) = 0;
    }
    void TearDown() override {
        mstBackClear();
        s1oPicturesReset();
        mnTransForget();
        Rig::TearDown();
    }
    // Layers 10 and 23 are what the tests read back; a picture that is not shown reads as -1.
    static void showTitle(u32 slot) {
        s1oPictureShow(slot, kTransitionPic, 10);
        s1oPictureShow(slot, kTitlePic, 23);
    }
};

TEST_F(TitleChange, TheOldTitleGoesOnlyBehindTheCoverAndTheNewOneComesWithItsBackground) {
    const u32 oldSlot = u32(mstTitleTexSlot(0)), newSlot = u32(mstTitleTexSlot(2));
    showTitle(oldSlot);
    mstBackSet(6);
    int calls = 0, coveredAt = -1, requestedAt = -1;
    for (; calls < 600; ++calls) {
        const int r = mstTitleChangeStep(0, 2, 11);
        const bool covered = mnTransGetPhase() >= 2;
        if (coveredAt < 0 && covered) coveredAt = calls;
        // The first resource request marks the moment of the swap. Phase, layers and background
        // are read after the same call, so the cover must already be up and the old title gone by
        // then.
        if (requestedAt < 0 && sloResourceCount() > 0) {
            requestedAt = calls;
            EXPECT_TRUE(covered) << "the old title went before the screen was covered";
            EXPECT_EQ(s1oPictureLayer(oldSlot, kTransitionPic), -1);
            EXPECT_EQ(s1oPictureLayer(oldSlot, kTitlePic), -1);
            EXPECT_EQ(mstBackKind(), 0);
        }
        if (requestedAt < 0) {
            EXPECT_EQ(s1oPictureLayer(oldSlot, kTitlePic), 23);
            EXPECT_EQ(mstBackKind(), 6);
        }
        // Leaving before the fade task keeps calls at the index of the finishing call; 600 means
        // it never finished.
        if (r == 1) break;
        fadeRequestTask();   // the frame's fade task
    }
    ASSERT_LT(calls, 600) << "the change never ended, step " << mstSceneWord(kMstSlotTitleStep);
    // This rejects both -1, never covered, and 0, covered on the very first call.
    EXPECT_GT(coveredAt, 0) << "the old title went at once, or the screen was never covered";
    EXPECT_EQ(requestedAt, coveredAt);
    EXPECT_EQ(sloResourceCount(), 1);
    EXPECT_EQ(s1oPictureLayer(newSlot, kTransitionPic), 10);
    EXPECT_EQ(s1oPictureLayer(newSlot, kTitlePic), 23);
    EXPECT_EQ(mstBackKind(), 11);
    EXPECT_NE(mnTransGetPhase(), 2) << "the screen is left covered";
    EXPECT_EQ(mstSceneWord(kMstSlotTitleStep), 0);
}

TEST_F(TitleChange, AVariantOutsideTheFourChangesNothing) {
    showTitle(u32(mstTitleTexSlot(1)));
    mstBackSet(6);
    // Variants run from 0 to 3, so 4 is the first one outside. The answer 1 is the same "finished"
    // that ends the loop above, so a caller does not wait.
    EXPECT_EQ(mstTitleChangeStep(1, 4, 11), 1);
    EXPECT_EQ(s1oPictureLayer(u32(mstTitleTexSlot(1)), kTitlePic), 23);
    EXPECT_EQ(mstBackKind(), 6);
    EXPECT_EQ(sloResourceCount(), 0);
    EXPECT_EQ(mnTransGetPhase(), 0);
}

}  // namespace
