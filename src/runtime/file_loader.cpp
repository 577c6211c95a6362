// The request pool, its four lists, submission, cancellation, the two loader
// threads and the frame service.
//
// The lists carry no lock. The kernel gives one processor with strict
// priorities: both loader threads outrank the main thread and run only when
// their semaphore is signalled, and a signal hands over at once, so list
// changes of different threads never interleave.
#include "runtime/file_internal.h"

#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/display_core.h"
#include "runtime/debug_led.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <cstring>

namespace {

struct FileListHead {
    FileRequest* head;
    FileRequest* tail;
};

FileRequest gPool[kFileRequestCount];
// Indexed by the FILE_LIST_ values. A request is in exactly one list at a time, and its list field
// says which.
FileListHead gLists[4];
FilePreloadEntry gPreload[kFilePreloadCount];
u32 gPreloadEnabled;

SceUID gSema[3] = {-1, -1, -1};  // [1] wakes the reader, [2] the expander; [0] is never waited on
SceUID gReader = -1;
SceUID gExpander = -1;
bool gRunning;
u8 gDevice;

constexpr u32 kLedExpanding = 0x20;

// Relies on r->list naming the list that r is really in, since the head and tail to repair are
// found through it. The field itself is left for moveTo to update.
void unlink(FileRequest* r) {
    FileListHead& l = gLists[r->list];
    if (r->prev) r->prev->next = r->next; else l.head = r->next;
    if (r->next) r->next->prev = r->prev; else l.tail = r->prev;
    r->prev = r->next = nullptr;
}

// r must already be unlinked and at must be a member of l. The tail never changes, because r
// always lands ahead of an existing entry.
void insertBefore(FileListHead& l, FileRequest* at, FileRequest* r) {
    r->next = at;
    r->prev = at->prev;
    if (at->prev) at->prev->next = r; else l.head = r;
    at->prev = r;
}

// Does not set r->list; the caller must keep it in step with l.
void append(FileListHead& l, FileRequest* r) {
    r->prev = l.tail;
    r->next = nullptr;
    if (l.tail) l.tail->next = r; else l.head = r;
    l.tail = r;
}

// Urgent requests queue behind the urgent ones already there, ahead of the rest.
void moveTo(FileRequest* r, u8 list, u32 urgent = 0) {
    // Must come before the list field changes, because unlink uses the old value.
    unlink(r);
    r->list = list;
    r->urgent = urgent;
    FileListHead& l = gLists[list];
    if (!l.head || !urgent) {
        append(l, r);
    } else if (!l.head->urgent) {
        insertBefore(l, l.head, r);
    } else if (l.tail->urgent) {
        append(l, r);
    } else {
        // The tail is known not to be urgent here, so the walk stops before running off the end.
        // With U1 U2 N1 queued, an urgent U3 goes in before N1, giving U1 U2 U3 N1.
        FileRequest* at = l.head;
        while (at->urgent) at = at->next;
        insertBefore(l, at, r);
    }
}

void resetPool() {
    // Zeroing also sets every list field to FILE_LIST_FREE, which matches the list the requests
    // are appended to next.
    std::memset(gPool, 0, sizeof gPool);
    for (auto& l : gLists) l = {};
    for (auto& r : gPool) append(gLists[FILE_LIST_FREE], &r);
}

void signalIfWaiting(SceUID sema) {
    if (sema < 0) return;
    SceKernelSemaInfo info{};
    info.size = sizeof info;
    // Signals only when a thread is actually waiting. A signal left in the semaphore would let the
    // next wait return at once, and a yield would no longer last until the next wake.
    if (sceKernelReferSemaStatus(sema, &info) >= 0 && info.numWaitThreads > 0) sceKernelSignalSema(sema, 1);
}

void wakeExpanderIfPending() {
    if (gLists[FILE_LIST_EXPANDING].head) signalIfWaiting(gSema[2]);
}

// Compares start addresses only. Address 0 stands for no buffer and matches nothing.
bool overlaps(u32 buf, const FileRequest* e) { return buf && (buf == e->readBuffer || buf == e->targetBuffer); }

// A request must not write into a caller's buffer that an earlier request
// still waits to deliver from or into.
bool bufferBusy(const FileRequest* r) {
    // Only buffers supplied by the caller are compared; the others have not been allocated yet
    // when the reader asks.
    u32 mine[2] = {r->flags & FILE_OWN_READ_BUFFER ? r->readBuffer : 0,
                   r->flags & FILE_OWN_TARGET_BUFFER ? r->targetBuffer : 0};
    if (r->preloaded) mine[0] = 0;  // a preloaded block is only read
    for (const FileRequest* e = gLists[FILE_LIST_EXPANDING].head; e; e = e->next)
        if (overlaps(mine[0], e) || overlaps(mine[1], e)) return true;
    return false;
}

// Gives the whole span of the heap, not its free bytes. A request above this could not be met even
// with the heap empty, so it fails instead of waiting forever. With no heap found the result is 0.
u32 heapRoom(s32 heap) {
    HeapHeader* h = memHeapHeader(heap);
    if (!h) h = memHeapHeader(memGetCurrentHeap());
    return h && h->end > h->start ? h->end - h->start : 0;
}

// A buffer that cannot be had is asked for again each frame, and every later
// load waits behind it; the wait is logged once, at its start and at its end.
// The largest free block tells a full heap from one whose free bytes lie in
// pieces too small for the buffer.
void logStarved(const FileRequest* r, int which, u32 n) {
    const s32 heap = which ? r->targetHeap : r->readHeap;
    const HeapFreeSummary free = memHeapFreeSummary(heap);
    char what[160];
    fileDescribe(r->fileId, what, sizeof what);
    logf("file: 0x%08x (%s) waits for a %s buffer of %u bytes on heap %d (%u free); later loads wait behind it",
         r->fileId, what, which ? "target" : "read", n, heap, free.bytes);
    logf("file: heap %d's largest free block has %u bytes (%u free blocks)", heap, free.largest, free.blocks);
}

void logFed(const FileRequest* r, u32 n, u32 tries) {
    logf("file: 0x%08x has its %u bytes after %u frames", r->fileId, n, tries);
}

// ---- expand functions (expander thread)

void expandNone(FileRequest* r) {
    // The read buffer itself is delivered, so it must not be freed here; the completion callback
    // receives its address.
    r->targetBuffer = r->readBuffer;
    r->targetSize = r->readSize;
}

// Releases both buffers, except those belonging to the caller, and marks the request so that the
// expander delivers data 0 and size 0.
void failRequest(FileRequest* r, const char* why) {
    logf("file: load of 0x%08x failed: %s", r->fileId, why);
    fileBufFree(r, 0);
    fileBufFree(r, 1);
    r->failed = 1;
}

void expandPacked(FileRequest* r) {
    dbgSetLed(dbgGetLed() | kLedExpanding);
    auto* h = mem::ptr<const PackedHeader>(r->readBuffer);
    // A preloaded block comes without a length: it may reach the end of memory.
    u32 available = r->preloaded ? mem::kMainEnd - r->readBuffer : r->readSize;
    // The block is checked to lie in memory before packCheck looks at the header, and the output
    // size is taken only from a header that passed.
    if (!h || !mem::contains(r->readBuffer, available) || !packCheck(h, available)) {
        failRequest(r, "packed header does not fit the file");
    } else {
        u32 out = packOutputSize(h);
        bool own = r->flags & FILE_OWN_TARGET_BUFFER;
        // A buffer supplied by the caller takes nothing from the heap, so the limit applies only
        // to one that must be allocated.
        if (!own && out > heapRoom(r->targetHeap)) {
            failRequest(r, "expanded size can never fit its heap");
        } else {
            void* dst = fileBufAlloc(r, 1, out);
            if (!dst) {
                logStarved(r, 1, out);
                u32 tries = 0;
                for (; !dst; tries++) {
                    // Tries again at each wake of the expander. The request stays at the head of
                    // the expanding list meanwhile, so later ones are delivered after it, and a
                    // cancel cannot end this wait, since cancelling looks only at the waiting and
                    // reading lists.
                    sceKernelWaitSema(gSema[2], 1, nullptr);
                    dst = fileBufAlloc(r, 1, out);
                }
                logFed(r, out, tries);
            }
            // After success the packed input is no longer needed and is released; a caller's
            // buffer or a preloaded block is kept by its ownership flag.
            if (packExpandInto(h, available, dst, out) < 0) failRequest(r, "packed data damaged");
            else fileBufFree(r, 0);
        }
    }
    dbgSetLed(dbgGetLed() & ~kLedExpanding);
}

// ---- threads

void waitReader() { sceKernelWaitSema(gSema[1], 1, nullptr); }

// Handles at most one request per wake. Cancelled requests return to the free list here without a
// callback; all others, failed ones included, go on to the expander so that their callback still
// runs.
int fileReaderMain(SceSize, void*) {
    for (;;) {
        FileRequest* r = gLists[FILE_LIST_WAITING].head;
        if (!r) {
            wakeExpanderIfPending();
            waitReader();
            continue;
        }
        // Waits until the whole expanding list is empty, not just the conflicting entry, and wakes
        // the expander each round so that it can empty. The head is then fetched afresh, as r may
        // have been cancelled or overtaken by an urgent request.
        if (bufferBusy(r)) {
            while (gLists[FILE_LIST_EXPANDING].head) {
                signalIfWaiting(gSema[2]);
                waitReader();
            }
            continue;  // the waiting list may have changed meanwhile
        }
        // From here on a cancel only marks the request, because the read function is using it and
        // its buffer.
        moveTo(r, FILE_LIST_READING);
        if (!r->preloaded) {
            if (!r->read) {
                r->failed = 1;
                logf("file: load of 0x%08x failed: no device", r->fileId);
            } else {
                do {
                    // AGAIN is cleared before each new attempt; otherwise an attempt that leaves
                    // control alone would repeat without end.
                    if (r->control == FILE_CTL_AGAIN) r->control = FILE_CTL_NONE;
                    r->read(r);
                } while (r->control == FILE_CTL_AGAIN);
            }
        }
        if (r->control == FILE_CTL_CANCEL) {
            fileBufFree(r, 0);
            moveTo(r, FILE_LIST_FREE);
        } else {
            moveTo(r, FILE_LIST_EXPANDING);
        }
        wakeExpanderIfPending();
        waitReader();
    }
}

int fileExpanderMain(SceSize, void*) {
    for (;;) {
        FileRequest* r = gLists[FILE_LIST_EXPANDING].head;
        if (!r) {
            sceKernelWaitSema(gSema[2], 1, nullptr);
            continue;
        }
        if (!r->failed && r->expand) r->expand(r);
        char what[160];
        fileDescribe(r->fileId, what, sizeof what);
        if (r->failed)
            logf("file: 0x%08x (%s) failed", r->fileId, what);
        else
            logf("file: 0x%08x (%s) loaded, %u bytes", r->fileId, what, r->targetSize);
        if (r->callback) {
            r->result.fileId = r->fileId;
            r->result.data = r->failed ? 0 : r->targetBuffer;
            r->result.size = r->failed ? 0 : r->targetSize;
            // The result lies inside the request, so the pointer is good only during the callback.
            // The data block is not freed afterwards: it is left to whoever received it.
            r->callback(&r->result);
        }
        // Released only after the callback returns. A load submitted from the callback therefore
        // cannot take this request, and fileIsDone still answers 0 for the file inside its own
        // callback.
        moveTo(r, FILE_LIST_FREE);
        sceKernelWaitSema(gSema[2], 1, nullptr);
    }
}

int submit(FileId id, FileLoadCallback callback, const void* data, u32 length, const FileLoadOptions* o) {
    // The limit is the full 76-byte result, but file id, data and size are written over its last
    // 12 bytes before the callback, so only the first 64 bytes of caller data arrive unchanged.
    if (data && length > sizeof(FileLoadResult)) {
        logf("file: load of 0x%08x refused: %u bytes of caller data", id, length);
        return 0;
    }
    // Only looked at here; the request leaves the free list in moveTo below, once its fields are
    // filled.
    FileRequest* r = gLists[FILE_LIST_FREE].head;
    if (!r) {
        logf("file: load of 0x%08x refused: all %d requests in use", id, kFileRequestCount);
        return 0;
    }
    FileLoadOptions opt = o ? *o : FileLoadOptions{};
    u32 flags = opt.flags;
    // Extracts bit 1, FILE_LOAD_URGENT, as 0 or 1.
    u32 urgent = flags >> 1 & 1;
    if (opt.readBuffer) flags |= FILE_OWN_READ_BUFFER;
    if (opt.targetBuffer) flags |= FILE_OWN_TARGET_BUFFER;

    r->fileId = id;
    r->read = fileDeviceEntry(gDevice).read;
    r->expand = flags & FILE_LOAD_UNCHANGED ? expandNone : expandPacked;
    r->callback = callback;
    // The current heap is fixed at submission, so changing it later does not redirect a queued
    // load.
    s32 cur = memGetCurrentHeap();
    if (flags & FILE_LOAD_UNCHANGED) {
        r->readBuffer = opt.targetBuffer;
        r->targetBuffer = 0;
        r->readHeap = opt.targetHeap ? opt.targetHeap : cur;
        r->targetHeap = 0;
        // The caller's target buffer takes the place of the read buffer, and the read options are
        // ignored. Both flags are cleared first, because a readBuffer option would otherwise mark
        // the read side as the caller's when it has to be allocated.
        flags &= ~(FILE_OWN_READ_BUFFER | FILE_OWN_TARGET_BUFFER);
        if (opt.targetBuffer) flags |= FILE_OWN_READ_BUFFER;
    } else {
        r->readBuffer = opt.readBuffer;
        r->targetBuffer = opt.targetBuffer;
        r->readHeap = opt.readHeap ? opt.readHeap : cur;
        r->targetHeap = opt.targetHeap ? opt.targetHeap : cur;
    }
    r->flags = flags;
    r->readSize = r->targetSize = 0;
    std::memset(&r->result, 0, sizeof r->result);
    if (data && length) std::memcpy(&r->result, data, length);
    r->control = FILE_CTL_NONE;
    r->preloaded = 0;
    r->failed = 0;
    // Only queues the request. Nothing is signalled, so the reader does not see it before the
    // preload fields below are set.
    moveTo(r, FILE_LIST_WAITING, urgent);

    if (gPreloadEnabled) {
        for (const auto& e : gPreload) {
            if (e.block && e.fileId == id) {
                r->preloaded = 1;
                r->readBuffer = e.block;
                // Marks the block as not the loader's own, so that it is not freed after
                // expansion. The first matching slot wins, and a slot with block 0 is empty.
                r->flags |= FILE_OWN_READ_BUFFER;
                break;
            }
        }
    }
    return 1;
}

bool cancelIn(u8 list, FileId id) {
    for (FileRequest* r = gLists[list].head; r; r = r->next) {
        if (r->fileId != id) continue;
        // A waiting request has no buffer of its own yet, so it can be freed directly. One being
        // read is only marked, and the reader releases it at its next check. Just the first match
        // is cancelled, so a file queued twice needs two calls.
        if (list == FILE_LIST_WAITING) moveTo(r, FILE_LIST_FREE);
        else r->control = FILE_CTL_CANCEL;
        return true;
    }
    return false;
}

}  // namespace

