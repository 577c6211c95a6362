// Resource lists: load, poll and free over the file loader, with an entry
// missing from the disc, an entry of an unknown type and resources shared by
// two lists; and the list jobs.
#include "menu_rig.h"

#include "console/io.h"
#include "font_writer.h"
#include "football/match_image_slots.h"
#include "gfx2d/image_set.h"
#include "gfx2d_writer.h"
#include "gfx2d/font.h"
#include "gfx2d/font_alias.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx3d/display_core.h"
#include "packed_writer.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

struct MenuResources : mnrig::MenuTest {
    rig::ScratchDir dir{"mnres"};
    void SetUp() override {
        mnrig::MenuTest::SetUp();
        ASSERT_TRUE(dir.ok());
        io::reset();
        io::setRoot("host0:", dir.str());
        gfxVolatileAcquire();
        packw::FileList list;
        list.overlayFolder = "OVER";
        dir.write("filelist.bin", packw::fileListImage(list));
        fileInit(FILE_DEV_HOST_DIRECT);
    }
    void TearDown() override {
        msgUnloadAll();
        mnrig::MenuTest::TearDown();
        io::setRoot("host0:", "");
    }
    static void idle() {
        for (int n = 0; !fileAllDone() && n < 200; ++n) fileFrameService();
    }
    // A message table registered as a finished load would.
    static void haveMessages(int slot, u16 block) {
        const auto bytes = msgw::writeMessages({{block, {{1, 0, "Hello"}}}}, false);
        void* p = memAllocAny(u32(bytes.size()));
        std::memcpy(p, bytes.data(), bytes.size());
        ASSERT_EQ(msgBuildTable(langFileId(slot), p, u32(bytes.size()), memGetCurrentHeap()), 1);
    }
};

TEST_F(MenuResources, AnEntryMissingFromTheDiscIsReportedOnceTheLoaderIsIdle) {
    haveMessages(0x20, 0x70);
    const MnResEntry list[] = {
        {MN_RES_MSGFILE, 0x20, 1, {}},
        {9, 0x1234, 1, {}},              // unknown type: skipped everywhere
        {MN_RES_MSGFILE, 0x21, 1, {}},   // not on the disc
    };
    mnResListStart(list, 3);
    idle();
    EXPECT_EQ(mnResListPoll(list, 3), 1);
    EXPECT_TRUE(logContains("0x" + [] {
        char b[16];
        std::snprintf(b, sizeof b, "%x", unsigned(langFileId(0x21)));
        return std::string(b);
    }()));
    EXPECT_EQ(msgFindTable(langFileId(0x21)), nullptr);
    mnResListRelease(list, 3);
    EXPECT_EQ(msgFindTable(langFileId(0x20)), nullptr);
    mnResListRelease(nullptr, 3);
    EXPECT_EQ(mnResListPoll(nullptr, 0), 1);
}

TEST_F(MenuResources, ReleasingOneListKeepsWhatAnotherListStillHolds) {
    haveMessages(0x22, 0x71);
    haveMessages(0x23, 0x72);
    const MnResEntry a[] = {{MN_RES_MSGFILE, 0x22, 1, {}}, {MN_RES_MSGFILE, 0x23, 1, {}}};
    const MnResEntry b[] = {{MN_RES_MSGFILE, 0x22, 1, {}}};
    mnResListStart(a, 2);
    mnResListStart(b, 1);
    EXPECT_EQ(mnResUseCount(MN_RES_MSGFILE, langFileId(0x22)), 2);
    mnResListRelease(a, 2);
    EXPECT_NE(msgFindTable(langFileId(0x22)), nullptr);   // b still holds it
    EXPECT_EQ(msgFindTable(langFileId(0x23)), nullptr);
    mnResListRelease(b, 1);
    EXPECT_EQ(msgFindTable(langFileId(0x22)), nullptr);
}

TEST_F(MenuResources, AFinishedJobFreesItsRecordAndKeepsTheResources) {
    haveMessages(0x24, 0x73);
    const MnResEntry list[] = {{MN_RES_MSGFILE, 0x24, 1, {}}};
    const s32 heap = memGetCurrentHeap(), live = memGetLiveCount(heap);
    MnResListJob* job = mnResListJobNew(list, 1);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(memGetLiveCount(heap), live + 1);
    EXPECT_EQ(mnResListJobStep(job), 0);   // starts the loads; all there already
    EXPECT_EQ(mnResListJobStep(job), 1);
    EXPECT_EQ(memGetLiveCount(heap), live);   // the record is gone
    EXPECT_NE(msgFindTable(langFileId(0x24)), nullptr);
    mnResListFree(list, 1);
    EXPECT_EQ(msgFindTable(langFileId(0x24)), nullptr);
    // A job freed before it is done releases what it loaded.
    haveMessages(0x24, 0x73);
    job = mnResListJobNew(list, 1);
    EXPECT_EQ(mnResListJobStep(job), 0);
    mnResListJobFree(job);
    EXPECT_EQ(msgFindTable(langFileId(0x24)), nullptr);
    EXPECT_EQ(mnResListJobStep(nullptr), 1);
    mnResListJobFree(nullptr);
}

TEST_F(MenuResources, WaitsWhileTheLoaderIsBusy) {
    const MnResEntry list[] = {{MN_RES_MSGFILE, 0x25, 1, {}}};
    mnResListStart(list, 1);
    EXPECT_EQ(fileAllDone(), 0);
    EXPECT_EQ(mnResListPoll(list, 1), 0);
    idle();
    EXPECT_EQ(mnResListPoll(list, 1), 1);
}

