// The display core inside the running program: every frame through it, and a
// suspend and resume from the power service through its resume path.
#include "console/display.h"
#include "console/io.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "console/power.h"
#include "gfx3d/display_frame.h"
#include "program/frame.h"
#include "runtime/settings.h"
#include "program/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

struct Program : ::testing::Test {
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        sysStartupResetForTest();
        sysSettingsResetForTest();
        // Start-up stops without the archives it binds, so the run needs the built disc.
        std::filesystem::path disc = std::filesystem::path(QAL_BINARY_DIR) / "disc";
        if (!std::filesystem::exists(disc / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
        io::setRoot("disc0:", disc.string());
    }
    void TearDown() override { kernel::halt(); }
};

struct Seen {
    GfxFrameCounts counts;
    u32 shown;
};
std::vector<Seen> gSeen;
void onFrame(u32) { gSeen.push_back({gfxFrameCounts(), gfxDisplayBufferAddr()}); }

TEST_F(Program, EveryFrameHasOneClearListAndOneSwapList) {
    gSeen.clear();
    sysSetHostFrameHook(onFrame);
    sysSetFrameLimit(40);
    EXPECT_EQ(sysMain(), 0);
    sysSetHostFrameHook(nullptr);
    sysSetFrameLimit(0);
    ASSERT_EQ(gSeen.size(), 40u);
    for (size_t f = 1; f < gSeen.size(); ++f) {
        EXPECT_EQ(gSeen[f].counts.clearLists - gSeen[f - 1].counts.clearLists, 1u) << f;
        EXPECT_EQ(gSeen[f].counts.swapLists - gSeen[f - 1].counts.swapLists, 1u) << f;
        EXPECT_NE(gSeen[f].shown, gSeen[f - 1].shown) << f;   // the buffers take turns
    }
    EXPECT_EQ(gSeen.back().counts.swapLists, 40u);
}

TEST_F(Program, SuspendAndResumeGoThroughTheResumePath) {
    sysStartup();
    for (int f = 0; f < 3; ++f) sysFrame();
    ASSERT_EQ(gfxGetVolatileState(), GFX_VOLATILE_HELD);
    const u32 held = gfxListBuffer().base;
    // The notice arrives at the frame end's vblank wait.
    power::inject(SYS_POWER_SUSPENDING);
    sysFrame();
    EXPECT_EQ(sysIsSuspended(), 1);
    EXPECT_NE(gfxGetVolatileState(), GFX_VOLATILE_HELD);
    EXPECT_NE(gfxListBuffer().base, held);
    power::inject(SYS_POWER_RESUMING);
    sysFrame();
    EXPECT_EQ(gfxIsResuming(), 1);
    // While resuming: two more swaps at most, then the picture stands.
    u32 swaps = gfxFrameCounts().swapLists;
    for (int f = 0; f < 6; ++f) sysFrame();
    EXPECT_LE(gfxFrameCounts().swapLists - swaps, 2u);
    const u32 standing = gfxDisplayBufferAddr();
    sysFrame();
    EXPECT_EQ(gfxDisplayBufferAddr(), standing);
    // The resume symbol is on the screen shown.
    int lit = 0;
    for (int y = 6; y < 22; ++y)
        for (int x = 416; x < 480; ++x) lit += (rdU16(mem::ptr<u8>(standing + u32(y * 512 + x) * 2)) & 0x7fff) != 0;
    EXPECT_GT(lit, 50);
    power::inject(SYS_POWER_RESUME_COMPLETE);
    swaps = gfxFrameCounts().swapLists;
    sysFrame();
    EXPECT_EQ(gfxFrameCounts().swapLists, swaps);
    EXPECT_EQ(gfxIsResuming(), 0);
    EXPECT_EQ(sysIsSuspended(), 0);
    EXPECT_EQ(gfxGetVolatileState(), GFX_VOLATILE_HELD);
    EXPECT_EQ(gfxListBuffer().base, held);
    // The frame that took the notice skipped its swap; from the next one each frame swaps.
    swaps = gfxFrameCounts().swapLists;
    for (int f = 0; f < 3; ++f) sysFrame();
    EXPECT_EQ(gfxFrameCounts().swapLists - swaps, 3u);
    sysShutdown();
}

}  // namespace