// ---- helpers for the device read functions

void fileYield() {
    // Runs on the reader thread. The reader outranks the expander, so the expander gets its turn
    // only when the reader blocks in the wait that follows.
    wakeExpanderIfPending();
    waitReader();
}

void* fileBufAlloc(FileRequest* r, int which, u32 n) {
    u32& buf = which ? r->targetBuffer : r->readBuffer;
    u32& size = which ? r->targetSize : r->readSize;
    // A buffer already present is used as it is and must have room for n bytes, since only its
    // address is known here.
    if (buf) {
        size = n;
        return mem::ptr<void>(buf);
    }
    // The block about to be allocated belongs to the loader, and with the flag clear fileBufFree
    // will release it. On failure the address stays 0, so the call can simply be repeated.
    r->flags &= ~(which ? FILE_OWN_TARGET_BUFFER : FILE_OWN_READ_BUFFER);
    void* p = memAllocAligned(which ? r->targetHeap : r->readHeap, which ? 16 : 64, n);
    if (p) {
        buf = mem::addrOf(p);
        size = n;
    }
    return p;
}

void fileBufFree(FileRequest* r, int which) {
    u32& buf = which ? r->targetBuffer : r->readBuffer;
    if (!buf || (r->flags & (which ? FILE_OWN_TARGET_BUFFER : FILE_OWN_READ_BUFFER))) return;
    memFree(mem::ptr<void>(buf));
    // Clearing the address makes a second call harmless, which the overlapping error paths rely
    // on.
    buf = 0;
}

