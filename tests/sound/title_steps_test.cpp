// The title steps' overlay load counter and the logo's fades without a logo.
#include "overlays/overlay_rig.h"
#include "overlays/title/title.h"
#include "sound/misc/title_steps.h"

#include <gtest/gtest.h>

extern const StandIn kTtoStandIn;

namespace {

class TitleSteps : public ovlrig::Rig {
protected:
    void SetUp() override {
        ovlrig::Rig::SetUp();
        putStandIn(kTtoStandIn);
        titleResetForTest();
    }
    // Polls the load as the hub does, a frame at a time; the polls it took.
    static int loadPolls() {
        int n = 1;
        while (!titleLoadOverlay() && n < 100) {
            for (int k = 0; k < 50 && !fileAllDone(); k++) fileFrameService();
            ++n;
        }
        return n;
    }
};

TEST_F(TitleSteps, TheLoadAnswersAtOnceWhenLoadedAndAsksAgainAfterARelease) {
    EXPECT_GT(loadPolls(), 1);   // requested, then loaded
    EXPECT_EQ(ovlGetAreaOverlay(kTtoArea), kTtoOverlay);
    EXPECT_EQ(titleLoadOverlay(), 1);
    titleReleaseOverlay();
    EXPECT_EQ(ovlIsAreaReady(kTtoArea), 0);
    loadPolls();   // a new request brings it back
    EXPECT_EQ(ovlIsAreaReady(kTtoArea), 1);
}

TEST_F(TitleSteps, FadesWithoutALogoDoNothing) {
    ASSERT_EQ(logoExists(), 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(logoFadeIn(), 0);
        EXPECT_EQ(logoFadeOut(), 0);
    }
    logoSetVisible(1);
    logoDestroy();
    EXPECT_EQ(logoExists(), 0);
}

}  // namespace
