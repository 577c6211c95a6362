/*
 * Links caller-owned nodes into doubly linked lists and hands out the list headers from a pool.
 * Each linked node points back to its list through owner, which is how removal and insertion find
 * the head, tail and count to update without being given the list. Headers come from blocks of 62
 * tracked by a bitmap, and the pool chains its own blocks with the same list code. Nodes are never
 * allocated or freed on their own here.
 */
#include "menu/menu_list.h"

#include "runtime/heap.h"

#include <cstring>

namespace {
MnListPool gPool{};
s32 gReleases = 0;

void countAdd(MnList* l, s32 d) {
    if (l) l->count += d;
}
}  // namespace

MnListNode* mnListHead(const MnList* list) { return list ? list->head : nullptr; }
s32 mnListCount(const MnList* list) { return list ? list->count : 0; }
void* mnListNodeData(const MnListNode* node) { return node ? node->data : nullptr; }
MnList* mnListNodeOwner(const MnListNode* node) { return node ? node->owner : nullptr; }
MnListNode* mnListNodeNext(const MnListNode* node) { return node && node->owner ? node->next : nullptr; }

void mnListNodeInit(MnListNode* node, void* data) {
    if (!node) return;
    node->prev = node->next = nullptr;
    node->owner = nullptr;
    node->data = data;
}

// Writes only this node's fields; the neighbours' pointers, the head or tail and the count are
// left to the caller.
void mnListNodeLink(MnListNode* node, MnListNode* prev, MnListNode* next, MnList* list) {
    if (!node) return;
    node->prev = prev;
    node->next = next;
    node->owner = list;
}

void mnListRemove(MnListNode* node) {
    // A node in no list is left alone, which lets the insert functions and makeOnly call this
    // without checking first.
    if (!node || !node->owner) return;
    MnList* l = node->owner;
    if (node->prev) node->prev->next = node->next;
    else l->head = node->next;
    if (node->next) node->next->prev = node->prev;
    else l->tail = node->prev;
    countAdd(l, -1);
    mnListNodeLink(node, nullptr, nullptr, nullptr);
}

MnList* mnListInsertBefore(MnListNode* node, MnListNode* newNode) {
    if (!newNode) return nullptr;
    // The new node leaves its old list before the target is checked, so an insert that returns
    // null leaves it in no list. It also means a node can be moved within a list or between lists
    // with one call.
    mnListRemove(newNode);
    if (!node || !node->owner) return nullptr;
    MnList* l = node->owner;
    mnListNodeLink(newNode, node->prev, node, l);
    if (node->prev) node->prev->next = newNode;
    else l->head = newNode;
    node->prev = newNode;
    countAdd(l, 1);
    return l;
}

MnList* mnListInsertAfter(MnListNode* node, MnListNode* newNode) {
    if (!newNode) return nullptr;
    mnListRemove(newNode);
    if (!node || !node->owner) return nullptr;
    MnList* l = node->owner;
    mnListNodeLink(newNode, node, node->next, l);
    if (node->next) node->next->prev = newNode;
    else l->tail = newNode;
    node->next = newNode;
    countAdd(l, 1);
    return l;
}

// Used only when the list is empty, where there is no neighbour to insert beside, so head, tail
// and count are set directly.
static void makeOnly(MnList* list, MnListNode* node) {
    mnListRemove(node);
    mnListNodeLink(node, nullptr, nullptr, list);
    list->head = list->tail = node;
    list->count = 1;
}

void mnListAppend(MnList* list, MnListNode* node) {
    if (!list) return;
    if (list->count > 0) mnListInsertAfter(list->tail, node);
    else if (node) makeOnly(list, node);
}

void mnListPrepend(MnList* list, MnListNode* node) {
    if (!list) return;
    if (list->count > 0) mnListInsertBefore(list->head, node);
    else if (node) makeOnly(list, node);
}

// Returns how many nodes were visited, including the one whose callback stopped the walk with a
// nonzero result. Since next is read early, fn must not free the following node.
int mnListForEachCtx(MnList* list, int (*fn)(MnListNode*, void*), void* ctx) {
    if (!list || !fn) return 0;
    int visited = 0;
    for (MnListNode* n = list->head; n;) {
        MnListNode* next = n->next;   // fn may unlink or free n
        ++visited;
        if (fn(n, ctx)) break;
        n = next;
    }
    return visited;
}

