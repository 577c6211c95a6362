/*
 * Exercises the Memory Stick layer on an emulated console: change flags, busy words, guarded file
 * and directory calls, and the free space check. The fixture boots the console afresh for each
 * test and mounts a scratch directory holding a small save folder as ms0:. Tests alter the card
 * through io and read the outcome through the ms functions. An eject shows in the flags once
 * sceKernelCheckCallback has run.
 */
#include "console/io.h"
#include "console/kernel.h"
#include "runtime/ms_monitor.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

constexpr u32 kHeapBase = 0x08A00000;

struct MsMonitor : ::testing::Test {
    rig::ScratchDir card{"ms"};
    void SetUp() override {
        rig::bootConsole(kHeapBase, kHeapBase + 0x100000);
        io::reset();
        io::setRoot("ms0:", card.str());
        // The listing test counts this folder's entries and the size test expects these 1000
        // bytes, so changes here must be carried over there.
        card.write("PSP/SAVEDATA/A/DATA.BIN", std::vector<u8>(1000, 7));
        card.write("PSP/SAVEDATA/A/LONGNAME.BIN", {1});
        std::filesystem::create_directories(card / "PSP/SAVEDATA/A/SUB");
    }
    void TearDown() override {
        io::reset();
        io::setRoot("ms0:", "");
        rig::haltConsole();
    }
};

TEST_F(MsMonitor, InsertAndEjectWhileRunning) {
    msMonInit();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(msMonGetChanged(i), 0);
    io::setCardInserted(false);
    EXPECT_EQ(msMonGetChanged(0), 0);  // only at a callback point
    sceKernelCheckCallback();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(msMonGetChanged(i), 1) << i;
    for (int i = 0; i < 3; ++i) msMonClearChanged(i);
    io::setCardInserted(true);  // putting a card in changes no flag
    sceKernelCheckCallback();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(msMonGetChanged(i), 0) << i;
    // Calling the callback directly raises flag 2 with the card still in, so the out-of-range
    // clears below have a set flag to leave alone.
    EXPECT_EQ(msMonCallback(0, 3, nullptr), 0);
    EXPECT_EQ(msMonGetChanged(2), 1);
    msMonClearChanged(-1);
    msMonClearChanged(3);
    EXPECT_EQ(msMonGetChanged(2), 1);
    EXPECT_EQ(msMonGetChanged(-1), 0);
    // Out of the card, the file access fails; back in, it works again.
    io::setCardInserted(false);
    EXPECT_EQ(msOpen("ms0:/PSP/SAVEDATA/A/DATA.BIN", PSP_O_RDONLY, 0), -1);
    io::setCardInserted(true);
    int fd = msOpen("ms0:/PSP/SAVEDATA/A/DATA.BIN", PSP_O_RDONLY, 0);
    EXPECT_GE(fd, 0);
    msClose(fd);
}

TEST_F(MsMonitor, BusyWords) {
    // A busy word counts at 1 but not at 2 or -1, while an external word of 5 is enough by itself.
    struct { s32 busy, external; int want; } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {0, 5, 1}, {-1, 0, 0}};
    for (auto c : cases) {
        msMonSetBusy(c.busy);
        msMonSetExternalBusy(c.external);
        EXPECT_EQ(msMonIsBusy(), c.want) << c.busy << "," << c.external;
    }
    // The low half, 0x0003, is entry 0; the high half, 0xfffe, is entry 1 and reads as signed 16
    // bits, hence -2.
    msMonSetBusyPair(0xfffe0003u);
    EXPECT_EQ(msMonBusyPair(0), 3);
    EXPECT_EQ(msMonBusyPair(1), -2);
    msMonSetBusy(0);
    msMonSetExternalBusy(0);
}

TEST_F(MsMonitor, FileAccessGuardsAndResults) {
    EXPECT_EQ(msOpen("disc0:/PSP_GAME/USRDIR/OVER.cpk", PSP_O_RDONLY, 0), -1);
    EXPECT_EQ(msOpen("host0:/x", PSP_O_RDONLY, 0), -1);
    EXPECT_EQ(msOpen(nullptr, PSP_O_RDONLY, 0), -1);
    EXPECT_EQ(msOpen("ms0:/../etc/passwd", PSP_O_RDONLY, 0), -1);
    EXPECT_EQ(msOpen("ms0:/missing", PSP_O_RDONLY, 0), -1);
    EXPECT_EQ(msOpenDir("fatms1:/PSP"), -1);
    EXPECT_EQ(msRead(-1, nullptr, 4), -1);
    EXPECT_EQ(msClose(-3), -1);
    EXPECT_EQ(msSeek(-1, 0, 0), -1);

    int fd = msOpen("ms0:/PSP/SAVEDATA/A/DATA.BIN", PSP_O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(msRead(fd, nullptr, 4), -1);
    // Moving to 10 first lets the later seek by 0 show that msGetFileSize rewinds the file instead
    // of keeping its position.
    EXPECT_EQ(msSeek(fd, 10, PSP_SEEK_SET), 10);
    EXPECT_EQ(msGetFileSize(fd), 1000);
    EXPECT_EQ(msSeek(fd, 0, PSP_SEEK_CUR), 0);  // left at the start
    u8 buf[4];
    EXPECT_EQ(msReadAsync(fd, buf, 4), 0);
    // The byte count arrives through the wait, and -5 would remain if nothing were stored.
    s64 res = -5;
    EXPECT_EQ(msWaitAsync(fd, &res), 0);
    EXPECT_EQ(res, 4);
    EXPECT_EQ(msClose(fd), 0);

    // Names: "DATA.BIN" has 8 characters, so it fits in 9 bytes and not in 8.
    for (int size : {9, 8}) {
        int d = msOpenDir("ms0:/PSP/SAVEDATA/A");
        ASSERT_GE(d, 0);
        std::set<std::string> files;
        int others = 0, r;
        char name[64];
        // A result of 1 is a file whose name fits with its terminator, other positive values are
        // the remaining entries, and 0 ends the listing.
        while ((r = msReadDir(d, name, size)) > 0) {
            if (r == 1) files.insert(name);
            else ++others;
        }
        EXPECT_EQ(r, 0);
        EXPECT_EQ(msCloseDir(d), 0);
        if (size == 9) {
            EXPECT_EQ(files, std::set<std::string>{"DATA.BIN"});
            EXPECT_EQ(others, 4);  // ".", "..", "SUB", the long name
        } else {
            EXPECT_TRUE(files.empty());
        }
    }
    EXPECT_EQ(msReadDir(-1, nullptr, 0), -1);

    EXPECT_EQ(msMkdir("ms0:/PSP/NEW"), 1);
    EXPECT_LT(msMkdir("ms0:/PSP/NEW"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(card / "PSP/NEW"));
}

TEST_F(MsMonitor, FreeSpaceBelowThreeClusters) {
    constexpr u64 kCluster = 32768;
    // Two clusters, 65536 bytes, are too few; exactly three, 98304 bytes, already give 0.
    io::setCardSpace(1ull << 30, 2 * kCluster);
    EXPECT_EQ(msCheckFreeSpace(), 32);
    io::setCardSpace(1ull << 30, 3 * kCluster);
    EXPECT_EQ(msCheckFreeSpace(), 0);
    io::setCardInserted(false);
    EXPECT_LT(msCheckFreeSpace(), 0);
    io::setCardInserted(true);
}

}  // namespace
