/*
 * Turns a relocated message file into a table of references to expanded text blocks, and finds
 * texts through those tables. Two global lists hold the state: the loaded tables, and the blocks
 * with their use counts. Tables that name the same block id share one block, which goes away with
 * its last use. A lookup splits the id, walks the tables in load order for the block, then scans
 * that block's entries. Text pointers handed out point into the block, so they last no longer than
 * it does.
 */
#include "gfx2d/message_files.h"

#include "runtime/heap.h"
#include "runtime/packed_file.h"
#include "runtime/reloc_block.h"

#include <cstring>

namespace {

constexpr u32 kMsgBlockMax = 16u << 20;

MsgTable* gTableHead = nullptr;
MsgTable* gTableTail = nullptr;
MsgBlockRef* gRefHead = nullptr;
MsgBlockRef* gRefTail = nullptr;

template <class T>
void append(T*& head, T*& tail, T* node) {
    node->prev.set(tail);
    node->next.set(nullptr);
    if (tail) tail->next.set(node);
    else head = node;
    tail = node;
}

template <class T>
void unlink(T*& head, T*& tail, T* node) {
    T* p = node->prev.get();
    T* n = node->next.get();
    if (p) p->next.set(n);
    else head = n;
    if (n) n->prev.set(p);
    else tail = p;
}

// An expanded block must hold its entries, and every text must start inside it
// and end with a NUL inside it.
bool blockIsSound(const u8* b, u32 size) {
    // The size test comes first because the subtraction below is unsigned. The product is taken in
    // 64 bits: a count of 357913942 times 12 would wrap to 8 in 32 bits and pass.
    if (size < sizeof(MsgBlock)) return false;
    u32 count = rdU32(b);
    if (u64(count) * sizeof(MsgEntry) > size - sizeof(MsgBlock)) return false;
    for (u32 k = 0; k < count; ++k) {
        u32 off = rdU32(b + sizeof(MsgBlock) + k * sizeof(MsgEntry) + 8);
        if (off >= size || !std::memchr(b + off, 0, size - off)) return false;
    }
    return true;
}

void releaseRef(MsgBlockRef* r) {
    // The count drops by one per table reference; the block and its record are freed when it
    // reaches 0.
    if (!r || --r->useCount) return;
    unlink(gRefHead, gRefTail, r);
    memFree(r->block.get());
    memFree(r);
}

void freeTable(MsgTable* t) {
    // Does not touch the table list, so it also serves for a half-built table that was never
    // appended. blockCount must cover just the references already filled in.
    Ptr32<MsgBlockRef>* refs = t->blocks.get();
    for (s32 i = 0; refs && i < t->blockCount; ++i) releaseRef(refs[i].get());
    if (refs) memFree(refs);
    memFree(t);
}

}  // namespace

