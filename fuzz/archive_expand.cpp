// Fuzz target: expansion of compressed members, in place and into a separate
// buffer. The first two bytes choose the coded size; the rest follows a valid
// signature, so the fuzzer works on the stream itself.
#include "runtime/archive_compression.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 18)) return 0;
    const u32 coded = u32(data[0]) << 8 | data[1];
    std::vector<u8> member(kLaylaHeaderSize);
    std::memcpy(member.data(), kLaylaSignature, 8);
    wrU32(&member[8], coded);
    wrU32(&member[12], u32(size));
    member.insert(member.end(), data + 2, data + size);
    const u32 len = u32(member.size());

    u8 work[kLaylaWorkSize];
    const s64 ex = laylaExpandedSize(member.data(), len);
    laylaIsCompressed(member.data(), len);
    if (ex < 0) return 0;
    // Apart.
    std::vector<u8> out(static_cast<std::size_t>(ex));
    u32 r = laylaExpand(work, member.data(), len, out.data(), u32(ex));
    if (r != 0 && r != u32(ex)) __builtin_trap();
    // In place, in a buffer exactly large enough for both.
    std::vector<u8> buf(std::max<std::size_t>(len, std::size_t(ex)));
    std::memcpy(buf.data(), member.data(), len);
    u32 q = laylaExpand(work, buf.data(), len, buf.data(), u32(ex));
    if (q != 0 && q != u32(ex)) __builtin_trap();
    // A successful in-place expansion gives what the separate one gives.
    if (q && r && std::memcmp(buf.data(), out.data(), std::size_t(ex)) != 0) __builtin_trap();
    // The raw input as a whole member, too.
    std::vector<u8> raw(data, data + size), rawOut(65536 + 256);
    laylaExpand(work, raw.data(), u32(raw.size()), rawOut.data(), u32(rawOut.size()));
    return 0;
}