TEST_F(MenuResources, FontSetSwitchTakesTwoStepsAndRegistersTheSetsAliases) {
    fontSysInit(0);
    fontInitTable(kFontDefCount, fontDefinitionTable());
    EXPECT_EQ(mnFontSetGet(), 2);
    EXPECT_EQ(mnFontSetSwitch(0), 0);
    idle();
    EXPECT_EQ(mnFontSetSwitch(0), 1);
    EXPECT_EQ(mnFontSetGet(), 0);
    EXPECT_EQ(mnFontSetSwitch(0), 1);   // already current
    struct { int alias, target; bool scaled; u8 slant; } set0[] = {
        {38, 23, true, 0}, {39, 25, true, 0}, {41, 23, false, 4}, {42, 23, true, 4}, {32, 23, false, 0}, {33, 24, false, 0},
    };
    for (auto c : set0) {
        const FontAlias* a = fontAliasFind(c.alias);
        ASSERT_NE(a, nullptr) << c.alias;
        EXPECT_EQ(a->target, c.target) << c.alias;
        EXPECT_EQ(a->slant, c.slant) << c.alias;
        EXPECT_FLOAT_EQ(a->scaleX, c.scaled ? 0.8f : 1.0f) << c.alias;
    }
    EXPECT_EQ(mnFontSetSwitch(7), 0);   // clamped to set 1
    idle();
    EXPECT_EQ(mnFontSetSwitch(1), 1);
    EXPECT_EQ(mnFontSetGet(), 1);
    // The later step finishes the set its first step chose.
    EXPECT_EQ(mnFontSetSwitch(0), 0);
    idle();
    EXPECT_EQ(mnFontSetSwitch(1), 1);
    EXPECT_EQ(mnFontSetGet(), 0);
    EXPECT_EQ(fontAliasFind(38)->target, 23);
    EXPECT_EQ(mnFontSetSwitch(1), 0);   // a new switch back to set 1 starts
    idle();
    EXPECT_EQ(mnFontSetSwitch(1), 1);
    EXPECT_EQ(mnFontSetGet(), 1);
    ASSERT_NE(fontAliasFind(23), nullptr);
    EXPECT_EQ(fontAliasFind(23)->target, 32);
    EXPECT_EQ(fontAliasFind(32), nullptr);
}

int logLines(const std::string& text) {
    int n = 0;
    for (const std::string& l : logCaptured()) n += l.find(text) != std::string::npos;
    return n;
}

// An image set as its load hands it over.
void arrive(int set) {
    g2dw::ImageSetSpec spec;
    spec.categories[0].push_back({1, std::vector<u8>(32 * 32, 1), std::vector<u8>(1024, 64)});
    const std::vector<u8> bytes = g2dw::imageSetFile(spec);
    void* block = memAllocAny(u32(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    FileLoadResult r{};
    std::memcpy(r.callerData, &set, 4);
    r.data = mem::addrOf(block);
    r.size = u32(bytes.size());
    imsOnLoaded(&r);
}

// The shared team images take back only the sets they loaded: one a menu
// list holds stays with the list, one nobody holds goes as before.
TEST_F(MenuResources, SharedTeamImagesLeaveTheSetsAListHolds) {
    imsReset();
    imsInitTable(3, imsBootFileTable());
    arrive(1);
    ASSERT_EQ(imsIsLoaded(1), 1);
    const MnResEntry list[] = {{MN_RES_IMAGESET, 1, 1, {}}};
    mnResListStart(list, 1);
    timgMatchSlotsResetForTest();
    timgSharedResRequest();
    idle();
    arrive(2);
    EXPECT_EQ(timgSharedResPoll(), 1);
    timgSharedResRelease();
    EXPECT_EQ(imsIsLoaded(1), 1);
    EXPECT_EQ(imsIsLoaded(2), 0);
    EXPECT_EQ(mnResListPoll(list, 1), 1);
    EXPECT_FALSE(logContains("did not load"));
    mnResListRelease(list, 1);
    EXPECT_EQ(imsIsLoaded(1), 0);
    // Loaded but held by no list: the shared images stand for it.
    arrive(1);
    arrive(2);
    timgSharedResRequest();
    EXPECT_EQ(timgSharedResPoll(), 1);
    timgSharedResRelease();
    EXPECT_EQ(imsIsLoaded(1), 0);
    EXPECT_EQ(imsIsLoaded(2), 0);
}

// A resource a list holds that someone else unloaded is asked for once more;
// one that still does not come is reported once.
TEST_F(MenuResources, AHeldResourceThatWentIsAskedForAgainOnce) {
    haveMessages(0x24, 0x73);
    const MnResEntry list[] = {{MN_RES_MSGFILE, 0x24, 1, {}}};
    mnResListStart(list, 1);
    EXPECT_EQ(mnResListPoll(list, 1), 1);
    msgUnload(langFileId(0x24));
    idle();
    EXPECT_EQ(mnResListPoll(list, 1), 0);
    EXPECT_EQ(logLines("loading it again"), 1);
    EXPECT_FALSE(logContains("did not load"));
    idle();
    EXPECT_EQ(mnResListPoll(list, 1), 1);
    EXPECT_EQ(mnResListPoll(list, 1), 1);
    EXPECT_EQ(logLines("loading it again"), 1);
    EXPECT_EQ(logLines("did not load"), 1);
    // Back on its feet, it may go and come back once more.
    haveMessages(0x24, 0x73);
    EXPECT_EQ(mnResListPoll(list, 1), 1);
    msgUnload(langFileId(0x24));
    EXPECT_EQ(mnResListPoll(list, 1), 0);
    EXPECT_EQ(logLines("loading it again"), 2);
    mnResListRelease(list, 1);
}

}  // namespace
