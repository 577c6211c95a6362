// Fuzz target: the frames between an instance and the broker. A frame that
// decodes encodes back to the same bytes, and nothing is read past the input.
#include "console/netbroker_wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    netwire::Frame f;
    if (!netwire::decode(data, size, f)) return 0;
    std::vector<u8> back = netwire::encode(f);
    if (back.size() != size || std::memcmp(back.data(), data, size) != 0) std::abort();
    if (f.type == netwire::kGrant && netwire::grant(netwire::grantTime(f)).payload != f.payload) std::abort();
    return 0;
}