void* fileObtainReadBuffer(FileRequest* r, u32 n) {
    // A size beyond the heap's whole span is refused at once; anything smaller may fit later and
    // is asked for again each frame.
    if (!(r->flags & FILE_OWN_READ_BUFFER) && n > heapRoom(r->readHeap)) {
        logf("file: load of 0x%08x failed: %u bytes can never fit its heap", r->fileId, n);
        r->failed = 1;
        return nullptr;
    }
    for (u32 tries = 0;; tries++) {
        if (void* p = fileBufAlloc(r, 0, n)) {
            if (tries) logFed(r, n, tries);
            return p;
        }
        if (!tries) logStarved(r, 0, n);
        fileYield();
        if (r->control == FILE_CTL_CANCEL) return nullptr;
    }
}

// ---- lifecycle

void fileStartThreads() {
    if (gRunning) return;
    // The semaphores start at 0 and hold at most 1, so wakes do not pile up.
    gSema[0] = sceKernelCreateSema("TQ_FILE_SEMA", 0, 0, 1, nullptr);
    gSema[1] = sceKernelCreateSema("TQ_FILE_READ_SEMA", 0, 0, 1, nullptr);
    gSema[2] = sceKernelCreateSema("TQ_FILE_EXPAND_SEMA", 0, 0, 1, nullptr);
    // The lower number is the higher priority: the reader at 21 outranks the expander at 22. The
    // thread named TQ_FILE_DECOMPRESS runs the reader, and TQ_FILE_LOAD the expander.
    gReader = sceKernelCreateThread("TQ_FILE_DECOMPRESS", fileReaderMain, 21, 4096, PSP_THREAD_ATTR_USER, nullptr);
    gExpander = sceKernelCreateThread("TQ_FILE_LOAD", fileExpanderMain, 22, 4096, PSP_THREAD_ATTR_USER, nullptr);
    gRunning = true;
    if (gReader >= 0) sceKernelStartThread(gReader, 0, nullptr);
    if (gExpander >= 0) sceKernelStartThread(gExpander, 0, nullptr);
}

