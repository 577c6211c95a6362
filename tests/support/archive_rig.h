// What the archive and install tests share: a console with heaps 1 and 24, a
// disc folder and a card root on the host, the raw loads that show which
// archive answered, and the ordered shut-down.
#pragma once

#include "console/io.h"
#include "console/memory.h"
#include "gfx3d/display_core.h"
#include "runtime/archive.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/settings.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rig {

constexpr u32 kHeap1Base = 0x09000000, kHeap1End = 0x09400000;
constexpr u32 kHeap24Base = 0x09400000, kHeap24End = 0x09440000;

// What each load callback handed over, in order.
struct Loaded {
    u32 fileId = 0;
    std::vector<u8> bytes;
};
inline std::vector<Loaded> gLoaded;
inline void onLoaded(const FileLoadResult* r) {
    Loaded l;
    l.fileId = r->fileId;
    if (r->data) l.bytes.assign(mem::ptr<u8>(r->data), mem::ptr<u8>(r->data) + r->size);
    gLoaded.push_back(l);
}

class DiscAndCard : public ::testing::Test {
protected:
    explicit DiscAndCard(const char* tag) : dir(tag) {}

    ScratchDir dir;

    // The console, the two heaps, empty disc and card folders, the
    // volatile area and both languages set to 4.
    void bootDiscAndCard(const char* cardFolder) {
        ASSERT_TRUE(dir.ok());
        bootConsole(kHeap1Base, kHeap1End);
        memCreateHeap(24, kHeap24Base, kHeap24End);
        std::filesystem::create_directories(dir / "disc/PSP_GAME/USRDIR");
        std::filesystem::create_directories(dir / cardFolder);
        io::reset();
        io::setRoot("disc0:", dir / "disc");
        io::setRoot("ms0:", dir / "ms0");
        gfxVolatileAcquire();
        gLoaded.clear();
        cfgSet(0, 4);
        cfgSet(1, 4);
    }
    void haltDiscAndCard() {
        arcShutdownAll();
        haltConsole();
        io::setRoot("disc0:", "");
        io::setRoot("ms0:", "");
    }
    std::string disc(const std::string& n) const { return dir / ("disc/PSP_GAME/USRDIR/" + n); }
    std::string card(const std::string& n) const { return dir / ("ms0/PSP/SAVEDATA/QVZX73906DAT/" + n); }

    // Loads member 0 of a category unchanged and answers the label it starts
    // with, "" when the load did not come back within `maxFrames`.
    static std::string whoIs(int category, int maxFrames) {
        gLoaded.clear();
        FileLoadOptions raw{FILE_LOAD_UNCHANGED, 0, 0, 0, 0};
        fileLoadEx(fileMakeId(u32(category), 0), onLoaded, nullptr, 0, &raw);
        for (int i = 0; i < maxFrames && !fileAllDone(); ++i) arcFrameService();
        if (gLoaded.size() != 1 || gLoaded[0].bytes.size() < 64) return "";
        std::string s(gLoaded[0].bytes.begin(), gLoaded[0].bytes.begin() + 64);
        return s.substr(0, s.find(' '));
    }
};

}  // namespace rig
