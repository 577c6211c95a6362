// Fuzz target: the match ball's model block as its load completion takes it.
// The input lands in console memory; a two-entry block is relocated as the
// completion does, and the ball's model check decides whether its models are
// used; the models it answers are read as model blocks.
#include "console/memory.h"
#include "gfx3d/model_data.h"
#include "players/ball_model.h"
#include "runtime/reloc_block.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {
constexpr u32 kInputAt = 0x08900000, kInputMax = 0x100000;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        mem::init();
        return true;
    }();
    (void)once;
    if (size > kInputMax || size < 4) return 0;
    std::memset(mem::ptr<void>(kInputAt), 0, kInputMax);
    std::memcpy(mem::ptr<void>(kInputAt), data, size);
    void* block = mem::ptr<void>(kInputAt);
    u32 first;
    std::memcpy(&first, block, 4);
    if (first < 3 && !fileRelocateBlock(block, u32(size))) return 0;
    const void *m0 = nullptr, *m1 = nullptr;
    if (!pmdBallModels(block, u32(size), &m0, &m1)) return 0;
    // what the build reads of them
    volatile u32 sum = 0;
    for (const void* m : {m0, m1}) sum = sum + static_cast<const ModelData*>(m)->meshCount;
    (void)sum;
    return 0;
}
