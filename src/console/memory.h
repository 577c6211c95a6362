// The console's address ranges, mapped at their own addresses in the host process.
#pragma once

#include "console/types.h"

namespace mem {

// Main memory and the graphics engine's embedded DRAM.
inline constexpr u32 kMainBase = 0x08000000;
inline constexpr u32 kMainEnd = 0x0A000000;
inline constexpr u32 kVolatileBase = 0x08400000;   // 4 MB lent to the system on request
inline constexpr u32 kVolatileEnd = 0x08800000;
inline constexpr u32 kUserBase = 0x08800000;
inline constexpr u32 kEdramBase = 0x04000000;
inline constexpr u32 kEdramEnd = 0x04200000;

// The resident program's own range (overlay area 0) and how this build divides it.
inline constexpr u32 kResidentBase = 0x08804000;
inline constexpr u32 kResidentEnd = 0x08BE5000;
inline constexpr u32 kResidentTextBase = kResidentBase;  // code addresses of resident functions
inline constexpr u32 kResidentTextEnd = 0x08880000;
inline constexpr u32 kStaticBase = kResidentTextEnd;      // static records that overlays and files address
inline constexpr u32 kStaticEnd = 0x089A0000;
inline constexpr u32 kBssReserveBase = kStaticEnd;        // the zero-initialised region heap 15 lies over
inline constexpr u32 kBssReserveEnd = 0x089E0000;
inline constexpr u32 kClibHeapBase = kBssReserveEnd;      // the C library's 2048 KB heap
inline constexpr u32 kClibHeapSize = 2048 * 1024;
static_assert(kClibHeapBase + kClibHeapSize <= kResidentEnd);

// Maps both ranges (once; later calls do nothing). A mapping that does not land
// at its address stops the program with a message.
void init();
// Zero-fills all console memory: a fresh console for tests. Static records keep
// their places (modules hold their addresses for the whole run) and read as zero.
void reset();

inline bool contains(u32 addr, u32 size = 1) {
    const u64 end = u64(addr) + size;
    return (addr >= kMainBase && end <= kMainEnd) || (addr >= kEdramBase && end <= kEdramEnd);
}
bool contains(const void* p, std::size_t size = 1);
inline u32 addrOf(const void* p) { return static_cast<u32>(reinterpret_cast<std::uintptr_t>(p)); }
template <typename T = u8>
inline T* ptr(u32 addr) { return reinterpret_cast<T*>(static_cast<std::uintptr_t>(addr)); }

// A zeroed static record in the resident range, placed once for the run.
// Returns null when the static range is full.
void* staticAlloc(u32 size, u32 align = 16);
template <typename T>
T* staticRecord() { return static_cast<T*>(staticAlloc(sizeof(T), alignof(T) < 16 ? 16 : alignof(T))); }

}  // namespace mem
