// The save-data job's memory work around the dialog: character slot 1 and
// heap 7 made room for the save-data screens, and what they displaced loaded
// again afterwards.
#include "support/character_rig.h"
#include "support/console_rig.h"

#include "console/log.h"
#include "football/settings_tracking.h"
#include "gfx3d/volatile_memory.h"
#include "match/match_actors.h"
#include "matchview/motion.h"
#include "motion_writer.h"
#include "overlay_image.h"
#include "overlays/common/standin.h"
#include "overlays/game/game_fouls.h"
#include "overlays/memorycard/memorycard.h"
#include "overlays/select1/select1.h"
#include "packed_writer.h"
#include "players/character_resource.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/memory_areas.h"
#include "runtime/overlay.h"
#include "runtime/settings.h"
#include "sound/sound_front.h"
#include "sound/sound_router.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr u32 kSlot1File = 0x104da;
constexpr u32 kDialogKind = 62;   // a dialog that writes nothing
constexpr OverlayId kLeagueProg = 17, kLeagueWork = 19;

class SaveJob : public ::testing::Test {
protected:
    rig::ScratchDir dir{"savejob"};

    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        rig::bootAreas();
        io::reset();
        io::setRoot("host0:", dir.str());
        gfxVolatileAcquire();
        ovlInit();
        packw::FileList list;
        list.overlayFolder = "OVER";
        for (u32 i = 0; i < 0x45; i++) list.overlayFiles.push_back("o" + std::to_string(i) + ".bin");
        packw::FileListArchive a{"T", {"m"}, {}};
        a.entries.resize((kSlot1File & 0xFFFF) + 1, {0, ""});
        a.entries[kSlot1File & 0xFFFF] = {0, "slot1.bin"};
        list.archives[{0, 1}] = a;
        dir.write("filelist.bin", packw::fileListImage(list));
        dir.write("T/m/slot1.bin", packw::packZlib(motw::sampleSlotFile(1)));
        u32 n = 0;
        const StandIn* const* all = stiAll(&n);
        for (u32 i = 0; i < n; i++)
            dir.write("OVER/o" + std::to_string(ovlGetFileId(all[i]->overlay) & 0xFFFF) + ".bin", stiImageBuild(*all[i]));
        fileInit(FILE_DEV_HOST_DIRECT);
        motBankClear();
        chrResetResourceSlots();
        sctReset();
        gwbGet()->gameMode = GAME_MODE_EXHIBITION;
        logCapture(true);
    }
    void TearDown() override {
        logCapture(false);
        sctReset();
        chrResetResourceSlots();
        rig::haltConsole();
        io::setRoot("host0:", "");
    }

    static void service() {
        for (int n = 0; !fileAllDone() && n < 200; n++) fileFrameService();
    }
    static void load(OverlayId id) {
        ovlLoad(id);
        service();
        ASSERT_EQ(ovlIsAreaReady(ovlGetArea(id)), 1) << id;
    }
    static bool ready(OverlayAreaId area, OverlayId id) {
        return ovlGetAreaOverlay(area) == id && ovlIsAreaReady(area) == 1;
    }
    static void expectHeap7(u32 base, u32 end) {
        const HeapHeader* h = memHeapHeader(7);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(mem::addrOf(h), base);
        EXPECT_EQ(h->end, end);
    }

    // Runs a request to its end, one frame a call with the loader served in
    // between; `during` looks on while the dialog is up. The calls taken, or
    // -1 when the job never ends.
    static int run(const std::function<void()>& during) {
        EXPECT_EQ(sctRequestSaveDialog(kDialogKind, 0), 1);
        bool looked = false;
        for (int n = 1; n < 100; ++n) {
            ++sysBlock().frameCounter;
            const int done = sctStepSaveDialog();
            if (sctGetJobStep() == 6 && !looked) {
                looked = true;
                during();
            }
            if (done) {
                EXPECT_TRUE(looked);
                return n;
            }
            fileFrameService();
        }
        return -1;
    }
};

