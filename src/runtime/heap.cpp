#include "runtime/heap.h"

#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "runtime/debug_led.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sys/single_threaded.h>
#include <thread>

// Chunks: word 0 is the previous chunk's size (valid only while that chunk is
// free), word 1 the size with flags, then the user's bytes. A block is 16-byte
// aligned, so chunks start 8 bytes past a 16-byte boundary and every chunk size
// is a multiple of 16. Free chunks keep their forward and backward links in
// words 2 and 3 and their size again in the next chunk's word 0.
//
// Size word: bit 0 = the previous chunk is in use; bits 4-24 the size; bits
// 25-31 a check tag that only blocks handed out carry, derived from the chunk's
// address and the heap's generation, so that a stale or foreign pointer and a
// second free are recognised before they reach the free lists.

namespace {

constexpr u32 kPrevInUse = 1;
constexpr u32 kSizeMask = 0x01FFFFF0;
constexpr u32 kTagShift = 25;
constexpr u32 kTagMask = ~u32(0) << kTagShift;
constexpr u32 kFastFlag = 1;  // in maxFast: fast chunks exist
constexpr u32 kFlagBits = 3;
constexpr u32 kSmallLimit = 256;
constexpr u32 kUnsorted = 1;

struct HeapTable {
    u32 slots[kHeapSlots];  // HeapHeader addresses
    s32 current;
    s32 count;
    s32 lock;               // semaphore id, 0 before memInit
    u32 generation;
    u32 occupied;           // bit i: slot i holds a heap
};

std::atomic<HeapTable*> gTable{nullptr};

[[gnu::noinline]] HeapTable* placeTable() {
    static HeapTable* t = mem::staticRecord<HeapTable>();
    gTable.store(t, std::memory_order_release);
    return t;
}

inline HeapTable* table() {
    HeapTable* t = gTable.load(std::memory_order_acquire);
    return t ? t : placeTable();
}

inline u32& W(u32 a) { return *mem::ptr<u32>(a); }
inline u32& PREV(u32 c) { return W(c); }
inline u32& HEAD(u32 c) { return W(c + 4); }
inline u32& FD(u32 c) { return W(c + 8); }
inline u32& BK(u32 c) { return W(c + 12); }
inline u32 csize(u32 c) { return HEAD(c) & kSizeMask; }
inline void setInUseAt(u32 c, u32 off) { HEAD(c + off) |= kPrevInUse; }
inline bool inUseAt(u32 c, u32 off) { return HEAD(c + off) & kPrevInUse; }

inline u32 request2size(u32 n) { return (n + 19) & ~15u; }  // n < kHeapTooLarge

inline u32 binAt(const HeapState& av, u32 i) { return mem::addrOf(&av.bins[0]) + 8 * (i - 1); }
inline u32 maxFastOf(const HeapState& av) { return av.maxFast & ~kFlagBits; }
inline bool haveFast(const HeapState& av) { return av.maxFast & kFastFlag; }
inline u32 fastIndex(u32 size) { return (size >> 3) - 2; }

inline u32 largeIndex(u32 size) {
    u32 x = size >> 8;
    if (x >= 0x10000) return kHeapBins - 1;
    u32 m = 31 - __builtin_clz(x);
    return 32 + (m << 2) + ((size >> (m + 6)) & 3);
}
inline u32 binIndex(u32 size) { return size < kSmallLimit ? size >> 3 : largeIndex(size); }

inline void unlink(u32 p) {
    u32 fd = FD(p), bk = BK(p);
    BK(fd) = bk;
    FD(bk) = fd;
}

inline u32 firstChunk(const HeapHeader* h) { return ((h->start + kHeapPage - 1) & ~(kHeapPage - 1)) + 8; }

inline u32 tagFor(u32 c, u32 generation) {
    u32 t = ((c >> 3) * 0x9E3779B1u + generation * 0x85EBCA77u) >> kTagShift;
    return t ? t : 1;
}

void initState(HeapHeader* h) {
    HeapState& av = h->state;
    for (u32 i = 1; i < kHeapBins; ++i) {
        u32 b = binAt(av, i);
        FD(b) = BK(b) = b;
    }
    av.maxFast = kHeapMaxFast;
    av.top = binAt(av, kUnsorted);  // size word 0 until the region is claimed
    av.lastRemainder = 0;
    av.trimThreshold = 0x40000;
    av.topPad = 0;
    av.mmapThreshold = 0x40000;
    av.nMmapsMax = 0;
    av.pageSize = kHeapPage;
    av.contiguous = 1;
}

void consolidate(HeapHeader* h) {
    HeapState& av = h->state;
    if (av.maxFast == 0) {
        initState(h);
        return;
    }
    av.maxFast &= ~kFastFlag;
    u32 unsorted = binAt(av, kUnsorted);
    for (u32 i = 0; i < kHeapFastBins; ++i) {
        u32 p = av.fastBins[i];
        if (!p) continue;
        av.fastBins[i] = 0;
        do {
            u32 nextp = FD(p);
            u32 size = csize(p);
            u32 next = p + size;
            u32 nsize = csize(next);
            if (!(HEAD(p) & kPrevInUse)) {
                u32 ps = PREV(p);
                size += ps;
                p -= ps;
                unlink(p);
            }
            if (next != av.top) {
                if (!inUseAt(next, nsize)) {
                    size += nsize;
                    unlink(next);
                } else {
                    HEAD(next) &= ~kPrevInUse;
                }
                u32 first = FD(unsorted);
                FD(unsorted) = p;
                BK(first) = p;
                HEAD(p) = size | kPrevInUse;
                BK(p) = unsorted;
                FD(p) = first;
                PREV(p + size) = size;
            } else {
                size += nsize;
                HEAD(p) = size | kPrevInUse;
                av.top = p;
            }
            p = nextp;
        } while (p);
    }
}

// The heap's only source of memory: the whole region, once.
u32 claimRegion(HeapHeader* h, u32 nb) {
    HeapState& av = h->state;
    if (h->taken) return 0;
    h->taken = h->end;
    u64 top = firstChunk(h);
    if (top + 8 + kHeapMinChunk > h->end) return 0;
    u64 size = (h->end - top) & ~u64(15);
    if (size > kSizeMask) size = kSizeMask;
    av.top = static_cast<u32>(top);
    HEAD(av.top) = static_cast<u32>(size) | kPrevInUse;
    av.claimedMem = av.maxClaimedMem = av.maxTotalMem = static_cast<u32>(size);
    if (size < u64(nb) + kHeapMinChunk) return 0;
    u32 v = av.top;
    u32 r = v + nb;
    av.top = r;
    HEAD(v) = nb | kPrevInUse;
    HEAD(r) = (static_cast<u32>(size) - nb) | kPrevInUse;
    return v;
}

// Splits the remainder of `v` behind `nb` into the (empty) unsorted bin.
inline u32 splitToUnsorted(HeapState& av, u32 v, u32 size, u32 nb, bool remember) {
    u32 rs = size - nb;
    u32 r = v + nb;
    u32 unsorted = binAt(av, kUnsorted);
    BK(unsorted) = FD(unsorted) = r;
    BK(r) = FD(r) = unsorted;
    if (remember) av.lastRemainder = r;
    HEAD(v) = nb | kPrevInUse;
    HEAD(r) = rs | kPrevInUse;
    PREV(r + rs) = rs;
    return v;
}

// Returns the chunk, untagged, or 0.
u32 coreMalloc(HeapHeader* h, u32 bytes) {
    if (bytes >= kHeapTooLarge) return 0;
    u32 nb = request2size(bytes);
    HeapState& av = h->state;
    if (av.maxFast == 0) initState(h);

    if (nb <= maxFastOf(av)) {
        u32& fb = av.fastBins[fastIndex(nb)];
        if (u32 v = fb) {
            fb = FD(v);
            return v;
        }
    }

    u32 idx;
    if (nb < kSmallLimit) {
        idx = nb >> 3;
        u32 bin = binAt(av, idx);
        u32 v = BK(bin);
        if (v != bin) {
            u32 bck = BK(v);
            setInUseAt(v, nb);
            BK(bin) = bck;
            FD(bck) = bin;
            return v;
        }
    } else {
        idx = largeIndex(nb);
        if (haveFast(av)) consolidate(h);
    }

    const u32 unsorted = binAt(av, kUnsorted);
    for (;;) {
        u32 v;
        while ((v = BK(unsorted)) != unsorted) {
            u32 bck = BK(v);
            u32 size = csize(v);
            if (nb < kSmallLimit && bck == unsorted && v == av.lastRemainder && size > nb + kHeapMinChunk)
                return splitToUnsorted(av, v, size, nb, true);
            BK(unsorted) = bck;
            FD(bck) = unsorted;
            if (size == nb) {
                setInUseAt(v, size);
                return v;
            }
            u32 vi, fwd;
            if (size < kSmallLimit) {
                vi = size >> 3;
                bck = binAt(av, vi);
                fwd = FD(bck);
            } else {
                vi = largeIndex(size);
                bck = binAt(av, vi);
                fwd = FD(bck);
                if (fwd != bck) {  // large bins stay sorted, largest first
                    u32 last = BK(bck);
                    if (size < csize(last)) {
                        fwd = bck;
                        bck = last;
                    } else {
                        // In front of the first chunk not larger, which is
                        // behind the last larger one: both ends walk at once,
                        // so that their cache misses overlap.
                        u32 f = fwd, b = last;
                        for (;;) {
                            if (csize(f) <= size) {
                                fwd = f;
                                break;
                            }
                            if (csize(b) > size) {
                                fwd = FD(b);
                                break;
                            }
                            f = FD(f);
                            b = BK(b);
                        }
                        bck = BK(fwd);
                    }
                }
            }
            av.binMap[vi >> 5] |= 1u << (vi & 31);
            BK(v) = bck;
            FD(v) = fwd;
            BK(fwd) = v;
            FD(bck) = v;
        }

        if (nb >= kSmallLimit) {
            u32 bin = binAt(av, idx);
            v = FD(bin);
            if (v != bin && csize(v) >= nb) {
                // The smallest fit, the last of its size: from the tail the
                // first that fits, from the front the last that does; both
                // ends walk at once.
                u32 a = v, b = BK(bin);
                u32 size;
                for (;;) {
                    if ((size = csize(b)) >= nb) {
                        v = b;
                        break;
                    }
                    u32 n = FD(a);
                    if (csize(n) < nb) {
                        v = a;
                        size = csize(a);
                        break;
                    }
                    a = n;
                    b = BK(b);
                }
                unlink(v);
                if (size - nb < kHeapMinChunk) {
                    setInUseAt(v, size);
                    return v;
                }
                return splitToUnsorted(av, v, size, nb, false);
            }
        }

        // The smallest non-empty bin above, through the bin map.
        ++idx;
        if (idx < kHeapBins) {
            u32 block = idx >> 5;
            u32 map = av.binMap[block];
            u32 bit = 1u << (idx & 31);
            for (;;) {
                u32 above = map & (0u - bit);  // this bin's bit and those above
                if (above == 0) {
                    do {
                        if (++block >= kHeapBinMapWords) goto useTop;
                    } while ((map = av.binMap[block]) == 0);
                    above = map;
                }
                u32 i = __builtin_ctz(above);
                bit = 1u << i;
                u32 bin = binAt(av, (block << 5) + i);
                v = BK(bin);
                if (v == bin) {  // stale bit
                    av.binMap[block] = map &= ~bit;
                    continue;
                }
                u32 size = csize(v);
                unlink(v);
                if (size - nb < kHeapMinChunk) {
                    setInUseAt(v, size);
                    return v;
                }
                return splitToUnsorted(av, v, size, nb, nb < kSmallLimit);
            }
        }

    useTop:
        v = av.top;
        u32 size = csize(v);
        if (size >= nb + kHeapMinChunk) {
            u32 r = v + nb;
            av.top = r;
            HEAD(v) = nb | kPrevInUse;
            HEAD(r) = (size - nb) | kPrevInUse;
            return v;
        }
        if (haveFast(av)) {
            consolidate(h);
            idx = binIndex(nb);
            continue;
        }
        return claimRegion(h, nb);
    }
}

// `head` is p's size word, untagged.
void coreFree(HeapHeader* h, u32 p, u32 head) {
    HeapState& av = h->state;
    u32 size = head & kSizeMask;
    if (size <= maxFastOf(av)) {
        av.maxFast |= kFastFlag;
        u32& fb = av.fastBins[fastIndex(size)];
        FD(p) = fb;
        fb = p;
        return;
    }
    u32 next = p + size;
    u32 nsize = csize(next);
    if (!(head & kPrevInUse)) {
        u32 ps = PREV(p);
        size += ps;
        p -= ps;
        unlink(p);
    }
    if (next != av.top) {
        if (!inUseAt(next, nsize)) {
            unlink(next);
            size += nsize;
        } else {
            HEAD(next) &= ~kPrevInUse;
        }
        u32 bck = binAt(av, kUnsorted);
        u32 fwd = FD(bck);
        BK(p) = bck;
        FD(p) = fwd;
        FD(bck) = p;
        BK(fwd) = p;
        HEAD(p) = size | kPrevInUse;
        PREV(p + size) = size;
    } else {
        size += nsize;
        HEAD(p) = size | kPrevInUse;
        av.top = p;
    }
    if (size >= kHeapConsolidateAt && haveFast(av)) consolidate(h);
}

u32 coreMemalign(HeapHeader* h, u32 alignment, u32 bytes) {
    if (alignment <= kHeapAlign) return coreMalloc(h, bytes);
    u64 a = alignment;
    if (a & (a - 1)) {
        u64 x = 32;
        while (x < a) x <<= 1;
        a = x;
    }
    if (bytes >= kHeapTooLarge) return 0;
    u32 nb = request2size(bytes);
    u64 want = u64(nb) + a + kHeapMinChunk;
    if (want >= kHeapTooLarge) return 0;
    u32 p = coreMalloc(h, static_cast<u32>(want));
    if (!p) return 0;
    u32 m = p + 8;
    if (m % a) {
        u32 brk = static_cast<u32>(((u64(m) + a - 1) & ~(a - 1)) - 8);
        if (brk - p < kHeapMinChunk) brk += static_cast<u32>(a);
        u32 lead = brk - p;
        u32 newSize = csize(p) - lead;
        HEAD(brk) = newSize | kPrevInUse;
        setInUseAt(brk, newSize);
        HEAD(p) = (HEAD(p) & kPrevInUse) | lead;
        coreFree(h, p, HEAD(p));
        p = brk;
    }
    u32 size = csize(p);
    if (size > nb + kHeapMinChunk) {
        u32 r = p + nb;
        HEAD(r) = (size - nb) | kPrevInUse;
        HEAD(p) = (HEAD(p) & kPrevInUse) | nb;
        coreFree(h, r, HEAD(r));
    }
    return p;
}

// The size word of `c` when it is a chunk this heap handed out and that is
// still live, else 0.
u32 liveChunk(const HeapHeader* h, u32 c) {
    if (!h->taken || (c & 15) != 8) return 0;
    u32 top = h->state.top;
    if (c < firstChunk(h) || c >= top) return 0;
    u32 head = HEAD(c);
    if ((head >> kTagShift) != tagFor(c, h->state.generation)) return 0;
    u32 size = head & kSizeMask;
    if (size < kHeapMinChunk || size > top - c) return 0;
    if (!inUseAt(c, size)) return 0;
    if (!(head & kPrevInUse)) {
        u32 ps = PREV(c);
        if (ps < kHeapMinChunk || ps > c - firstChunk(h) || csize(c - ps) != ps) return 0;
    }
    return head;
}

// The heap lock. Taking it when it is free costs one atomic exchange (a plain
// store while the process has a single thread) and releasing it a plain store;
// only a caller that finds it held waits on the heap semaphore, and only a
// release that sees a waiter signals it. Console threads never run at the same
// time and never block inside the lock, so the semaphore is a backstop; its
// waits are timed because a release racing with a new waiter may miss it.
// Without a semaphore (before memInit, or on a thread the kernel does not know)
// waiters yield instead.
std::atomic<s32> gHeld{0};
std::atomic<s32> gWaiters{0};

void lockSlow() {
    gWaiters.fetch_add(1);
    for (;;) {
        s32 expected = 0;
        if (gHeld.compare_exchange_strong(expected, 1, std::memory_order_acquire)) break;
        s32 id = table()->lock;
        SceUInt timeout = 1000;
        int r = id > 0 ? sceKernelWaitSema(id, 1, &timeout) : -1;
        if (r < 0 && r != SCE_KERNEL_ERROR_WAIT_TIMEOUT) std::this_thread::yield();
    }
    gWaiters.fetch_sub(1);
}

struct HeapLock {
    HeapLock() {
        // With one thread in the process nobody can contend, and no other
        // thread starts while this one holds the lock.
        if (__libc_single_threaded && gHeld.load(std::memory_order_relaxed) == 0) {
            gHeld.store(1, std::memory_order_relaxed);
            return;
        }
        s32 expected = 0;
        if (!gHeld.compare_exchange_strong(expected, 1, std::memory_order_acquire)) lockSlow();
    }
    ~HeapLock() {
        gHeld.store(0, std::memory_order_release);
        if (gWaiters.load(std::memory_order_relaxed) > 0) {
            s32 id = table()->lock;
            if (id > 0) sceKernelSignalSema(id, 1);
        }
    }
    HeapLock(const HeapLock&) = delete;
    HeapLock& operator=(const HeapLock&) = delete;
};

inline HeapHeader* heapAt(HeapId heap) {
    if (heap < 0 || heap >= kHeapSlots) return nullptr;
    u32 a = table()->slots[heap];
    return a ? mem::ptr<HeapHeader>(a) : nullptr;
}

inline HeapHeader* resolve(HeapId heap) {
    if (HeapHeader* h = heapAt(heap)) return h;
    return heapAt(table()->current);
}

inline u32 fullLimit(const HeapHeader* h) { return h->end - h->start > 16 ? h->end - h->start - 16 : 0; }

inline void ledOr(u32 bits) { dbgSetLed(dbgGetLed() | bits); }

inline void* handOut(HeapHeader* h, u32 c) {
    HEAD(c) = (HEAD(c) & ~kTagMask) | tagFor(c, h->state.generation) << kTagShift;
    ++h->live;
    return mem::ptr<void>(c + 8);
}

// The three operations on one heap, lock held.
void* allocOn(HeapHeader* h, u32 size) {
    u32 c = h ? coreMalloc(h, size) : 0;
    if (!c) {
        ledOr(1);
        return nullptr;
    }
    return handOut(h, c);
}

void* callocOn(HeapHeader* h, u64 bytes) {
    u32 c = h && bytes <= 0xFFFFFFFFu ? coreMalloc(h, static_cast<u32>(bytes)) : 0;
    if (!c) {
        ledOr(1 | 2);
        return nullptr;
    }
    std::memset(mem::ptr<void>(c + 8), 0, csize(c) - 4);
    return handOut(h, c);
}

void* alignedOn(HeapHeader* h, u32 alignment, u32 size) {
    u32 c = h ? coreMemalign(h, alignment, size) : 0;
    if (!c) {
        ledOr(1 | 4);
        return nullptr;
    }
    return handOut(h, c);
}

// Fall-back order: heaps 1.. in turn, skipping the current heap and any whose
// admission limit is closed or below the request; the current heap last.
template <typename Op>
void* fallBack(u64 request, Op op) {
    HeapTable* t = table();
    HeapId cur = t->current;
    for (HeapId i = 1; i < t->count && i < kHeapSlots; ++i) {
        if (i == cur) continue;
        HeapHeader* h = heapAt(i);
        if (!h || h->limit == 0 || h->limit < request) continue;
        HeapLock lock;
        if (void* p = op(h)) return p;
    }
    HeapLock lock;
    return op(heapAt(cur));
}

// The heap whose live block starts at `a`; heaps overlap only while a layout
// is being changed, so the first that knows the block wins.
HeapHeader* ownerOf(u32 a, bool* inSomeHeap, u32* head = nullptr) {
    HeapTable* t = table();
    for (u32 m = t->occupied; m; m &= m - 1) {
        HeapHeader* h = mem::ptr<HeapHeader>(t->slots[__builtin_ctz(m)]);
        if (h->start <= a && a <= h->end) {
            if (inSomeHeap) *inSomeHeap = true;
            if (u32 w = liveChunk(h, a - 8)) {
                if (head) *head = w;
                return h;
            }
        }
    }
    return nullptr;
}

}  // namespace

