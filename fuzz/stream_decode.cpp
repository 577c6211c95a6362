// Fuzz target: the stream kit's decoders. The input is a stream file (WAV or
// MP3) as it would come from an archive member or a memory block.
#include "kits/streamkit/streamkit.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<u8> bytes(data, data + size);
    std::vector<s16> out;
    if (skDecode(bytes.data(), u32(bytes.size()), out) && out.size() % 2 != 0) __builtin_trap();
    return 0;
}
