// Fuzz target: overlay images as a completed load hands them to the overlay
// manager, with the program's rule that only stand-ins run. The first byte is
// the archive member (and so the overlay and its area); the rest is the image,
// laid at the area's base as the loader's read leaves it.
#include "overlays/common/standin.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "runtime/overlay_io.h"
#include "support/fuzz_console.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Heaps below user memory, clear of every area an image may fill.
constexpr u32 kHeapBase = 0x08400000, kHeapEnd = 0x08600000;

OverlayId overlayOfMember(u32 member) {
    for (OverlayId id = 0; id < kOvlCount; ++id)
        if (ovlGetFileId(id) == fileMakeId(FILE_CAT_OVERLAY, member)) return id;
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mem::reset();
    fuzz::bootHeap(kHeapBase, kHeapEnd);
    ovlInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 22)) return 0;
    const bool plain = data[0] & 0x80;  // the rule off: plain images run as on the console
    const OverlayId id = overlayOfMember(data[0] & 0x7F);
    if (id < 0) return 0;
    const OverlayAreaId a = ovlGetArea(id);
    const u32 base = ovlAreaBase(a), cap = ovlAreaCapacity(a);
    const u32 n = u32(std::min<size_t>(size - 1, cap));
    // Whole sectors, as an unchanged load delivers them.
    const u32 delivered = std::min<u32>((n + kFileSectorSize - 1) / kFileSectorSize * kFileSectorSize, cap);
    std::memcpy(mem::ptr(base), data + 1, n);
    std::memset(mem::ptr(base + n), 0, delivered - n);
    ovlRequireStandIns(plain ? 0 : 1);
    ovlOnLoadedImage(id, delivered);
    const u32 extent = ovlImageExtent(mem::ptr<const OverlayImageHeader>(base), cap);
    if (ovlIsAreaReady(a) && !stiBound(a) && !plain) __builtin_trap();
    ovlReleaseArea(a);
    ovlClearArea(a);
    // The next input finds the area as the first one did.
    std::memset(mem::ptr(base), 0, std::max(delivered, extent));
    return 0;
}