void fileKillThreads() {
    if (gReader >= 0) sceKernelTerminateDeleteThread(gReader);
    if (gExpander >= 0) sceKernelTerminateDeleteThread(gExpander);
    gReader = gExpander = -1;
    gRunning = false;
}

void fileStopThreads() {
    // The threads go first, because they may be waiting on the semaphores deleted next.
    fileKillThreads();
    for (auto& s : gSema) {
        if (s >= 0) sceKernelDeleteSema(s);
        s = -1;
    }
}

void fileInit(int device) {
    gDevice = static_cast<u8>(device >= 0 && device < 8 ? device : 0);
    // The pool and the device's init come before the threads, which look at the lists as soon as
    // they start.
    resetPool();
    // The result is not used: without a file list the loader still starts, and loads by path then
    // fail one by one.
    if (auto init = fileDeviceEntry(gDevice).init) init();
    fileStartThreads();
    filePreloadClear();
}

// Requests still queued or in progress are dropped without a callback. A later fileInit builds
// everything again.
void fileShutdown() {
    gDevice = FILE_DEV_NONE;
    fileShutdownArchives();
    fileStopThreads();
    resetPool();
    filePreloadClear();
}

int fileDevice() { return gDevice; }

// ---- requests

int fileLoad(FileId id, FileLoadCallback callback, const void* data, u32 length) {
    return submit(id, callback, data, length, nullptr);
}