int mnListForEach(MnList* list, MnListFn fn) {
    if (!fn) return 0;
    // The plain callback travels as the context pointer, and the lambda, which captures nothing,
    // casts it back for each node.
    return mnListForEachCtx(list, [](MnListNode* n, void* f) { return reinterpret_cast<MnListFn>(f)(n); },
                            reinterpret_cast<void*>(fn));
}

MnList* mnListCreate() { return mnListPoolGet(); }
void mnListFree(MnList* list) {
    if (list) mnListPoolRelease(list);
}

MnListPoolBlock* mnListPoolGrow(MnListPool* pool) {
    if (!pool) return nullptr;
    // The bitmap is not set here, so the code counts on zeroed memory to mark each header as
    // unused.
    auto* b = static_cast<MnListPoolBlock*>(memCallocAny(1, sizeof(MnListPoolBlock)));
    if (!b) return nullptr;
    b->freeCount = kMnListPoolBlockHeaders;
    mnListNodeInit(&b->node, b);
    mnListPrepend(&pool->blocks, &b->node);   // searched first from now on
    pool->totalHeaders += kMnListPoolBlockHeaders;
    pool->freeHeaders += kMnListPoolBlockHeaders;
    return b;
}

MnList* mnListPoolBlockGet(MnListPoolBlock* block) {
    if (!block || block->freeCount == 0) return nullptr;
    // Takes the lowest clear bit. With byte 0 full and byte 1 holding 0x05, bit 1 is free and
    // header 1 * 8 + 1 = 9 is returned.
    for (int byte = 0; byte < 8; ++byte) {
        if (block->bitmap[byte] == 255) continue;
        for (int bit = 0; bit < 8; ++bit) {
            const int n = byte * 8 + bit;
            // Bits 62 and 63 of the last byte have no header behind them.
            if (n >= kMnListPoolBlockHeaders) return nullptr;
            if (block->bitmap[byte] & (1u << bit)) continue;
            block->bitmap[byte] = u8(block->bitmap[byte] | (1u << bit));
            --block->freeCount;
            std::memset(&block->headers[n], 0, sizeof(MnList));
            return &block->headers[n];
        }
        return nullptr;
    }
    return nullptr;
}

MnList* mnListPoolGet() {
    // If growing fails, the walk below finds no free header and the result is null.
    if (gPool.freeHeaders <= 0) mnListPoolGrow(&gPool);
    for (MnListNode* n = gPool.blocks.head; n; n = n->next) {
        if (MnList* h = mnListPoolBlockGet(static_cast<MnListPoolBlock*>(n->data))) {
            --gPool.freeHeaders;
            return h;
        }
    }
    return nullptr;
}

void mnListPoolRelease(MnList* header) {
    for (MnListNode* n = gPool.blocks.head; n; n = n->next) {
        auto* b = static_cast<MnListPoolBlock*>(n->data);
        // The address range tells which block a header belongs to; a header from no block changes
        // no bitmap.
        if (header < &b->headers[0] || header >= &b->headers[kMnListPoolBlockHeaders]) continue;
        const int i = int(header - &b->headers[0]);
        // Header 13, for example, is bit 5 of byte 1, so the mask is 0x20.
        const u8 mask = u8(1u << (i % 8));
        if (b->bitmap[i / 8] & mask) {   // a second release of the same header changes nothing
            b->bitmap[i / 8] = u8(b->bitmap[i / 8] & ~mask);
            ++b->freeCount;
            ++gPool.freeHeaders;
        }
        break;
    }
    // Each call counts, even one that released nothing. On each 32nd call the blocks with all 62
    // headers free are given back.
    if (++gReleases % 32 != 0) return;
    for (MnListNode* n = gPool.blocks.head; n;) {
        // The node lies inside the block that may be freed, so next has to be read first.
        MnListNode* next = n->next;
        auto* b = static_cast<MnListPoolBlock*>(n->data);
        if (b->freeCount > kMnListPoolBlockHeaders - 1) {
            mnListRemove(n);
            memFree(b);
            gPool.totalHeaders -= kMnListPoolBlockHeaders;
            gPool.freeHeaders -= kMnListPoolBlockHeaders;
        }
        n = next;
    }
}

const MnListPool& mnListPoolState() { return gPool; }
s32 mnListPoolReleaseCount() { return gReleases; }
void mnListPoolReset() {
    gPool = MnListPool{};
    gReleases = 0;
}
