// Stand-in images read from the overlay archive through the archive layer, as
// the finished game loads them.
#include "archive_writer.h"
#include "console/io.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/display_core.h"
#include "overlay_image.h"
#include "overlays/bootset/bootset.h"
#include "overlays/common/standin.h"
#include "overlays/game/game.h"
#include "overlays/league_common/league_common.h"
#include "runtime/archive.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "runtime/settings.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class OverlayDisc : public ::testing::Test {
protected:
    rig::ScratchDir dir{"ovldisc"};

    void SetUp() override {
        // A fatal failure in the set-up skips the test's body, but TearDown still runs.
        ASSERT_TRUE(dir.ok());
        rig::bootConsole(0x09B00000, 0x09C00000);
        memCreateHeap(24, 0x09C00000, 0x09C40000);
        const std::string usr = dir / "disc/PSP_GAME/USRDIR/";
        fs::create_directories(usr);
        fs::create_directories(dir / "ms0");
        io::reset();
        io::setRoot("disc0:", dir / "disc");
        io::setRoot("ms0:", dir / "ms0");
        gfxVolatileAcquire();
        cfgSet(0, 4);
        cfgSet(1, 4);
        std::vector<u8> note(100, 'n');
        for (const char* n : {"0SOUND.cpk", "0TEXT.cpk", "SSOUND.cpk", "STEXT.cpk"})
            ASSERT_TRUE(cpkWriteFile(usr + n, cpkBuild({{0, "", "note", note, false, ""}})));
        // The overlay archive as the disc tool writes it: compressed members by file index.
        std::vector<CpkMemberIn> members;
        u32 n = 0;
        const StandIn* const* all = stiAll(&n);
        for (u32 i = 0; i < n; i++) {
            const u32 index = ovlGetFileIdOf(all[i]->overlay);
            members.push_back({index, "", std::string(all[i]->name) + ".bin", stiImageBuild(*all[i]), true, ""});
        }
        CpkOptions o;
        o.align = 2048;
        ASSERT_TRUE(cpkWriteFile(usr + "OVER.cpk", cpkBuild(members, o)));
        arcInit();
        arcBindStartup();
        ovlInit();
    }
    void TearDown() override {
        arcShutdownAll();
        rig::haltConsole();
        io::setRoot("disc0:", "");
        io::setRoot("ms0:", "");
    }
    // The low 16 bits of the table's file id are the member's index in the archive: an id of
    // 0x00020011 would give index 0x11.
    static u32 ovlGetFileIdOf(s32 overlay) { return kOvlDefaultTable[overlay].fileId & 0xFFFF; }
    static void frames() {
        // The count bounds the wait, so a load that never finishes fails a later check instead of
        // hanging the run.
        for (int i = 0; i < 100 && !fileAllDone(); i++) arcFrameService();
    }
};

TEST_F(OverlayDisc, ModesLoadTheirOverlaysFromTheArchive) {
    ASSERT_EQ(ovlLoad(31), 1);
    frames();
    ASSERT_EQ(ovlIsAreaReady(9), 1);
    EXPECT_EQ(bsoRun(), 0);
    EXPECT_EQ(bsoRun(), 1);
    // The match engine, then the competition code over the same area: its
    // zero-initialised roster comes out zero after a compressed read.
    ASSERT_EQ(ovlLoad(37), 1);
    frames();
    ASSERT_NE(gmoRecords(), nullptr);
    gmoFlowSet(0, 4);
    ovlReleaseArea(10);
    // Dirtied after the release and before the next load, so that zeros found in this range must
    // come from the load and not from memory that happened to be clear.
    std::memset(mem::ptr(0x08F2C800 + 0x2000), 0xEE, 0x20000);
    ASSERT_EQ(ovlLoad(38), 1);
    frames();
    ASSERT_EQ(ovlIsAreaReady(10), 1);
    const u8* rec = static_cast<const u8*>(lcoPlayerRecord(6919));
    ASSERT_NE(rec, nullptr);
    for (u32 i = 0; i < 124; i++) ASSERT_EQ(rec[i], 0) << i;
    EXPECT_EQ(lcoModeValueC(6500), 255u);
    // The records were there after overlay 37 loaded; null shows that its engine is gone once 38
    // has taken the area.
    EXPECT_EQ(gmoRecords(), nullptr);
}

}  // namespace
