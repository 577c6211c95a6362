// The archive layer: start-up binds, language rows, installed copies on the
// memory card, the per-frame check, and loads through the file loader.
#include "runtime/archive.h"

#include "archive_writer.h"
#include "console/io.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/display_core.h"
#include "kits/fskit/fskit.h"
#include "kits/streamkit/volumes.h"
#include "packed_writer.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/settings.h"
#include "program/startup.h"
#include "support/archive_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using rig::gLoaded;
using rig::kHeap24Base;
using rig::kHeap24End;
using rig::onLoaded;

std::vector<u8> content(u32 tag, std::size_t n) {
    std::vector<u8> d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = u8("goal! "[i % 6] + tag + (i >> 11));
    return d;
}

class ArchiveLayer : public rig::DiscAndCard {
protected:
    ArchiveLayer() : DiscAndCard("arc") {}

    void SetUp() override {
        bootDiscAndCard("ms0/PSP/SAVEDATA/QVZX73906DAT");
        sysStartupResetForTest();
        for (const char* n : {"0SOUND.cpk", "SSOUND.cpk", "0TEXT.cpk", "STEXT.cpk", "OVER.cpk", "ITEXT.cpk", "ISOUND.cpk"})
            putArchive(disc(n), n);
    }
    void TearDown() override { haltDiscAndCard(); }
    // Member 0 says where it came from; member 1 is a packed file.
    static void putArchive(const std::string& path, const std::string& label) {
        std::vector<u8> who(label.begin(), label.end());
        who.resize(64, ' ');
        std::vector<CpkMemberIn> m = {{0, "", "who", who, false, ""},
                                      {1, "", "packed", packw::packStored(content(1, 9000)), true, ""},
                                      {5, "", "big", content(5, 100000), true, ""}};
        CpkOptions o;
        o.toc = false;
        ASSERT_TRUE(cpkWriteFile(path, cpkBuild(m, o)));
    }
    void startUp() {
        arcInit();
        arcBindStartup();
    }
    int frames(int max = 100) {
        int n = 0;
        while (!fileAllDone() && n < max) {
            arcFrameService();
            ++n;
        }
        return n;
    }
    static std::string whoIs(int category) { return DiscAndCard::whoIs(category, 100); }
};

TEST_F(ArchiveLayer, StartUpBindsTheFiveArchives) {
    startUp();
    const char* names[5] = {"0SOUND.cpk", "0TEXT.cpk", "SSOUND.cpk", "STEXT.cpk", "OVER.cpk"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(arcSlot(i).name, names[i]);
        EXPECT_NE(arcBinderOf(i), 0);
        EXPECT_EQ(arcBinderOf(i + 128), arcBinderOf(i));
        EXPECT_EQ(arcSlot(i).installed, 0);
        EXPECT_EQ(streamVolumeBinder(arcVolumeName(i)), arcBinderOf(i)) << i;
    }
    EXPECT_EQ(arcBinderOf(5), 0);
    EXPECT_STREQ(arcVolumeName(1), "BSOUND");
    EXPECT_EQ(arcSizeById(4, 5), 49u);       // 100000 bytes expanded, in sectors
    EXPECT_EQ(arcSizeById(4, 2), 0u);
    EXPECT_EQ(arcSizeById(7, 0), 0u);
    EXPECT_STREQ(arcInstalledFolder(), "ms0:/PSP/SAVEDATA/QVZX73906DAT/");
    for (int c = 0; c < 5; ++c) EXPECT_EQ(whoIs(c), names[c]);
    // A compressed member holding a packed file, delivered expanded twice over.
    gLoaded.clear();
    fileLoad(fileMakeId(3, 1), onLoaded, nullptr, 0);
    fileLoad(fileMakeId(4, 5), onLoaded, nullptr, 0);  // not packed: fails, and does not hang
    frames(600);
    EXPECT_EQ(fileAllDone(), 1);
    ASSERT_GE(gLoaded.size(), 1u);
    EXPECT_EQ(gLoaded[0].bytes, content(1, 9000));
}

TEST_F(ArchiveLayer, LanguageRowsWithoutArchives) {
    struct { u32 sound, text; bool slot2, slot3; } cases[] = {
        {9, 9, false, false},   // row 10 has neither
        {6, 3, false, true},    // row 7 has no sound archive; ITEXT for row 4
        {3, 4, true, true},
    };
    for (auto c : cases) {
        cfgSet(0, c.sound);
        cfgSet(1, c.text);
        startUp();
        EXPECT_EQ(arcBinderOf(2) != 0, c.slot2) << c.sound;
        EXPECT_EQ(arcBinderOf(3) != 0, c.slot3) << c.text;
        EXPECT_NE(arcBinderOf(4), 0);
        if (!c.slot2) { EXPECT_EQ(arcSizeById(2, 0), 0u); }
        arcShutdownAll();
        // The table buffers stay allocated after a shutdown: a fresh heap for the next start.
        memDestroyHeap(24);
        memCreateHeap(24, kHeap24Base, kHeap24End);
    }
    EXPECT_EQ(arcBindLanguageArchive(0, 10, 0), 0);
    EXPECT_EQ(arcBindLanguageArchive(0, 7, 0), 0);
}

TEST_F(ArchiveLayer, BindLanguageArchiveAndPoll) {
    startUp();
    EXPECT_EQ(arcBindPoll(), 1);   // idle
    ASSERT_EQ(arcBindLanguageArchive(0, 4, 1), 1);
    EXPECT_EQ(arcBindPoll(), 0);   // busy until a server step
    arcFrameService();
    EXPECT_EQ(arcBindPoll(), 1);
    EXPECT_STREQ(arcSlot(3).name, "ITEXT.cpk");
    EXPECT_EQ(whoIs(3), "ITEXT.cpk");
}

