#include "app/program.h"

#include "console/display.h"
#include "console/memory.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<bool> gQuit{false};

constexpr u32 kFrameBuffer = mem::kEdramBase;
constexpr int kStride = 512;
constexpr int kFormat5551 = 1;
constexpr int kSetNextFrame = 1;

}  // namespace

void appRequestQuit() { gQuit.store(true); }
bool appQuitRequested() { return gQuit.load(); }

// Until the game's start-up runs here: a black frame at every vertical blank.
void appRunProgram() {
    std::memset(mem::ptr(kFrameBuffer), 0, kStride * 272 * 2);
    while (!appQuitRequested()) {
        sceDisplaySetFrameBuf(mem::ptr(kFrameBuffer), kStride, kFormat5551, kSetNextFrame);
        sceDisplayWaitVblankStart();
    }
}