void memInit() {
    HeapTable* t = table();
    if (t->lock <= 0) {
        SceUID id = sceKernelCreateSema("jx sema", 0, 1, 1, nullptr);
        t->lock = id > 0 ? id : 0;
    }
    t->count = kHeapSlots;
}

void memShutdown() {
    HeapTable* t = table();
    if (t->lock > 0) sceKernelDeleteSema(t->lock);
    t->lock = 0;
}

void memCreateHeap(HeapId heap, u32 base, u32 end) {
    if (heap < 0 || heap >= kHeapSlots) return;
    if (end <= base || end - base < sizeof(HeapHeader) || !mem::contains(base, end - base)) {
        logf("memCreateHeap: heap %d over %08x-%08x refused", heap, base, end);
        return;
    }
    HeapTable* t = table();
    auto* h = mem::ptr<HeapHeader>(base);
    std::memset(h, 0, sizeof(HeapHeader));
    h->start = base + sizeof(HeapHeader);
    h->end = end;
    h->limit = fullLimit(h);
    h->state.generation = ++t->generation;
    t->slots[heap] = base;
    t->occupied |= 1u << heap;
}

void memDestroyHeap(HeapId heap) {
    HeapHeader* h = heapAt(heap);
    if (!h) return;
    h->start = h->end = h->taken = 0;
    HeapTable* t = table();
    t->slots[heap] = 0;
    t->occupied &= ~(1u << heap);
}