TEST_F(ArchiveLayer, MissingArchiveEndsTheWait) {
    fs::remove(disc("0TEXT.cpk"));
    std::ofstream(disc("OVER.cpk"), std::ios::trunc) << "not an archive";
    startUp();
    EXPECT_EQ(arcBinderOf(1), 0);
    EXPECT_EQ(arcBinderOf(4), 0);
    EXPECT_NE(arcBinderOf(0), 0);
    EXPECT_NE(arcBinderOf(3), 0);
    EXPECT_STRNE(arcErrorText(), "");
    EXPECT_EQ(arcSizeById(1, 0), 0u);
    // The first archive start-up could not bind is the one the program names as it stops.
    EXPECT_EQ(sysFatalMessage().rfind("the archive disc0:/PSP_GAME/USRDIR/0TEXT.cpk (" + disc("0TEXT.cpk") + ") cannot be bound", 0), 0u)
        << sysFatalMessage();
    EXPECT_TRUE(sysExitRequested());
}

// A missing member, a member whose data the archive no longer holds, and a load
// the kit refuses end at once, failed, instead of being read again and again.
TEST_F(ArchiveLayer, LoadsThatCannotChangeFailAtOnce) {
    fs::resize_file(disc("OVER.cpk"), 8192);  // the tables stay; member 5's data is cut off
    startUp();
    ASSERT_NE(arcBinderOf(4), 0);
    logCapture(true);
    logClearCaptured();
    FileLoadOptions raw{FILE_LOAD_UNCHANGED, 0, 0, 0, 0};
    auto loadFails = [&](FileId id) {
        gLoaded.clear();
        fileLoadEx(id, onLoaded, nullptr, 0, &raw);
        frames();
        return gLoaded.size() == 1 && gLoaded[0].bytes.empty();
    };
    for (FileId id : {fileMakeId(4, 2), fileMakeId(4, 5), fileMakeId(7, 0)}) EXPECT_TRUE(loadFails(id)) << id;
    EXPECT_FALSE(logContains("read errors"));
    EXPECT_TRUE(logContains("E2008072806"));  // what the kit said of member 5
    // A read that fails (the file shrank under the bound archive) is still tried again.
    fs::resize_file(disc("OVER.cpk"), 100);
    EXPECT_TRUE(loadFails(fileMakeId(4, 0)));
    EXPECT_TRUE(logContains("16 read errors"));
    logCapture(false);
}

TEST_F(ArchiveLayer, InstalledCopies) {
    for (const char* n : {"0SOUND", "SSOUND", "0TEXT", "STEXT"}) putArchive(card(std::string(n) + ".DNS"), std::string(n) + ".DNS");
    startUp();
    EXPECT_EQ(arcSetInstalled(0), 0);           // unchanged: nothing happens
    EXPECT_EQ(arcSetInstalled(1), 0);
    EXPECT_EQ(arcInstalledMode(), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(arcSlot(i).installed, 1) << i;
    EXPECT_EQ(arcSlot(4).installed, 0);
    EXPECT_EQ(whoIs(1), "0TEXT.DNS");
    EXPECT_EQ(whoIs(4), "OVER.cpk");
    EXPECT_EQ(arcInstalledError(), 0);
    int l = arcLoaderOpen();
    ASSERT_GE(l, 0);
    arcLoaderClose(l);
    EXPECT_EQ(arcSetInstalled(1), 0);

    // The card goes: the check reports it and the per-frame step latches.
    fs::remove(card("0TEXT.DNS"));
    EXPECT_EQ(arcInstalledError(), 1);
    EXPECT_EQ(arcErrorLatch(), 0);
    arcFrameService();
    EXPECT_EQ(arcErrorLatch(), 1);
    EXPECT_EQ(fsBindStatus(arcSlot(4).bind), kFsStatusError);
    EXPECT_EQ(whoIs(4), "");                    // the loads fail, without hanging
    // Back to the disc.
    EXPECT_EQ(arcSetInstalled(0), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(arcSlot(i).installed, 0);
    EXPECT_EQ(whoIs(1), "0TEXT.cpk");
}

TEST_F(ArchiveLayer, MissingInstalledCopyFallsBackToTheDisc) {
    for (const char* n : {"0SOUND", "SSOUND", "0TEXT"}) putArchive(card(std::string(n) + ".DNS"), std::string(n) + ".DNS");
    startUp();
    EXPECT_EQ(arcSetInstalled(1), 1);           // STEXT.DNS cannot be opened: class 1
    EXPECT_EQ(arcInstalledMode(), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(arcSlot(i).installed, 0) << i;
    EXPECT_EQ(whoIs(0), "0SOUND.cpk");
    EXPECT_EQ(whoIs(3), "STEXT.cpk");
}

TEST_F(ArchiveLayer, LoaderSlots) {
    startUp();
    std::vector<int> slots;
    for (int i = 0; i < 6; ++i) slots.push_back(arcLoaderOpen());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(slots[i], i);
    EXPECT_EQ(arcLoaderOpen(), -1);
    arcLoaderClose(2);
    EXPECT_EQ(arcLoaderOpen(), 2);
    EXPECT_NE(arcLoaderStatus(9), 1);
    EXPECT_NE(arcLoaderStatus(9), 2);
    for (int s = 0; s < 6; ++s) arcLoaderClose(s);
    EXPECT_EQ(arcSizeByPath("disc0:/PSP_GAME/USRDIR/OVER.cpk"), u32((fs::file_size(disc("OVER.cpk")) + 2047) / 2048));
}

}  // namespace
