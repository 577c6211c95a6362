/*
 * Backs the console's main memory and embedded DRAM with host memory at the same numeric
 * addresses, so a 32-bit console address becomes a host pointer by a cast alone. init() maps both
 * ranges once and ends the process if it cannot; reset() and staticAlloc() call it themselves, so
 * either may come first. Static records come from one rising position under a mutex and are not
 * given back.
 */
#include "console/memory.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace mem {
namespace {

std::once_flag gMapped;
u32 gStaticNext = kStaticBase;
std::mutex gStaticLock;

void mapFixed(u32 base, u32 end, const char* what) {
    void* want = ptr<void>(base);
    // The kernel refuses rather than replace a mapping already there; one that takes the address
    // as a mere hint may map elsewhere, which the next check catches.
    void* got = mmap(want, end - base, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    if (got == want) return;
    // Saved before munmap can change it.
    int err = errno;
    if (got != MAP_FAILED) munmap(got, end - base);
    struct rlimit as {};
    if (got == MAP_FAILED && err == ENOMEM && getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY) {
        std::fprintf(stderr,
                     "qal2010_psp: cannot map the console's %s at 0x%08x-0x%08x: the address-space limit "
                     "(ulimit -v, %llu KB) leaves no room for it; raise or lift the limit.\n",
                     what, base, end, static_cast<unsigned long long>(as.rlim_cur / 1024));
        std::exit(70);
    }
    std::fprintf(stderr,
                 "qal2010_psp: cannot map the console's %s at 0x%08x-0x%08x (%s).\n"
                 "Something else occupies that range; under valgrind pass --aspace-minaddr=0x10000000.\n",
                 what, base, end, got == MAP_FAILED ? std::strerror(err) : "mapped elsewhere");
    std::exit(70);
}

}  // namespace

void init() {
    std::call_once(gMapped, [] {
        mapFixed(kMainBase, kMainEnd, "main memory");
        mapFixed(kEdramBase, kEdramEnd, "embedded DRAM");
    });
}

void reset() {
    init();
    std::memset(ptr<void>(kMainBase), 0, kMainEnd - kMainBase);
    std::memset(ptr<void>(kEdramBase), 0, kEdramEnd - kEdramBase);
}

bool contains(const void* p, std::size_t size) {
    auto a = reinterpret_cast<std::uintptr_t>(p);
    // Checked before narrowing: 0x108000000 would otherwise become 0x08000000 and pass.
    if (a > 0xFFFFFFFFu || size > 0xFFFFFFFFu) return false;
    return contains(static_cast<u32>(a), static_cast<u32>(size));
}

void* staticAlloc(u32 size, u32 align) {
    init();
    if (align == 0 || (align & (align - 1))) return nullptr;
    std::lock_guard lock(gStaticLock);
    // Rounds up in 64 bits: 0x08880004 with align 16 becomes 0x08880010.
    u64 at = (u64(gStaticNext) + align - 1) & ~u64(align - 1);
    if (at + size > kStaticEnd) return nullptr;
    gStaticNext = static_cast<u32>(at + size);
    void* p = ptr<void>(static_cast<u32>(at));
    std::memset(p, 0, size);
    return p;
}

}  // namespace mem