s32 memHeapExists(HeapId heap) { return heapAt(heap) ? 1 : 0; }

HeapId memHeapOfPointer(const void* p) {
    auto a = reinterpret_cast<std::uintptr_t>(p);
    if (a > 0xFFFFFFFFu) return -1;
    HeapTable* t = table();
    for (u32 m = t->occupied; m; m &= m - 1) {
        HeapId i = __builtin_ctz(m);
        const HeapHeader* h = mem::ptr<HeapHeader>(t->slots[i]);
        if (h->start <= a && a <= h->end) return i;
    }
    return -1;
}

HeapId memGetCurrentHeap() { return table()->current; }

void memSetCurrentHeap(HeapId heap) {
    HeapHeader* h = heapAt(heap);
    if (!h) return;
    table()->current = heap;
    h->limit = fullLimit(h);
}

u32 memGetLimit(HeapId heap) {
    HeapHeader* h = heapAt(heap);
    return h ? h->limit : 0;
}

void memSetLimit(HeapId heap, u32 bytes) {
    if (HeapHeader* h = heapAt(heap)) h->limit = bytes < fullLimit(h) ? bytes : fullLimit(h);
}

void memResetLimit(HeapId heap) {
    if (HeapHeader* h = heapAt(heap)) h->limit = fullLimit(h);
}