int fileLoadEx(FileId id, FileLoadCallback callback, const void* data, u32 length, const FileLoadOptions* options) {
    return submit(id, callback, data, length, options);
}

int fileLoadFlags(FileId id, FileLoadCallback callback, const void* data, u32 length, u32 flags) {
    FileLoadOptions o{};
    o.flags = flags;
    return submit(id, callback, data, length, &o);
}

int fileCancel(FileId id) {
    // Both lists are searched before the results are combined, so a file that is being read and
    // also queued again is cancelled in both.
    bool reading = cancelIn(FILE_LIST_READING, id);
    bool waiting = cancelIn(FILE_LIST_WAITING, id);
    return reading || waiting ? 1 : 0;
}

void fileCancelAll() {
    // Requests being read are only marked. Those already in the expanding list are untouched and
    // still reach their callbacks.
    for (FileRequest* r = gLists[FILE_LIST_READING].head; r; r = r->next) r->control = FILE_CTL_CANCEL;
    while (FileRequest* r = gLists[FILE_LIST_WAITING].head) moveTo(r, FILE_LIST_FREE);
}

// Answers 1 whenever no list holds the file, so also after a failure, a cancel or when it was
// never requested. A cancelled read counts as not done until the reader has released it.
int fileIsDone(FileId id) {
    for (u8 l = FILE_LIST_WAITING; l <= FILE_LIST_EXPANDING; l++)
        for (FileRequest* r = gLists[l].head; r; r = r->next)
            if (r->fileId == id) return 0;
    return 1;
}

