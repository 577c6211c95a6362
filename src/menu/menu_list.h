// Intrusive doubly-linked lists whose nodes live in the records they link, and
// the pool of fixed-size blocks the list headers come from.
#pragma once

#include "console/types.h"

struct MnList;

struct MnListNode {
    MnListNode* prev;
    MnListNode* next;
    void* data;         // the record that holds the node
    MnList* owner;      // null while the node is in no list
};

struct MnList {
    s32 count;
    MnListNode* head;
    MnListNode* tail;
};

inline constexpr int kMnListPoolBlockHeaders = 62;

struct MnListPoolBlock {
    MnList headers[kMnListPoolBlockHeaders];
    u8 bitmap[8];       // header n is bit n % 8 of byte n / 8; 1 in use
    u8 freeCount;
    MnListNode node;    // links the block into the pool; data is the block
};

struct MnListPool {
    s32 totalHeaders;
    s32 freeHeaders;
    MnList blocks;
};

MnList* mnListCreate();
void mnListFree(MnList* list);
void mnListAppend(MnList* list, MnListNode* node);
void mnListPrepend(MnList* list, MnListNode* node);
MnList* mnListInsertBefore(MnListNode* node, MnListNode* newNode);
MnList* mnListInsertAfter(MnListNode* node, MnListNode* newNode);
void mnListRemove(MnListNode* node);
using MnListFn = int (*)(MnListNode* node);
int mnListForEach(MnList* list, MnListFn fn);
// The same walk with a context for the host's own callers.
int mnListForEachCtx(MnList* list, int (*fn)(MnListNode* node, void* ctx), void* ctx);

MnListNode* mnListHead(const MnList* list);
s32 mnListCount(const MnList* list);
void* mnListNodeData(const MnListNode* node);
MnList* mnListNodeOwner(const MnListNode* node);
MnListNode* mnListNodeNext(const MnListNode* node);
void mnListNodeInit(MnListNode* node, void* data);
void mnListNodeLink(MnListNode* node, MnListNode* prev, MnListNode* next, MnList* list);

MnList* mnListPoolGet();
void mnListPoolRelease(MnList* header);
MnList* mnListPoolBlockGet(MnListPoolBlock* block);
MnListPoolBlock* mnListPoolGrow(MnListPool* pool);

// Inspection and a clean start (tests, diagnostics).
const MnListPool& mnListPoolState();
s32 mnListPoolReleaseCount();
void mnListPoolReset();