TEST_F(SaveJob, Slot1AndTheSelectOverlayMakeRoomAndComeBack) {
    chrLoadResource(1);
    service();
    ASSERT_EQ(chrIsResourceLoaded(1), 1);
    load(kS1oOverlay);
    const s32 depth = marSavedLimitsDepth();
    ASSERT_GT(run([] {
        EXPECT_TRUE(ready(kMcoArea, kMcoOverlay));
        EXPECT_EQ(chrIsResourceLoaded(1), 0);
        // the save-data screens' flag is 0: area 3 is cleared and heap 7 starts at its base
        EXPECT_EQ(mcoFlagA(), 0);
        EXPECT_EQ(ovlGetAreaOverlay(3), -1);
        expectHeap7(0x8c0b000, 0x8e4d000);
    }), 0);
    EXPECT_EQ(memHeapExists(7), 0);
    EXPECT_EQ(marGetBase(7), kMarArea7Base);
    EXPECT_EQ(marGetSize(7), kMarArea7Size);
    EXPECT_EQ(marSavedLimitsDepth(), depth);
    EXPECT_EQ(ovlGetAreaOverlay(kMcoArea), -1);
    EXPECT_TRUE(ready(3, kS1oOverlay));
    EXPECT_EQ(chrIsResourceLoaded(1), 1);
    EXPECT_EQ(chrResourceSlots()[1].data, kMarArea7Base);   // back in area 7's own buffer
    EXPECT_EQ(sctGetRequestKind(), 0u);
    EXPECT_EQ(sctGetJobStep(), 0u);
}

TEST_F(SaveJob, ASlot1LoadCutShortByTheRequestIsLoadedAgain) {
    chrLoadResource(1);   // still on its way when the job starts
    ASSERT_EQ(fileIsDone(kSlot1File), 0);
    ASSERT_GT(run([] { EXPECT_EQ(chrIsResourceLoaded(1), 0); }), 0);
    EXPECT_EQ(chrIsResourceLoaded(1), 1);
}

TEST_F(SaveJob, InTheSessionHeap7GoesOverAreas5And6AndTheirOverlaysReturn) {
    gwbGet()->gameMode = GAME_MODE_PARTY;
    load(kS1oOverlay);
    load(kLeagueProg);
    load(kLeagueWork);
    // nothing else reloads: the two overlays alone bring the job through steps 10-12
    ASSERT_GT(run([] {
        EXPECT_TRUE(ready(3, kS1oOverlay));
        EXPECT_EQ(ovlGetAreaOverlay(5), -1);
        EXPECT_EQ(ovlGetAreaOverlay(6), -1);
        expectHeap7(0x8d5b000, 0x8e4d000);
    }), 0);
    EXPECT_EQ(memHeapExists(7), 0);
    EXPECT_TRUE(ready(3, kS1oOverlay));
    EXPECT_TRUE(ready(5, kLeagueProg));
    EXPECT_TRUE(ready(6, kLeagueWork));
}

TEST_F(SaveJob, AHeap7LaidOutBeforeTheRequestIsLeftAsItWas) {
    load(kS1oOverlay);
    marHeap7Formation(1);
    const s32 depth = marSavedLimitsDepth();
    ASSERT_GT(run([] { expectHeap7(0x8c50800, 0x8d5b000); }), 0);
    expectHeap7(0x8c50800, 0x8d5b000);
    EXPECT_EQ(marSavedLimitsDepth(), depth);
    EXPECT_TRUE(ready(3, kS1oOverlay));
}

// In a match, a kind-4 playback under the dialog is paused when the dialog
// ends, whether the playback runs or the pose override holds it.
TEST_F(SaveJob, AKindFourPlaybackIsPausedUnderThePoseOverrideToo) {
    const int enabled = SD_isEnabled();
    SD_setEnabled(1);
    const s32 mode = flowGetMode(0);
    flowSetMode(0, FLOW_MATCH);
    const struct { const char* what; int pose, kind, paused; } rows[] = {
        {"the pose override, kind 4", 1, 4, 1},
        {"the pose override, kind 1", 1, 1, 0},
        {"no playback, kind 4", 0, 4, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        sndSetPause(0);
        mchSetPoseOverride(u8(r.pose));
        gmoCondOverridesClear();
        gmoCondOverrides()->replayKind = r.kind;
        ASSERT_GT(run([] {}), 0);
        EXPECT_EQ(sndPaused(), r.paused);
    }
    mchSetPoseOverride(0);
    gmoCondOverridesClear();
    sndSetPause(0);
    flowSetMode(0, mode);
    SD_setEnabled(enabled);
}

}  // namespace
