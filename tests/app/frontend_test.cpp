/*
 * Runs the front end's console side for four scripted frames on the sample disc and checks what it
 * leaves behind. The options and the pad script go into one FrontEnd object before feConsoleMain;
 * after it returns, the results are read from that object, the console's utility settings, the pad
 * buffer and the shot directory.
 */
#include "app/frontend.h"
#include "app/program.h"
#include "console/ctrl.h"
#include "console/display.h"
#include "console/io.h"
#include "console/memory.h"
#include "console/utility.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(AppFrontEnd, RunsTheFramesAskedWithScriptInputAndShots) {
    fs::path disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(disc / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    mem::init();
    ctrl::reset();
    io::setRoot("disc0:", disc.string());
    char tmpl[] = "/tmp/qal_fe_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;

    FrontEnd fe;
    fe.opt.frames = 4;
    fe.opt.shots = dir.string();
    fe.opt.shotEvery = 3;
    fe.opt.language = 4;
    fe.opt.nickname = "Kim";
    std::string err;
    // Frame 4 has two lines that add up, cross and the stick at 10, 20, while up ended with frame
    // 3. The pad read after the run must therefore show cross alone.
    ASSERT_TRUE(padScriptParse("1-3 up\n4 cross\n4 stick 10 20\n", "t.pad", fe.script, err)) << err;
    feConsoleMain(fe);
    display::clearVblankListeners();

    EXPECT_TRUE(appQuitRequested());
    EXPECT_EQ(fe.frame.load(), 4u);
    EXPECT_TRUE(fe.consoleDone);
    EXPECT_EQ(fe.failure, "");
    EXPECT_EQ(utility::language(), 4);
    EXPECT_EQ(utility::nickname(), "Kim");
    // The last frame's input is in place.
    SceCtrlData d{};
    ASSERT_EQ(sceCtrlPeekBufferPositive(&d, 1), 1);
    EXPECT_EQ(d.Buttons, u32(PSP_CTRL_CROSS));
    EXPECT_EQ(d.Lx, 10);
    EXPECT_EQ(d.Ly, 20);
    // Every third frame and the last one.
    EXPECT_EQ(fe.shotsWritten, 2u);
    EXPECT_TRUE(fe.shotError.empty()) << fe.shotError;
    EXPECT_TRUE(fs::exists(dir / "shot_00003.png"));
    EXPECT_TRUE(fs::exists(dir / "shot_00004.png"));
    EXPECT_FALSE(fs::exists(dir / "shot_00001.png"));
    std::error_code ec;
    // With an error code given, a failed removal does not throw and so cannot fail the test.
    fs::remove_all(dir, ec);
}

}  // namespace