s32 memGetLiveCount(HeapId heap) {
    HeapHeader* h = heapAt(heap);
    return h ? h->live : 0;
}

[[gnu::flatten]] void* memAlloc(HeapId heap, u32 size) {
    HeapLock lock;
    return allocOn(resolve(heap), size);
}

[[gnu::flatten]] void* memCalloc(HeapId heap, u32 count, u32 size) {
    HeapLock lock;
    return callocOn(resolve(heap), u64(count) * size);
}

void* memAllocAligned(HeapId heap, u32 alignment, u32 size) {
    HeapLock lock;
    return alignedOn(resolve(heap), alignment, size);
}

[[gnu::flatten]] void* memAllocAny(u32 size) {
    return fallBack(size, [size](HeapHeader* h) { return allocOn(h, size); });
}

[[gnu::flatten]] void* memCallocAny(u32 count, u32 size) {
    u64 bytes = u64(count) * size;
    if (bytes > 0xFFFFFFFFu) {
        ledOr(1 | 2);
        return nullptr;
    }
    return fallBack(bytes, [bytes](HeapHeader* h) { return callocOn(h, bytes); });
}

void* memAllocAlignedAny(u32 alignment, u32 size) {
    return fallBack(size, [alignment, size](HeapHeader* h) { return alignedOn(h, alignment, size); });
}

