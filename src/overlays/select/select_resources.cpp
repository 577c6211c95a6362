/*
 * Keeps a caller's array of menu files in step with what is loaded: an add turns the request kind
 * into a toolkit type, passes over what is listed or loaded already and starts the load, and the
 * loaded check is then asked until it answers 1. Drop and release give files back, while take
 * hands an entry over still loaded. Picture files go straight to the texture file calls, the other
 * types through the menu toolkit's lists. The array and its count belong to the caller; nothing is
 * remembered here between calls.
 */
#include "overlays/select/select_resources.h"

#include "gfx2d/font.h"
#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "runtime/heap.h"

namespace {

// A picture file stays packed; its pictures are made as the scene shows them.
constexpr u32 kKeptPictures = 100;

bool typeOf(u32 kind, u32* type) {
    switch (kind) {
    case SLO_RES_TEXTURE: *type = MN_RES_TEXFILE; return true;
    case SLO_RES_PICTURES: *type = kKeptPictures; return true;
    case SLO_RES_FONT: *type = MN_RES_FONT; return true;
    case SLO_RES_LAYOUT: *type = MN_RES_LAYOUT; return true;
    case SLO_RES_MESSAGES: *type = MN_RES_MSGFILE; return true;
    default: return false;
    }
}

// Something else (the menu's own screens) may hold the resource already: it
// stays theirs and out of the list.
bool held(u32 type, u32 id) {
    switch (type) {
    case MN_RES_TEXFILE:
    case kKeptPictures: return txhFileFind(langTexFileId(int(id))) != nullptr;
    case MN_RES_FONT: return fontIsLoaded(int(id)) == 1;
    case MN_RES_LAYOUT: return lytFind(id) != nullptr;
    case MN_RES_MSGFILE: return msgFindTable(langFileId(int(id))) != nullptr;
    // An unknown type counts as held, so no load would be started for it.
    default: return true;
    }
}

int find(const MnResEntry* list, u32 count, u32 type, u32 id) {
    for (u32 i = 0; i < count; ++i)
        if (list[i].type == type && list[i].id == id) return int(i);
    return -1;
}

void release(const MnResEntry& e) {
    if (e.type != kKeptPictures) {
        mnResListRelease(&e, 1);
        return;
    }
    // The picture type is this file's own number, so the file is unloaded by its language id, the
    // way sloResListAdd loaded it.
    txhFileUnload(langTexFileId(int(e.id)));
}

}  // namespace

void sloResListAdd(MnResEntry* list, u32* count, u32 kind, u32 id, s32 keepHeap) {
    u32 type = 0;
    // A count of exactly 40 passes here and is turned away on the next line, before the array is
    // written.
    if (!list || !count || *count > kSloResListMax || !typeOf(kind, &type)) return;
    if (find(list, *count, type, id) >= 0 || held(type, id) || *count == kSloResListMax) return;
    MnResEntry& e = list[(*count)++];
    // The default keepHeap of -1 falls back to the current heap, as does a heap that does not
    // exist.
    e = MnResEntry{type, id, s8(keepHeap >= 0 && memHeapExists(keepHeap) ? keepHeap : memGetCurrentHeap()), {}};
    if (type != kKeptPictures) {
        mnResListStart(&e, 1);
        return;
    }
    const s32 heaps[2] = {e.keepHeap, e.keepHeap};
    txhFileLoadKeep(langTexFileId(int(id)), heaps);
}

int sloResListLoaded(const MnResEntry* list, u32 count) {
    if (count > kSloResListMax) return 1;
    for (u32 i = 0; i < count; ++i) {
        const MnResEntry& e = list[i];
        // A picture file that never turns up stops holding the list back once fileAllDone answers
        // true. The first entry still loading ends the check, so later ones are not polled in this
        // call.
        if (e.type == kKeptPictures ? !held(e.type, e.id) && !fileAllDone() : !mnResListPoll(&e, 1)) return 0;
    }
    return 1;
}

namespace {

int removeAt(MnResEntry* list, u32* count, u32 kind, u32 id, MnResEntry* out) {
    u32 type = 0;
    if (!list || !count || *count > kSloResListMax || !typeOf(kind, &type)) return 0;
    const int i = find(list, *count, type, id);
    if (i < 0) return 0;
    *out = list[i];
    // Closing the gap keeps the request order: taking index 1 of 4 moves entries 2 and 3 down to 1
    // and 2.
    for (u32 k = u32(i) + 1; k < *count; ++k) list[k - 1] = list[k];
    --*count;
    return 1;
}

}  // namespace

void sloResListDrop(MnResEntry* list, u32* count, u32 kind, u32 id) {
    // removeAt overwrites the slot, so the file is released from this copy.
    MnResEntry e{};
    if (removeAt(list, count, kind, id, &e)) release(e);
}

int sloResListTake(MnResEntry* list, u32* count, u32 kind, u32 id, MnResEntry* out) {
    MnResEntry e{};
    // a picture file goes back its own way, not through the toolkit's lists
    if (!out || kind == SLO_RES_PICTURES || !removeAt(list, count, kind, id, &e)) return 0;
    *out = e;
    return 1;
}

void sloResListRelease(MnResEntry* list, u32* count) {
    if (!list || !count) return;
    if (*count <= kSloResListMax)
        for (u32 i = 0; i < *count; ++i) release(list[i]);
    *count = 0;
}
