/*
 * Keeps use counts on textures and frees each one with its last use. Handles sit in a linked list
 * for lookup by id and in a slot table that lets weak references notice a handle's end. Texture
 * files build on this: a loaded image is checked, relocated from offsets to addresses, and its
 * blocks expanded into textures that get handles and names. One load path makes all textures and
 * drops the image; the other keeps the image and makes textures on demand. A file's created flags
 * record which uses it must give back on unload.
 */
#include "gfx2d/texture_handle.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx2d/texture_names.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// The handle without its slot field. With 8-byte pointers the links take 24 bytes and the counts
// 2; padding fills up to 32, and slot fits in there at offset 28.
struct BareHandle {
    void* links[3];
    u8 counts[2];
};
}  // namespace
// Handles live on the console heap: the table entry fits in the record's padding.
static_assert(sizeof(TexHandle) == sizeof(BareHandle));

namespace {

TexHandle* gHead = nullptr;
TexHandle* gTail = nullptr;
TexFile* gFileHead = nullptr;
TexFile* gFileTail = nullptr;

// Live handles by table entry. An entry's serial changes whenever its handle
// goes, so a reference taken before never matches a later handle.
struct Slot {
    TexHandle* handle;
    u32 serial;
};
std::vector<Slot> gSlots;
// Indices of cleared entries in gSlots, taken from the back before the table grows.
std::vector<u32> gFreeSlots;
u32 gSerial = 0;

void takeSlot(TexHandle* h) {
    // Serial 0 means no handle, so the counter steps over it when it wraps.
    if (++gSerial == 0) gSerial = 1;
    if (gFreeSlots.empty()) {
        h->slot = u32(gSlots.size());
        gSlots.push_back({h, gSerial});
    } else {
        h->slot = gFreeSlots.back();
        gFreeSlots.pop_back();
        gSlots[h->slot] = {h, gSerial};
    }
}

// True while the handle's entry still points back at it; txhRelease clears that entry.
bool owns(const TexHandle* h) { return h->slot < gSlots.size() && gSlots[h->slot].handle == h; }

// Copies the bytes, so p needs no alignment and no type match.
u32 rd32(const void* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

const u8* bytes(const void* p) { return static_cast<const u8*>(p); }
// File tables hold 32-bit console addresses once relocated; this turns one into a host pointer.
u32* table(u32 address) { return mem::ptr<u32>(address); }

void unlinkHandle(TexHandle* h) {
    if (h->prev) h->prev->next = h->next;
    else gHead = h->next;
    if (h->next) h->next->prev = h->prev;
    else gTail = h->prev;
}

// The linked flag makes a second call harmless to the list, which matters because txhFileCreateAll
// ends with this call each time it runs.
void linkFile(TexFile* f) {
    if (f->linked) return;
    f->prev = gFileTail;
    f->next = nullptr;
    if (gFileTail) gFileTail->next = f;
    else gFileHead = f;
    gFileTail = f;
    f->linked = 1;
}

void unlinkFile(TexFile* f) {
    if (!f->linked) return;
    if (f->prev) f->prev->next = f->next;
    else gFileHead = f->next;
    if (f->next) f->next->prev = f->prev;
    else gFileTail = f->prev;
    f->linked = 0;
}

u32 fileCount(const void* image) { return rd32(image) & 0xff; }
TexFileHeader* headerOf(void* image) { return static_cast<TexFileHeader*>(image); }
// Needs a relocated image, since the table entry is used as an address. Null when the file has no
// name table.
const char* nameOf(void* image, u32 i) {
    TexFileHeader* h = headerOf(image);
    return h->nameTable ? mem::ptr<const char>(table(h->nameTable)[i]) : nullptr;
}

// Expands block i of a relocated file into a checked texture record, or null.
TexImage* expandBlock(void* image, u32 i, s32 heap) {
    const auto* packed = mem::ptr<const PackedHeader>(table(headerOf(image)->blockTable)[i]);
    auto* tex = static_cast<TexImage*>(packExpandOnHeap(packed, heap));
    if (!tex) return nullptr;
    // The record is checked against its expanded size before anything reads its fields. The caller
    // owns what is returned.
    if (!txmCheckImage(tex, packOutputSize(packed))) {
        memFree(tex);
        return nullptr;
    }
    return tex;
}

// Makes texture i; 1 when it was made (or its id already had a handle).
int createAt(TexFile* file, u32 i, s32 heap) {
    TexImage* tex = expandBlock(file->image, i, heap);
    if (!tex) return 0;
    file->ids[i] = tex->id;
    // For an id that already has a handle, txhAcquire counts one more use and returns null. The
    // second copy is then freed, and created[i] stands for that extra use, which releaseAt gives
    // back.
    if (!txhAcquire(tex)) memFree(tex);
    file->created[i] = 1;
    return 1;
}

// Gives back one use. The name goes in any case, even when other uses keep the texture alive.
void releaseAt(TexFile* file, u32 i) {
    txhRemoveName(file->ids[i]);
    txhReleaseById(file->ids[i]);
    file->created[i] = 0;
}

// On failure the image is not freed here; it stays with the caller.
TexFile* newRecord(u32 fileId, void* image, s32 heap) {
    auto* f = static_cast<TexFile*>(memCalloc(heap, 1, sizeof(TexFile)));
    if (!f) return nullptr;
    f->fileId = fileId;
    f->image = image;
    f->count = u8(fileCount(image));
    // A file without textures still gets arrays of one element, so a null pointer here means a
    // failed allocation and not an empty file.
    f->ids = static_cast<u32*>(memCalloc(heap, f->count ? f->count : 1, 4));
    f->created = static_cast<u8*>(memCalloc(heap, f->count ? f->count : 1, 1));
    if (!f->ids || !f->created) {
        memFree(f->ids);
        memFree(f->created);
        memFree(f);
        return nullptr;
    }
    return f;
}

// The texture heap that submit passed along with the request.
s32 heapWord(const FileLoadResult* r) { return s32(rd32(r->callerData)); }

// The loaded block, checked and relocated; null (and freed) when it is not a texture file.
void* acceptImage(const FileLoadResult* r) {
    void* image = mem::ptr<void>(r->data);
    if (!r->data) return nullptr;
    // Tested again on arrival because the same file may have been loaded since the request. The
    // check must come before relocation, as it reads the tables as offsets.
    if (txhFileFind(r->fileId) || !txhFileCheck(image, r->size)) {
        memFree(image);
        return nullptr;
    }
    txhFileRelocate(image);
    return image;
}

void submit(FileId fileId, FileLoadCallback cb, s32 raw, s32 final, s32 texHeap) {
    const FileLoadOptions o{0, 0, 0, raw, final};
    const u32 word = u32(texHeap);
    fileLoadEx(fileId, cb, &word, 4, &o);
}

}  // namespace

// ---- handles

TexHandle* txhAcquire(TexImage* texture) {
    // Null does not simply mean failure: for an id already in use the existing handle gains a use
    // and the caller keeps ownership of texture. With a handle returned, the handle owns the
    // texture and frees it at its end.
    if (!texture) return nullptr;
    if (TexHandle* h = txhFind(texture->id)) {
        ++h->useCount;
        return nullptr;
    }
    auto* h = static_cast<TexHandle*>(memCallocAny(1, sizeof(TexHandle)));
    if (!h) return nullptr;
    h->texture = texture;
    h->useCount = 1;
    h->ownership = 0;
    takeSlot(h);
    h->prev = gTail;
    if (gTail) gTail->next = h;
    else gHead = h;
    gTail = h;
    txmRegister(texture);
    return h;
}

// Walks the list and compares the ids stored in the textures, so aliases set by txhSetAlias are
// not looked at here.
TexHandle* txhFind(u32 id) {
    for (TexHandle* h = gHead; h; h = h->next)
        if (h->texture && h->texture->id == id) return h;
    return nullptr;
}

int txhRelease(TexHandle* h) {
    // A handle released to its end already is not released again.
    if (!h || !owns(h)) return 0;
    // Returns 1 just for the call that frees: with two uses the first release leaves one and
    // returns 0, the second returns 1.
    if (h->useCount > 1) {
        --h->useCount;
        return 0;
    }
    unlinkHandle(h);
    // The entry is cleared before its index is offered for reuse. References carry a nonzero
    // serial, so none matches the 0 left here.
    gSlots[h->slot] = {nullptr, 0};
    gFreeSlots.push_back(h->slot);
    if (h->texture) {
        if (h->ownership != 2) txmUnregister(h->texture);
        memFree(h->texture);
    }
    memFree(h);
    return 1;
}

int txhReleaseById(u32 id) { return txhRelease(txhFind(id)); }
u32 txhGetId(const TexHandle* h) { return h && h->texture ? h->texture->id : 0; }
int txhGetWidth(const TexHandle* h) { return h && h->texture ? h->texture->width : 0; }
int txhGetHeight(const TexHandle* h) { return h && h->texture ? h->texture->height : 0; }

int txhGetPixelKind(const TexHandle* h) {
    if (!h || !h->texture) return 0;
    switch (h->texture->format) {
    case 4: return 1;
    case 5: return 2;
    case 1: return 3;
    case 3: return 4;
    default: return 0;
    }
}

int txhGetPaletteKind(const TexHandle* h) {
    if (!h || !h->texture) return 0;
    const u32 n = txmClutBytes(h->texture);
    // The kind follows from the palette's byte size alone: 64 gives 1, 1024 gives 2, anything else
    // 0.
    return n == 64 ? 1 : (n == 1024 ? 2 : 0);
}

int txhGetKindOf(const TexHandle* h) { return h ? txmKindOf(h->texture) : 0; }
int txhGetUseCount(const TexHandle* h) { return h ? h->useCount : 0; }

TexRef txhRef(const TexHandle* h) { return h && owns(h) ? TexRef{h->slot, gSlots[h->slot].serial} : TexRef{0, 0}; }

TexHandle* txhDeref(TexRef ref) {
    if (!ref.serial || ref.slot >= gSlots.size()) return nullptr;
    const Slot& e = gSlots[ref.slot];
    // A reference {3, 7} fails once its handle is freed, and still fails after entry 3 is reused,
    // say with serial 12.
    return e.serial == ref.serial ? e.handle : nullptr;
}

TexHandle* txhHeld(TexRef* ref, const char* what, ...) {
    if (!ref || !ref->serial) return nullptr;
    if (TexHandle* h = txhDeref(*ref)) return h;
    *ref = {};
    // A longer description is cut to 159 characters.
    char text[160];
    va_list args;
    va_start(args, what);
    std::vsnprintf(text, sizeof text, what, args);
    va_end(args);
    logf("%s: its texture was freed, not drawn", text);
    return nullptr;
}

void txhOwnAll() {
    // Handles marked 2 lose that mark, so their textures will be unregistered on release like the
    // others.
    for (TexHandle* h = gHead; h; h = h->next) h->ownership = 0;
}

void txhSetAlias(u32 aliasId, u32 targetId) { txmSetAlias(aliasId, targetId); }

// Empties the lists and the slot table without freeing handles, textures or file records.
void txhResetLists() {
    gHead = gTail = nullptr;
    gFileHead = gFileTail = nullptr;
    // The serial keeps counting, so references from before the reset stay dead.
    gSlots.clear();
    gFreeSlots.clear();
}

void txhReset() {
    txhResetNames();
    txhResetLists();
}

// ---- texture files

int txhFileCheck(const void* image, u32 size) {
    if (!image || size < sizeof(TexFileHeader)) return 0;
    const u8* b = bytes(image);
    const u32 count = fileCount(image), names = rd32(b + 4), blocks = rd32(b + 8);
    // Dividing the room left avoids an overflow in 4 * count. With size 100 and offset 88 there
    // are 12 bytes, enough for 3 entries but not for 4.
    auto tableFits = [&](u32 off) { return off >= sizeof(TexFileHeader) && off % 4 == 0 && off <= size && (size - off) / 4 >= count; };
    if (!tableFits(blocks)) return 0;
    if (names && !tableFits(names)) return 0;
    // Relocation rewrites the tables in place: they must not overlap each other,
    // and every block and name lies behind them.
    u32 end = blocks + 4 * count;
    if (names) {
        // Two ranges overlap when each starts before the other ends. Three blocks at 12 end at 24,
        // so a name table at 24 is accepted and one at 20 is not.
        if (names < blocks + 4 * count && blocks < names + 4 * count) return 0;
        end = std::max(end, names + 4 * count);
    }
    for (u32 i = 0; i < count; ++i) {
        const u32 off = rd32(b + blocks + 4 * i);
        if (off < end || off % 4 != 0 || off >= size) return 0;
        if (!packCheck(reinterpret_cast<const PackedHeader*>(b + off), size - off)) return 0;
        // A block must expand to at least a full record, or reading its header fields would run
        // past the end.
        if (packOutputSize(reinterpret_cast<const PackedHeader*>(b + off)) < sizeof(TexImage)) return 0;
        if (names) {
            const u32 n = rd32(b + names + 4 * i);
            // Each name needs its closing zero inside the file, since it is later read as a C
            // string.
            if (n < end || n >= size || !std::memchr(b + n, 0, size - n)) return 0;
        }
    }
    return 1;
}

// Turns offsets into addresses in place, so it must run exactly once per image: a second run would
// add the base again.
void txhFileRelocate(void* image) {
    if (!image) return;
    const u32 base = mem::addrOf(image);
    TexFileHeader* h = headerOf(image);
    const u32 n = fileCount(image);
    // The table's own address comes first because table() needs it to reach the entries.
    h->blockTable += base;
    for (u32 i = 0; i < n; ++i) table(h->blockTable)[i] += base;
    if (h->nameTable) {
        h->nameTable += base;
        for (u32 i = 0; i < n; ++i) table(h->nameTable)[i] += base;
    }
}

void txhFileCreateAll(TexFile* file, s32 heap) {
    if (!file || !file->image) return;
    for (u32 i = 0; i < file->count; ++i) {
        if (!file->created[i]) createAt(file, i, heap);
        const char* name = nameOf(file->image, i);
        // ids[i] is valid only once the texture was made. A name that already leads to this id is
        // not added again, so repeated calls do not fill the name table.
        if (name && file->created[i] && txhIdByName(name) != file->ids[i]) txhAddName(file->ids[i], name);
    }
    linkFile(file);
}

void txhFileOnLoaded(const FileLoadResult* r) {
    if (!r) return;
    void* image = acceptImage(r);
    if (!image) return;
    const s32 heap = heapWord(r);
    TexFile* f = newRecord(r->fileId, image, heap);
    if (!f) {
        memFree(image);
        return;
    }
    txhFileCreateAll(f, heap);
    // The textures were expanded into blocks of their own, so the image can go. With image null,
    // txhFileCreateOne makes nothing more from this file, but the record remains for unloading.
    memFree(image);
    f->image = nullptr;
}

void txhFileOnLoadedKeep(const FileLoadResult* r) {
    if (!r) return;
    void* image = acceptImage(r);
    if (!image) return;
    TexFile* f = newRecord(r->fileId, image, heapWord(r));
    if (!f) {
        memFree(image);
        return;
    }
    // No texture exists yet, so ids come from names registered earlier. Without this
    // txhFileCreateOne could not find a block by id; entries without a known name stay 0.
    for (u32 i = 0; i < f->count; ++i)
        if (const TexNameEntry* e = txhFindName(nameOf(image, i))) f->ids[i] = e->id;
    linkFile(f);
}

void txhFileLoad(u32 fileId, const s32* heaps) {
    const s32 cur = memGetCurrentHeap();
    if (!heaps) submit(fileId, txhFileOnLoaded, cur, cur, cur);
    else submit(fileId, txhFileOnLoaded, heaps[0], heaps[1], heaps[2]);
}

void txhFileLoadHeaps(u32 fileId, const s32* heaps) {
    if (!heaps) {
        txhFileLoadCur(fileId);
        return;
    }
    // The middle heap is the current one: {a, b} becomes {a, current, b}.
    const s32 h[3] = {heaps[0], memGetCurrentHeap(), heaps[1]};
    txhFileLoad(fileId, h);
}

void txhFileLoadCur(u32 fileId) { txhFileLoad(fileId, nullptr); }

void txhFileLoadKeep(u32 fileId, const s32* heaps) {
    if (txhFileFind(fileId)) return;
    const s32 cur = memGetCurrentHeap();
    const s32 raw = heaps ? heaps[0] : cur, keep = heaps ? heaps[1] : cur;
    // The image stays as long as the record, so its final heap is the keep heap, which also holds
    // the record's arrays.
    submit(fileId, txhFileOnLoadedKeep, raw, keep, keep);
}

TexFile* txhFileFind(u32 fileId) {
    for (TexFile* f = gFileHead; f; f = f->next)
        if (f->fileId == fileId) return f;
    return nullptr;
}

const TexFile* txhFileFirst() { return gFileHead; }

int txhFileCreateOne(TexFile* file, u32 id, s32 heap) {
    if (!file || !file->image) return 0;
    for (u32 i = 0; i < file->count; ++i)
        if (file->ids[i] == id) return file->created[i] ? 0 : createAt(file, i, heap);
    return 0;
}

// The created flag is cleared, so a repeated call returns 0 and a file that kept its image can
// make the texture again.
int txhFileReleaseOne(TexFile* file, u32 id) {
    if (!file) return 0;
    for (u32 i = 0; i < file->count; ++i)
        if (file->ids[i] == id && file->created[i]) {
            releaseAt(file, i);
            return 1;
        }
    return 0;
}

void txhFileUnload(u32 fileId) {
    TexFile* f = txhFileFind(fileId);
    if (!f) return;
    unlinkFile(f);
    // The textures go first, as releasing them needs the id and flag arrays freed below.
    for (u32 i = 0; i < f->count; ++i)
        if (f->created[i]) releaseAt(f, i);
    memFree(f->created);
    memFree(f->ids);
    memFree(f->image);
    memFree(f);
}
