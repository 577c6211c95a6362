// A console with heaps, the file loader on the host direct device and the
// overlay manager, for tests that load overlay images from files.
#pragma once

#include "console/io.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/display_core.h"
#include "overlay_image.h"
#include "overlays/common/standin.h"
#include "packed_writer.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ovlrig {

inline constexpr u32 kHeapBase = 0x09C00000;  // high in area 17, clear of every area the tests load
inline constexpr u32 kHeapEnd = 0x09D00000;
inline constexpr u32 kScratch = 0x09A00000;   // plain console memory for parked images
inline constexpr u32 kOverlayFiles = 0x45;

class Rig : public ::testing::Test {
protected:
    rig::ScratchDir dir{"ovl"};

    void SetUp() override {
        ASSERT_TRUE(dir.ok());
        rig::bootConsole(kHeapBase, kHeapEnd);
        io::reset();
        io::setRoot("host0:", dir.str());
        gfxVolatileAcquire();
        packw::FileList list;
        list.overlayFolder = "OVER";
        for (u32 i = 0; i < kOverlayFiles; i++) list.overlayFiles.push_back("o" + std::to_string(i) + ".bin");
        write("filelist.bin", packw::fileListImage(list));
        fileInit(FILE_DEV_HOST_DIRECT);
        ovlInit();
    }

    void TearDown() override {
        rig::haltConsole();
        io::setRoot("host0:", "");
    }

    void write(const std::string& rel, const std::vector<u8>& bytes) { dir.write(rel, bytes); }

    // The image file of an overlay, by its file id.
    void putImage(OverlayId id, const std::vector<u8>& bytes) {
        write("OVER/o" + std::to_string(ovlGetFileId(id) & 0xFFFF) + ".bin", bytes);
    }
    void putStandIn(const StandIn& s) { putImage(s.overlay, stiImageBuild(s)); }
    void putAllStandIns() {
        u32 n = 0;
        const StandIn* const* all = stiAll(&n);
        for (u32 i = 0; i < n; i++) putStandIn(*all[i]);
    }

    // Frame services until the loader is idle.
    static void frames(int max = 200) {
        for (int n = 0; !fileAllDone() && n < max; n++) fileFrameService();
    }

    // ovlLoad and wait; the area ends ready when the load was taken.
    static int loadNow(OverlayId id) {
        const int r = ovlLoad(id);
        frames();
        return r;
    }
};

}  // namespace ovlrig