[[gnu::flatten]] s32 memFree(void* p) {
    if (!p) return 0;
    auto a = reinterpret_cast<std::uintptr_t>(p);
    bool inHeap = false;
    HeapHeader* h = nullptr;
    u32 head = 0;
    {
        HeapLock lock;
        if (a <= 0xFFFFFFFFu) h = ownerOf(static_cast<u32>(a), &inHeap, &head);
        if (h) {
            u32 c = static_cast<u32>(a) - 8;
            head &= ~kTagMask;
            HEAD(c) = head;
            coreFree(h, c, head);
            --h->live;
            return 0;
        }
    }
    if (inHeap) logf("memFree: %08x is not a live block (freed twice, or not from this heap)", static_cast<u32>(a));
    else logf("memFree: %#lx lies in no heap", static_cast<unsigned long>(a));
    return -1;
}

void* memNew(u32 size) { return memAlloc(1, size); }
void* memNewArray(u32 size) { return memAlloc(1, size); }
void memDelete(void* p) {
    if (p) memFree(p);
}
void memDeleteArray(void* p) {
    if (p) memFree(p);
}

HeapHeader* memHeapHeader(HeapId heap) { return heapAt(heap); }

u32 memUsableSize(const void* p) {
    auto a = reinterpret_cast<std::uintptr_t>(p);
    if (!p || a > 0xFFFFFFFFu) return 0;
    HeapLock lock;
    return ownerOf(static_cast<u32>(a), nullptr) ? csize(static_cast<u32>(a) - 8) - 4 : 0;
}