// Until the final success the file image stays the caller's; each return of 0 leaves it unfreed.
// The table joins the global list as the last step, so lookups cannot meet a partly built one.
int msgBuildTable(u32 fileId, void* file, u32 size, s32 keepHeap) {
    if (!file || !fileRelocateBlock(file, size)) return 0;
    auto base = static_cast<u8*>(file);
    const auto* rb = static_cast<const RelocBlock*>(file);
    s32 count = rb->count > 0 ? rb->count : 0;
    auto* table = static_cast<MsgTable*>(memCalloc(keepHeap, 1, sizeof(MsgTable)));
    if (!table) return 0;
    table->key = fileId;
    table->blockCount = 0;
    Ptr32<MsgBlockRef>* refs = nullptr;
    if (count) {
        refs = static_cast<Ptr32<MsgBlockRef>*>(memCalloc(keepHeap, u32(count), 4));
        if (!refs) { memFree(table); return 0; }
    }
    table->blocks.set(refs);
    const u8* offsets = reinterpret_cast<const u8*>(uintptr_t(rb->tableOffset));
    const u32 start = u32(uintptr_t(base));
    for (s32 i = 0; i < count; ++i) {
        u32 at = rdU32(offsets + 4 * i);
        const auto* ph = reinterpret_cast<const PackedHeader*>(uintptr_t(at));
        MsgBlock* block = nullptr;
        u32 bsize = 0;
        // at >= start must be tested before the subtraction, which would wrap for a lower address.
        // packCheck is given the bytes left from this header to the end of the image.
        if (at >= start && at - start < size && (at - start) % 4 == 0 && packCheck(ph, size - (at - start))) {
            bsize = packOutputSize(ph);
            // The expanded size comes from the file: no block is larger than a heap can give.
            if (bsize >= sizeof(MsgBlock) && bsize <= kMsgBlockMax && bsize <= memHeapFreeBytes(keepHeap))
                block = static_cast<MsgBlock*>(packExpandOnHeap(ph, keepHeap));
        }
        if (!block || !blockIsSound(reinterpret_cast<u8*>(block), bsize)) {
            // A damaged block spoils the file: nothing of it is kept.
            if (block) memFree(block);
            table->blockCount = i;
            freeTable(table);
            return 0;
        }
        auto* entries = reinterpret_cast<MsgEntry*>(block + 1);
        // Offsets become addresses here, after blockIsSound, which needs them as offsets. Offset
        // 0x40 in a block at 0x08900000 becomes 0x08900040.
        for (u32 k = 0; k < block->count; ++k) entries[k].text += u32(uintptr_t(block));
        MsgBlockRef* ref = gRefHead;
        while (ref && ref->block->blockId != block->blockId) ref = ref->next.get();
        // The block loaded first wins: a later copy with the same id is freed and its texts are
        // not used. An id repeated within one file counts twice and is released twice.
        if (ref) {
            ++ref->useCount;
            memFree(block);
        } else {
            ref = static_cast<MsgBlockRef*>(memCalloc(keepHeap, 1, sizeof(MsgBlockRef)));
            if (!ref) {
                memFree(block);
                table->blockCount = i;
                freeTable(table);
                return 0;
            }
            ref->useCount = 1;
            ref->block.set(block);
            append(gRefHead, gRefTail, ref);
        }
        refs[i].set(ref);
    }
    table->blockCount = count;
    memFree(file);
    append(gTableHead, gTableTail, table);
    return 1;
}

void msgUnload(u32 fileId) {
    MsgTable* t = msgFindTable(fileId);
    if (!t) return;
    unlink(gTableHead, gTableTail, t);
    freeTable(t);
}

void msgUnload2(u32 fileId) { msgUnload(fileId); }

// msgUnload looks up the first table with the key, which is the head itself, so each pass removes
// one table and the loop ends.
void msgUnloadAll() {
    while (gTableHead) msgUnload(gTableHead->key);
}

MsgTable* msgFindTable(u32 fileId) {
    for (MsgTable* t = gTableHead; t; t = t->next.get())
        if (t->key == fileId) return t;
    return nullptr;
}

namespace {
const MsgBlock* blockOf(const MsgTable* t, u16 blockId) {
    const Ptr32<MsgBlockRef>* refs = t->blocks.get();
    for (s32 i = 0; i < t->blockCount; ++i)
        if (refs[i] && refs[i]->block->blockId == blockId) return refs[i]->block.get();
    return nullptr;
}
}  // namespace

MsgTable* msgFindTableOf(MsgId id) {
    for (MsgTable* t = gTableHead; t; t = t->next.get())
        if (blockOf(t, u16(id >> 16))) return t;
    return nullptr;
}

const MsgEntry* msgFindEntry(const MsgTable* table, MsgId id) {
    if (!table) return nullptr;
    const MsgBlock* b = blockOf(table, u16(id >> 16));
    if (!b) return nullptr;
    auto* e = reinterpret_cast<const MsgEntry*>(b + 1);
    // entryId is stored signed, so both sides are compared as u16. Id 0x00128001 means block 0x12,
    // entry 0x8001, which is stored as -32767.
    for (u32 k = 0; k < b->count; ++k)
        if (u16(e[k].entryId) == u16(id)) return &e[k];
    return nullptr;
}

const char* msgGetTextIn(const MsgTable* table, MsgId id) {
    const MsgEntry* e = msgFindEntry(table, id);
    return e ? reinterpret_cast<const char*>(uintptr_t(e->text)) : nullptr;
}

const char* msgGetText(MsgId id) { return msgGetTextIn(msgFindTableOf(id), id); }

int msgIsLoaded(u32 fileId) { return msgFindTable(fileId) ? 1 : 0; }

u32 msgBlockUseCount(u16 blockId) {
    for (MsgBlockRef* r = gRefHead; r; r = r->next.get())
        if (r->block->blockId == blockId) return r->useCount;
    return 0;
}

