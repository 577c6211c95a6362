// Fuzz target: character motion files as the slots take them. Byte 0 picks
// the first motion; the rest is a packed file as loaded. It is unpacked the
// way the install callback does, installed into the motion bank, and every
// header and length the bank then holds is read.
#include "gfx3d/animation.h"
#include "matchview/motion.h"
#include "players/character_resource.h"
#include "runtime/packed_file.h"
#include "support/fuzz_console.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
constexpr u32 kHeapBase = 0x09000000, kHeapEnd = 0x09800000, kInput = 0x09800000, kMax = 1u << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > kMax) return 0;
    static bool booted = (fuzz::bootHeap(kHeapBase, kHeapEnd), anmSetTimeBase(60.0f), true);
    (void)booted;
    motBankClear();
    const u32 first = u32(data[0]) * 7;
    const u32 n = u32(size - 1);
    u8* in = fuzz::placeInput(kInput, data + 1, n);
    const auto* h = reinterpret_cast<const PackedHeader*>(in);
    u8* block = in;
    u32 blockSize = n;
    if (n >= kPackedHeaderSize && packCheck(h, n)) {
        const u32 out = packOutputSize(h);
        if (out > kMax) return 0;
        block = mem::ptr<u8>(kInput + kMax);
        if (packExpandInto(h, n, block, out) != s64(out)) return 0;
        blockSize = out;
    }
    if (!chrInstallMotions(first, block, blockSize)) return 0;
    u32 sum = 0;
    for (u32 m = 0; m < kMotionCount; ++m) {
        if (const MotionHeader* mh = motGetHeader(m)) sum += mh->flags + mh->classByte;
        sum += u32(motLength(m)) + motGetMotionWord(m);
    }
    volatile u32 sink = sum;
    (void)sink;
    return 0;
}