HeapFreeSummary memHeapFreeSummary(HeapId heap) {
    HeapFreeSummary s{};
    HeapHeader* h = heapAt(heap);
    if (!h) return s;
    HeapLock lock;
    const HeapState& av = h->state;
    if (!h->taken) {
        s.bytes = s.largest = h->end > firstChunk(h) ? (h->end - firstChunk(h)) & ~15u : 0;
        s.blocks = s.bytes ? 1 : 0;
        return s;
    }
    u64 sum = 0;
    auto count = [&](u32 size) {
        sum += size;
        s.largest = std::max(s.largest, size);
        ++s.blocks;
    };
    count(csize(av.top));
    for (u32 i = 0; i < kHeapFastBins; ++i)
        for (u32 p = av.fastBins[i]; p; p = FD(p)) count(csize(p));
    for (u32 i = 1; i < kHeapBins; ++i) {
        u32 b = binAt(av, i);
        for (u32 p = FD(b); p != b; p = FD(p)) count(csize(p));
    }
    s.bytes = static_cast<u32>(sum);
    return s;
}

u32 memHeapFreeBytes(HeapId heap) { return memHeapFreeSummary(heap).bytes; }

bool memHeapCheck(HeapId heap) {
    HeapHeader* h = heapAt(heap);
    if (!h) return false;
    HeapLock lock;
    const HeapState& av = h->state;
    if (!h->taken) return h->live == 0;
    u32 top = av.top;
    if (top < firstChunk(h) || top + csize(top) > h->end || !(HEAD(top) & kPrevInUse)) return false;
    // Walk every chunk up to the top.
    u32 freeChunks = 0, tagged = 0, untaggedInUse = 0;
    bool prevFree = false;
    u32 prevSize = 0;
    for (u32 c = firstChunk(h); c != top;) {
        u32 size = csize(c);
        if (size < kHeapMinChunk || size > top - c) return false;
        bool prevInUse = HEAD(c) & kPrevInUse;
        if (prevInUse == prevFree) return false;
        if (prevFree && PREV(c) != prevSize) return false;
        bool inUse = inUseAt(c, size);
        if (!inUse) {
            if (prevFree) return false;  // two free neighbours were not merged
            ++freeChunks;
        } else if ((HEAD(c) >> kTagShift) == tagFor(c, av.generation)) {
            ++tagged;
        } else if (HEAD(c) >> kTagShift) {
            return false;
        } else {
            ++untaggedInUse;  // in a fast bin
        }
        prevFree = !inUse;
        prevSize = size;
        c += size;
    }
    if (prevFree) return false;  // a free chunk next to the top is merged into it
    if (tagged != static_cast<u32>(h->live)) return false;
    // Every free chunk sits in exactly one list.
    u32 listed = 0, fast = 0;
    for (u32 i = 0; i < kHeapFastBins; ++i)
        for (u32 p = av.fastBins[i]; p; p = FD(p)) {
            if (csize(p) != (i + 2) * 8 || ++fast > untaggedInUse) return false;
        }
    for (u32 i = 1; i < kHeapBins; ++i) {
        u32 b = binAt(av, i);
        for (u32 p = FD(b); p != b; p = FD(p)) {
            if (BK(FD(p)) != p || ++listed > freeChunks) return false;
            if (i != kUnsorted && binIndex(csize(p)) != i) return false;
        }
    }
    return listed == freeChunks && fast == untaggedInUse;
}
