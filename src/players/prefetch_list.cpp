/*
 * Keeps a linked list of early file loads in console memory, one node per file id. A request
 * appends a node and starts a load, whose completion finds the node through the console address
 * sent as caller data and stores the file's address there. Readers take 0 as not arrived.
 * Cancelling marks the nodes, so that a late arrival frees its own data.
 */
#include "players/prefetch_list.h"

#include "console/memory.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

constexpr HeapId kHeap = 1;
constexpr u32 kRoomNeeded = 0x80000;

// Nodes live on heap 1 in console memory; the loader's completion writes only `data`.
struct PrefetchNode {
    u32 next;
    u32 fileId;
    u32 data;
    u8 cancelled;
    u8 pad[3];
};
static_assert(sizeof(PrefetchNode) == 16);

u32* head() {
    static u32* h = mem::staticRecord<u32>();
    return h;
}

PrefetchNode* node(u32 at) { return mem::ptr<PrefetchNode>(at); }

void arrived(const FileLoadResult* r) {
    u32 at;
    std::memcpy(&at, r->callerData, 4);
    PrefetchNode* n = node(at);
    if (!at || __atomic_load_n(&n->cancelled, __ATOMIC_ACQUIRE)) {
        if (r->data) memFree(mem::ptr(r->data));
        return;
    }
    // Pairs with the acquire load in chrPrefetchedData: a reader that sees the address also sees
    // what was written before it.
    __atomic_store_n(&n->data, r->data, __ATOMIC_RELEASE);
}

}  // namespace

void chrPrefetchFile(u32 fileId) {
    u32* h = head();
    if (!h) return;
    // A trial allocation, freed at once: the prefetch goes ahead only while heap 1 can still give
    // 512 KB in one piece.
    void* room = memAllocAligned(kHeap, 16, kRoomNeeded);
    if (!room) return;
    memFree(room);
    u32* link = h;
    for (; *link; link = &node(*link)->next)
        if (node(*link)->fileId == fileId) return;
    auto* n = static_cast<PrefetchNode*>(memAlloc(kHeap, sizeof(PrefetchNode)));
    if (!n) return;
    *n = PrefetchNode{0, fileId, 0, 0, {}};
    *link = mem::addrOf(n);
    const u32 self = *link;
    FileLoadOptions o{};
    o.flags = FILE_LOAD_UNCHANGED;
    o.readHeap = kHeap;
    o.targetHeap = kHeap;
    fileLoadEx(fileId, arrived, &self, 4, &o);
}

u32 chrPrefetchedData(u32 fileId) {
    u32* h = head();
    for (u32 at = h ? *h : 0; at; at = node(at)->next)
        if (node(at)->fileId == fileId) return __atomic_load_n(&node(at)->data, __ATOMIC_ACQUIRE);
    return 0;
}

void chrPrefetchCancelAll() {
    u32* h = head();
    for (u32 at = h ? *h : 0; at; at = node(at)->next) {
        PrefetchNode* n = node(at);
        // Marked before the data test, so a completion that reads the mark from here on frees its
        // file.
        __atomic_store_n(&n->cancelled, u8(1), __ATOMIC_RELEASE);
        if (!__atomic_load_n(&n->data, __ATOMIC_ACQUIRE)) fileCancel(n->fileId);
    }
}

void chrPrefetchFreeAll() {
    u32* h = head();
    if (!h) return;
    for (u32 at = *h; at;) {
        PrefetchNode* n = node(at);
        at = n->next;
        if (n->data) memFree(mem::ptr(n->data));
        memFree(n);
    }
    *h = 0;
}
