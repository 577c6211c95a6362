// The boot over the sample disc keeps the menu parts texture from its
// language texture file, so every layout that names it binds it at once.
#include "console/log.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "support/program_rig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr u32 kMenuParts = 20047;

struct Seen {
    int heapAtBoot = -2;
    int heapInMenu = -2;
} gSeen;

int heapOfMenuParts() {
    const TexHandle* h = txhFind(kMenuParts);
    return h && h->texture ? memHeapOfPointer(h->texture) : -1;
}

void hook(u32 frame) {
    if (frame == 30) gSeen.heapAtBoot = heapOfMenuParts();
    if (frame == 520) gSeen.heapInMenu = heapOfMenuParts();
}

TEST(SampleDiscBoot, TheMenuPartsAreKeptFromTheBoot) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gSeen = Seen{};
    logCapture(true);
    logClearCaptured();
    EXPECT_EQ(rig::runProgramUndrawn(disc, 521, hook), 0);
    const std::vector<std::string> lines = logCaptured();
    logCapture(false);
    EXPECT_EQ(gSeen.heapAtBoot, 3);   // the boot's keep heap
    EXPECT_EQ(gSeen.heapInMenu, 3);   // the menu uses that one, makes no copy
    bool menuOpened = false;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("texture \"mn_parts\" not registered"), std::string::npos) << l;
        menuOpened |= l.find("menu: sample menu open") != std::string::npos;
    }
    EXPECT_TRUE(menuOpened);
}

}  // namespace