int fileAllDone() {
    return !gLists[FILE_LIST_WAITING].head && !gLists[FILE_LIST_READING].head && !gLists[FILE_LIST_EXPANDING].head;
}

u32 fileGetSize(FileId id) {
    auto size = fileDeviceEntry(gDevice).size;
    return size ? size(id) : 0;
}

void fileFrameService() {
    if (gRunning && gfxGetVolatileState() == 2 && !gfxIsVolatileLent()) {
        // One wake per frame is enough, because the reader passes a wake on to the expander at
        // each yield. The expander is signalled directly only when the reader has nothing to do.
        if (gLists[FILE_LIST_WAITING].head || gLists[FILE_LIST_READING].head) signalIfWaiting(gSema[1]);
        else if (gLists[FILE_LIST_EXPANDING].head) signalIfWaiting(gSema[2]);
    }
    fileArchiveFrameStep();
}

// ---- preloaded blocks

void filePreloadSet(int slot, FileId id, u32 block) {
    if (slot < 0 || slot >= kFilePreloadCount) return;
    // Consulted only at submission, so requests already queued are not affected. Setting block 0
    // empties the slot.
    gPreload[slot] = {id, block};
}

void filePreloadEnable(int on) { gPreloadEnabled = on ? 1 : 0; }

void filePreloadClear() {
    // fileInit ends with this call, so blocks must be set and enabled after it.
    gPreloadEnabled = 0;
    for (auto& e : gPreload) e = {};
}
