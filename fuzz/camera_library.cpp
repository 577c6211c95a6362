// Fuzz target: a follow camera animation library as the object table hands it
// over. A block that passes the parse is registered as both libraries; every
// sequence is started and played and the overlay animation of every entry is
// started, so that each use checks what the parse let through.
#include "support/fuzz_console.h"

#include "gfx3d/camera.h"
#include "matchview/follow_camera.h"

#include <cstddef>
#include <cstdint>

namespace {
constexpr u32 kInputAt = 0x09200000;
constexpr u32 kEntries = 60;
u32 gEntries[kEntries];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    fuzz::mapMemory();
    u8* block = fuzz::placeInput(kInputAt, data, size);
    if (mcmAnimLibParse(block, u32(size), gEntries, kEntries) < 0) return 0;
    camInit();
    mcmSetKeepPoses(1);   // no match world: leave the players alone
    mcmSetAnimLib(0, gEntries, kEntries);
    mcmSetAnimLib(1, gEntries, kEntries);
    for (u32 s = 0; s < 256; ++s) {
        if (!mcmStartShotSequence(0, u8(s))) continue;
        mcmSetShotEndAction(3);
        for (int f = 0; f < 8; ++f) mcmShotClock();
    }
    for (u32 e = 0; e < kEntries; ++e) mcmStartOverlayAnim(u8(e));
    mcmSetAnimLib(0, nullptr, 0);
    mcmSetAnimLib(1, nullptr, 0);
    return 0;
}
