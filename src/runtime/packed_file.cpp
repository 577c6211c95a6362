#include "runtime/packed_file.h"

#include "runtime/heap.h"

#include <zlib.h>

#include <cstring>

namespace {

// zlib's memory goes through the program's heaps. When they hold no block for
// it (in play and on the network they are cut up), the stream takes it from
// a reserve of its thread's own, which holds the state and the window: a
// file is never taken for damaged for want of the inflater's memory.
constexpr u32 kReserveBytes = 48 * 1024;

struct Reserve {
    u8* base;
    u32 used;
};

u8* threadReserve() {
    alignas(16) static thread_local u8 bytes[kReserveBytes];
    return bytes;
}

voidpf packZalloc(voidpf opaque, uInt count, uInt size) {
    if (void* p = memCallocAny(count, size)) return p;
    auto* r = static_cast<Reserve*>(opaque);
    const u64 bytes = (u64(count) * size + 15) & ~u64(15);
    if (!r || bytes > kReserveBytes - r->used) return nullptr;
    if (!r->base) r->base = threadReserve();
    u8* p = r->base + r->used;
    r->used += u32(bytes);
    std::memset(p, 0, size_t(bytes));
    return p;
}

void packZfree(voidpf opaque, voidpf p) {
    const auto* r = static_cast<const Reserve*>(opaque);
    if (r && r->base && p >= r->base && p < r->base + kReserveBytes) return;   // the stream's end gives it back
    memFree(p);
}

void* expandAllocated(const PackedHeader* header, void* block) {
    if (!block) return nullptr;
    if (!packExpand(header, block)) {
        memFree(block);
        return nullptr;
    }
    return block;
}

}  // namespace

u32 packOutputSize(const PackedHeader* header) {
    return header->method == kPackMethodZlib ? header->unpackedSize : header->storedSize;
}

int packCheck(const PackedHeader* header, u32 available) {
    if (!header || available < kPackedHeaderSize) return 0;
    return header->storedSize <= available - kPackedHeaderSize ? 1 : 0;
}

int packInflate(const void* src, void* dst, u32 srcLen, u32 reserved, u32* lengths) {
    if (!lengths || reserved != 0 || lengths[1] != 0) return Z_BUF_ERROR;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    zs.next_in = static_cast<Bytef*>(const_cast<void*>(src));
    zs.avail_in = srcLen;
    zs.next_out = static_cast<Bytef*>(dst);
    zs.avail_out = lengths[0];
    zs.zalloc = packZalloc;
    zs.zfree = packZfree;
    Reserve reserve{nullptr, 0};
    zs.opaque = &reserve;
    int rc = inflateInit_(&zs, "1.1.4", static_cast<int>(sizeof zs));
    if (rc != Z_OK) return rc;
    rc = inflate(&zs, Z_FINISH);
    if (rc == Z_STREAM_END) {
        lengths[0] = static_cast<u32>(zs.total_out);
        lengths[1] = 0;
        return inflateEnd(&zs);
    }
    inflateEnd(&zs);
    return rc == Z_OK || rc == Z_BUF_ERROR ? Z_BUF_ERROR : rc;
}

void* packInflateFlush(const void* src, void* dst, u32 srcLen, u32 reserved, u32* lengths) {
    packInflate(src, dst, srcLen, reserved, lengths);
    // The host's caches are coherent: nothing to write back.
    return dst;
}

s64 packExpandInto(const PackedHeader* header, u32 available, void* dest, u32 capacity) {
    if (!packCheck(header, available) || !dest) return -1;
    const u8* payload = reinterpret_cast<const u8*>(header) + kPackedHeaderSize;
    u32 out = packOutputSize(header);
    if (out > capacity) return -1;
    if (header->method != kPackMethodZlib) {
        std::memmove(dest, payload, header->storedSize);
        return header->storedSize;
    }
    u32 lengths[2] = {out, 0};
    if (packInflate(payload, dest, header->storedSize, 0, lengths) != Z_OK) return -1;
    return lengths[0];
}

void* packExpand(const PackedHeader* header, void* dest) {
    if (!dest) return packExpandNew(header);
    const u8* payload = reinterpret_cast<const u8*>(header) + kPackedHeaderSize;
    if (header->method != kPackMethodZlib) {
        std::memmove(dest, payload, header->storedSize);
        return dest;
    }
    // A stream that is damaged or does not end inside the unpacked size leaves
    // the destination filled up to where it stopped, and is reported.
    u32 lengths[2] = {header->unpackedSize, 0};
    if (packInflate(payload, dest, header->storedSize, 0, lengths) != Z_OK) return nullptr;
    return dest;
}

void* packExpandOnHeap(const PackedHeader* header, int heap) {
    return expandAllocated(header, memAlloc(heap, packOutputSize(header)));
}

void* packExpandNew(const PackedHeader* header) {
    return expandAllocated(header, memAlloc(memGetCurrentHeap(), packOutputSize(header)));
}
