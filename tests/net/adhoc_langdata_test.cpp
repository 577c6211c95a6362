// The ad hoc set-up's step 20 on the file loader: the default squads, shirt
// numbers and base players of language file 0 replace the database's own
// before the Vuroduz stages go on.
#include "football/db_rig.h"

#include "console/io.h"
#include "database_writer.h"
#include "gfx3d/display_core.h"
#include "net/adhoc_langdata.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "packed_writer.h"
#include "runtime/file_loader.h"

#include <string>
#include <vector>

namespace {

class AdhocLangData : public dbrig::Rig {
protected:
    rig::ScratchDir dir{"adhoc-langdata"};

    void SetUp() override {
        dbrig::Rig::SetUp();
        ASSERT_TRUE(dir.ok());
        io::reset();
        io::setRoot("host0:", dir.str());
        gfxVolatileAcquire();   // the loader threads run while the display holds it
        install();
        mod_adhoc_reset_for_test();
    }
    void TearDown() override {
        mod_adhoc_reset_for_test();
        dbrig::Rig::TearDown();
    }
    // The disc's file list with the sound archive's member 0x287 (language
    // file 0 of data language 0), when given.
    void writeDisc(const std::vector<u8>* file0) {
        packw::FileList list;
        list.overlayFolder = "OVER";
        packw::FileListArchive& a = list.archives[{0, 0}];
        a.folder = "SOUND";
        a.subFolders = {"data"};
        a.entries.resize(0x288, {0, ""});
        if (file0) {
            a.entries[0x287] = {0, "647.bin"};
            dir.write("SOUND/data/647.bin", *file0);
        }
        dir.write("filelist.bin", packw::fileListImage(list));
        fileInit(FILE_DEV_HOST_DIRECT);
    }
    // Step 20 of the set-up with the loader between passes; the frames it took.
    static int runStep(int* next) {
        for (int n = 1; n < 200; ++n) {
            *next = mod_adhoc_stage_step(MOD_ADHOC_STEP_LEGENDS_DATA_LOAD);
            if (*next != MOD_ADHOC_STEP_LEGENDS_DATA_LOAD) return n;
            for (int i = 0; i < 50 && !fileAllDone(); i++) fileFrameService();
        }
        return -1;
    }
};

TEST_F(AdhocLangData, TheDefaultSquadsAndPlayersReplaceTheDatabasesOwn) {
    struct Table {
        u8* (*live)();
        u32 sub;
    };
    const Table tables[] = {{dbBasePlayers, 0}, {dbNationalSquads, 1}, {dbClubSquads, 2}, {dbNationalShirtNumbers, 3},
                            {dbClubShirtNumbers, 4}};
    std::vector<std::vector<u8>> subs(7);
    for (const Table& t : tables) {
        subs[t.sub].assign(dbLangDataSize(t.sub), u8(0x40 + t.sub));
        std::memset(t.live(), 0xEE, dbLangDataSize(t.sub));   // edited since the boot
    }
    const std::vector<u8> file0 = dbw::langDataFile(subs);
    writeDisc(&file0);
    logCapture(true);
    ModAdhocWork* w = mod_adhoc_work();
    w->savePending = 0;
    w->cursorStep = 3;
    int next = 0;
    EXPECT_GT(runStep(&next), 1);   // waits for the load
    EXPECT_EQ(next, MOD_ADHOC_STEP_LEGENDS_MENU);
    for (const Table& t : tables) {
        const u32 n = dbLangDataSize(t.sub);
        EXPECT_EQ(t.live()[0], 0x40 + t.sub) << t.sub;
        EXPECT_EQ(t.live()[n - 1], 0x40 + t.sub) << t.sub;
    }
    for (u32 j = 0; j < 7; ++j) EXPECT_EQ(dbLangDataSlot(j), nullptr) << j;
    EXPECT_EQ(w->langdataStep, 0);
    EXPECT_EQ(w->savePending, 1);
    EXPECT_EQ(w->cursorStep, 0);
    EXPECT_TRUE(logContains("adhoc: default squads and players reloaded"));
}

// Without the file the database stays as it is and the stages go on.
TEST_F(AdhocLangData, AMissingFileLeavesTheDatabaseAndGoesOn) {
    writeDisc(nullptr);
    std::memset(dbClubSquads(), 0xEE, dbLangDataSize(2));
    logCapture(true);
    int next = 0;
    EXPECT_GT(runStep(&next), 0);
    EXPECT_EQ(next, MOD_ADHOC_STEP_LEGENDS_MENU);
    EXPECT_EQ(dbClubSquads()[0], 0xEE);
    for (u32 j = 0; j < 7; ++j) EXPECT_EQ(dbLangDataSlot(j), nullptr) << j;
    EXPECT_EQ(mod_adhoc_work()->langdataStep, 0);
    EXPECT_TRUE(logContains("adhoc: the default squads did not load whole"));
}

}  // namespace
