/*
 * Keeps the registry of loaded layouts and layout groups, from file arrival to release. A load
 * callback hands the block to lytRegister, which checks it, turns file offsets into addresses,
 * binds textures and fonts by name and appends a record to a linked list. A group is a packed
 * block whose members are expanded one by one and registered as ordinary layouts owned by the
 * group. The getters then read scenes, animations and frames straight from the relocated data, so
 * what they return lasts only as long as the layout. Instances hang on their layout's own list and
 * are freed before it.
 */
#include "gfx2d/layout.h"

#include "console/log.h"
#include "gfx2d/file_reloc.h"
#include "gfx2d/font.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/texture_names.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"
#include "runtime/reloc_block.h"

#include <cstdint>
#include <cstring>

namespace {

// Doubly linked in order of registration. Members of a group are on this list too, next to layouts
// loaded singly.
LayoutRes* gHead = nullptr;
LayoutRes* gTail = nullptr;
LayoutGroup* gGroupHead = nullptr;
LayoutGroup* gGroupTail = nullptr;

// File pointers are 32-bit words, so a block must lie below 4 GB for an address to survive the
// trip through addr() and back.
template <class T> T* at(u32 address) { return reinterpret_cast<T*>(uintptr_t(address)); }
u32 addr(const void* p) { return u32(uintptr_t(p)); }

const LayoutFileHeader* header(const LayoutRes* l) { return reinterpret_cast<const LayoutFileHeader*>(l->data); }
// Reads the header as four words: 0 textures, 1 scenes, 2 animations, 3 fonts. It works only after
// relocation, since the word is used as an address.
const LayoutTable* table(const LayoutRes* l, int which) {
    const u32* h = reinterpret_cast<const u32*>(l->data);
    return at<const LayoutTable>(h[which]);
}
const char* nameAt(const LayoutTable* t, u32 i) { return at<const char>(at<u32>(t->array)[i]); }

// ---- the check: every offset is read as a file offset whether relocated or not

struct Checker {
    const u8* base;
    u32 size;
    // With the block at 0x100000, both 0x100040 and plain 0x40 give 0x40. This needs the load
    // address to be higher than the offsets in the file.
    u32 off(u32 v) const { return v > addr(base) ? v - addr(base) : v; }
    // Offset 0 counts as missing, so a required pointer may not be zero. The sum is 64-bit so that
    // a large offset plus a length cannot wrap back under size.
    bool span(u32 v, u64 bytes, u32 align) const {
        u32 o = off(v);
        return o != 0 && o % align == 0 && u64(o) + bytes <= size;
    }
    template <class T> const T* rec(u32 v) const { return reinterpret_cast<const T*>(base + off(v)); }
    u32 word(u32 arrayOff, u32 i) const { return rec<u32>(arrayOff)[i]; }
    // A table, its array, and each entry spanning `bytes`; counts of 0 need no array.
    bool tableOk(u32 v, u32 bytes, u32 align, u32* countOut) const {
        if (!span(v, sizeof(LayoutTable), 4)) return false;
        const auto* t = rec<LayoutTable>(v);
        *countOut = t->count;
        if (t->count == 0) return true;
        // Widened before multiplying: a count of 0x40000000 times 4 would be 0 in 32 bits and
        // pass. The array must pass before word() reads from it.
        if (!span(t->array, u64(t->count) * 4, 4)) return false;
        for (u32 i = 0; i < t->count; ++i)
            if (!span(word(t->array, i), bytes, align)) return false;
        return true;
    }
    bool namesOk(u32 v) const {
        u32 n = 0;
        // One byte per name proves only that the string starts inside the file; the search below
        // proves that it also ends there.
        if (!tableOk(v, 1, 1, &n)) return false;
        const auto* t = rec<LayoutTable>(v);
        for (u32 i = 0; i < n; ++i) {
            u32 o = off(word(t->array, i));
            // tableOk has shown that o is below size, so the length searched is at least 1.
            if (!memchr(base + o, 0, size - o)) return false;
        }
        return true;
    }
    // Empty parts, texts and anchors need no array. Each array is checked before its entries are
    // followed.
    bool sceneOk(const LayoutScene* s) const {
        if (s->partCount && !span(s->parts, u64(s->partCount) * 4, 4)) return false;
        if (s->textCount && !span(s->texts, u64(s->textCount) * sizeof(LayoutTextBox), 4)) return false;
        if (s->anchorCount && !span(s->anchors, u64(s->anchorCount) * sizeof(LayoutAnchor), 2)) return false;
        for (u32 i = 0; i < s->partCount; ++i) {
            u32 pv = word(s->parts, i);
            if (!span(pv, sizeof(LayoutPart), 4)) return false;
            const auto* p = rec<LayoutPart>(pv);
            u32 n = p->vertexCount;
            if (n == 0) continue;
            // A vertex takes 6 bytes of position and 4 of uv, so a part with 4 vertices needs 24
            // and 16 bytes. Colours add 4 bytes a vertex, but only when the part's flag is set.
            if (!span(p->positions, u64(n) * 6, 2) || !span(p->uvs, u64(n) * 4, 2)) return false;
            if (p->vertexColours && !span(p->colours, u64(n) * 4, 1)) return false;
        }
        return true;
    }
};

}  // namespace

// Returns 1 only if the tables and what they point to fit in the file. The block must be 4-byte
// aligned because its words are read in place.
int lytCheck(const void* data, u32 size) {
    if (!data || size < sizeof(LayoutFileHeader) || uintptr_t(data) % 4) return 0;
    Checker c{static_cast<const u8*>(data), size};
    const auto* h = static_cast<const LayoutFileHeader*>(data);
    u32 textures = 0, scenes = 0, anims = 0;
    // Tables go first: the loops below follow their entries without testing them again, and the
    // scene count found here limits the frames.
    if (!c.namesOk(h->textures) || !c.namesOk(h->fonts)) return 0;
    if (!c.tableOk(h->scenes, sizeof(LayoutScene), 4, &scenes)) return 0;
    if (!c.tableOk(h->anims, sizeof(LayoutAnim), 4, &anims)) return 0;
    (void)textures;
    const auto* st = c.rec<LayoutTable>(h->scenes);
    for (u32 i = 0; i < scenes; ++i)
        if (!c.sceneOk(c.rec<LayoutScene>(c.word(st->array, i)))) return 0;
    const auto* at = c.rec<LayoutTable>(h->anims);
    for (u32 i = 0; i < anims; ++i) {
        const auto* a = c.rec<LayoutAnim>(c.word(at->array, i));
        if (a->frameCount && !c.span(a->frames, u64(a->frameCount) * 4, 2)) return 0;
        // Optional, and only its start is required to be inside the file.
        if (a->second && c.off(a->second) >= size) return 0;
        // Each frame names a scene by index, so an index equal to the scene count is already
        // refused.
        for (u32 f = 0; a->frameCount && f < a->frameCount; ++f)
            if (c.rec<LayoutFrame>(a->frames)[f].scene >= scenes) return 0;
    }
    return 1;
}

void lytRelocate(void* data) { lytRelocateFrom(data, data); }

// Takes no size and so cannot test bounds: the block must have passed lytCheck first. Counts and
// offsets are read through the source, which may be the same block as data.
void lytRelocateFrom(void* data, const void* source) {
    if (!data || !source) return;
    const RelocWalk w(data, source);
    const u8* src = w.src;
    auto word = [&](u32 o) { return w.word(o); };
    auto off = [&](u32 v) { return w.off(v); };
    auto put = [&](u32 o) { w.put(o); };
    // A name table is a count at +0 and an array pointer at +4. The array pointer is converted,
    // then each string pointer in it.
    auto names = [&](u32 t) {
        put(t + 4);
        const u32 arr = off(word(t + 4));
        for (u32 i = 0; i < word(t); ++i) put(arr + 4 * i);
    };
    // The four header words at 0, 4, 8 and 12 lead to textures, scenes, animations and fonts,
    // walked below in that order.
    for (u32 i = 0; i < 4; ++i) put(4 * i);
    names(off(word(0)));
    const u32 st = off(word(4));
    put(st + 4);
    const u32 sceneArr = off(word(st + 4));
    for (u32 i = 0; i < word(st); ++i) {
        put(sceneArr + 4 * i);
        const u32 s = off(word(sceneArr + 4 * i));
        const u8 parts = src[s + offsetof(LayoutScene, partCount)];
        put(s + offsetof(LayoutScene, parts));
        const u32 partArr = off(word(s + offsetof(LayoutScene, parts)));
        for (u32 p = 0; p < parts; ++p) {
            put(partArr + 4 * p);
            const u32 part = off(word(partArr + 4 * p));
            put(part + offsetof(LayoutPart, positions));
            put(part + offsetof(LayoutPart, uvs));
            // Follows the same flag as lytCheck, which leaves the colours pointer untested when
            // the flag is 0.
            if (src[part + offsetof(LayoutPart, vertexColours)]) put(part + offsetof(LayoutPart, colours));
        }
        put(s + offsetof(LayoutScene, texts));
        put(s + offsetof(LayoutScene, anchors));
    }
    const u32 an = off(word(8));
    put(an + 4);
    const u32 animArr = off(word(an + 4));
    for (u32 i = 0; i < word(an); ++i) {
        put(animArr + 4 * i);
        const u32 a = off(word(animArr + 4 * i));
        put(a + offsetof(LayoutAnim, frames));
        put(a + offsetof(LayoutAnim, second));
    }
    names(off(word(12)));
}

// ---- loading

void lytLoad(u32 fileId, const LayoutHeaps* heaps) {
    // Catches only layouts already registered. lytRegister tests the key again when the data
    // arrives, so a second load of the same file ends with its block freed.
    if (lytFind(fileId)) return;
    LayoutHeaps hp = heaps ? *heaps : LayoutHeaps{memGetCurrentHeap(), memGetCurrentHeap()};
    FileLoadOptions o{0, 0, 0, hp.load, hp.keep};
    // The keep heap travels as the 4 bytes of caller data, and lytOnLoaded reads it back for the
    // record's own allocations.
    fileLoadEx(fileId, lytOnLoaded, &hp.keep, 4, &o);
}

void lytLoadCur(u32 fileId) { lytLoad(fileId, nullptr); }

void lytLoadGroup(u32 fileId, const LayoutHeaps* heaps) {
    if (lytFindGroup(fileId)) return;
    LayoutHeaps hp = heaps ? *heaps : LayoutHeaps{memGetCurrentHeap(), memGetCurrentHeap()};
    // Both heaps are the load heap because the packed block is only needed until its members are
    // expanded; those go to the keep heap, sent as caller data.
    FileLoadOptions o{0, 0, 0, hp.load, hp.load};
    fileLoadEx(fileId, lytOnGroupLoaded, &hp.keep, 4, &o);
}

void lytLoadGroupCur(u32 fileId) { lytLoadGroup(fileId, nullptr); }

void lytOnLoaded(const FileLoadResult* r) {
    if (!r || !r->data) return;
    s32 heap;
    memcpy(&heap, r->callerData, 4);
    void* data = at<void>(r->data);
    // A refused block still belongs to this callback, so it is freed here.
    if (!lytRegister(r->fileId, data, r->size, heap)) memFree(data);
}

void lytOnGroupLoaded(const FileLoadResult* r) {
    if (!r || !r->data) return;
    s32 heap;
    memcpy(&heap, r->callerData, 4);
    lytRegisterGroup(r->fileId, at<void>(r->data), r->size, heap);
}

// Returns null and leaves data with the caller if the key is taken, the check fails or memory runs
// out. On success the record owns data, and freeLayout frees it.
LayoutRes* lytRegister(u32 key, void* data, u32 size, s32 heap) {
    if (!data || lytFind(key)) return nullptr;
    switch (relocateCheckedCopy(data, size, lytCheck, lytRelocateFrom)) {
    case RelocResult::ok: break;
    case RelocResult::damaged: logf("layout %08x: damaged file refused", key); return nullptr;
    case RelocResult::noMemory: return nullptr;
    }
    auto* l = static_cast<LayoutRes*>(memCalloc(heap, 1, sizeof(LayoutRes)));
    if (!l) return nullptr;
    l->key = key;
    l->data = static_cast<u8*>(data);
    l->scenes = at<LayoutTable>(header(l)->scenes);
    // fontIds does not exist yet, so the font loop in there does nothing this time; the names are
    // looked up just below.
    lytBindTextures(l, heap);
    const LayoutTable* fonts = table(l, 3);
    if (fonts->count) {
        // An id of 0 marks a font not found. If this allocation fails the layout is still
        // registered, with fontIds null.
        l->fontIds = static_cast<s32*>(memCalloc(heap, fonts->count, 4));
        for (u32 i = 0; l->fontIds && i < fonts->count; ++i) {
            l->fontIds[i] = fontIdByName(nameAt(fonts, i));
            if (!l->fontIds[i]) logf("layout %08x: font \"%s\" unknown", key, nameAt(fonts, i));
        }
    }
    l->prev = gTail;
    if (gTail) gTail->next = l;
    else gHead = l;
    gTail = l;
    return l;
}

void lytRegisterGroup(u32 key, void* data, u32 size, s32 heap) {
    if (!data || lytFindGroup(key)) return;
    if (!fileRelocateBlock(data, size)) {
        logf("layout group %08x: damaged file refused", key);
        memFree(data);
        return;
    }
    const auto* block = static_cast<const RelocBlock*>(data);
    const s32 count = block->count > 0 ? block->count : 0;
    auto* g = static_cast<LayoutGroup*>(memCalloc(heap, 1, sizeof(LayoutGroup)));
    if (!g) {
        memFree(data);
        return;
    }
    g->key = key;
    g->count = count;
    // If this fails the loop below is skipped and the group is still listed, without members.
    g->members = count ? static_cast<LayoutRes**>(memCalloc(heap, u32(count), sizeof(LayoutRes*))) : nullptr;
    const u8* end = static_cast<const u8*>(data) + size;
    for (s32 n = 0; n < count && g->members; ++n) {
        const auto* ph = at<const PackedHeader>(at<u32>(block->tableOffset)[n]);
        // The limit is what remains from the member's header to the end of the block: in a block
        // of 0x1000 bytes, a header at 0x400 may use 0xc00. A member that fails is skipped and its
        // slot stays null, so indices do not shift.
        if (!ph || !packCheck(ph, u32(end - reinterpret_cast<const u8*>(ph)))) continue;
        void* member = packExpandOnHeap(ph, heap);
        if (!member) continue;
        // The member index replaces the top byte of the group key: member 2 of group 0x01001234 is
        // found under 0x02001234.
        LayoutRes* l = lytRegister(u32(n) << 24 | (key & 0xffffff), member, packOutputSize(ph), heap);
        if (!l) {
            memFree(member);
            continue;
        }
        // Makes lytUnload ignore this layout; otherwise the group would be left with a pointer to
        // freed memory.
        l->grouped = 1;
        g->members[n] = l;
    }
    // Members were expanded into blocks of their own, so nothing points into the packed data any
    // more.
    memFree(data);
    g->prev = gGroupTail;
    if (gGroupTail) gGroupTail->next = g;
    else gGroupHead = g;
    gGroupTail = g;
}

LayoutRes* lytFind(u32 key) {
    for (LayoutRes* l = gHead; l; l = l->next)
        if (l->key == key) return l;
    return nullptr;
}

LayoutGroup* lytFindGroup(u32 key) {
    for (LayoutGroup* g = gGroupHead; g; g = g->next)
        if (g->key == key) return g;
    return nullptr;
}

namespace {

// Instances go first, while the record and its data still exist. Callers must drop their own
// pointers to the layout, as lytUnloadGroup does by freeing its member array.
void freeLayout(LayoutRes* l) {
    lytFreeAllInst(l);
    if (l->prev) l->prev->next = l->next;
    else gHead = l->next;
    if (l->next) l->next->prev = l->prev;
    else gTail = l->prev;
    memFree(l->data);
    if (l->slots) memFree(l->slots);
    if (l->fontIds) memFree(l->fontIds);
    memFree(l);
}

}  // namespace

void lytUnload(u32 key) {
    LayoutRes* l = lytFind(key);
    if (!l || l->grouped) return;
    freeLayout(l);
}

void lytUnloadGroup(u32 key) {
    LayoutGroup* g = lytFindGroup(key);
    if (!g) return;
    if (g->prev) g->prev->next = g->next;
    else gGroupHead = g->next;
    if (g->next) g->next->prev = g->prev;
    else gGroupTail = g->prev;
    // Calls freeLayout directly, since lytUnload refuses grouped layouts. Null entries are members
    // that failed to load.
    for (s32 n = 0; n < g->count && g->members; ++n)
        if (g->members[n]) freeLayout(g->members[n]);
    if (g->members) memFree(g->members);
    memFree(g);
}

// Rebuilds the slot array from the names in the file, so pointers to old slots become invalid and
// handles set through lytSetTextureSlot are replaced.
void lytBindTextures(LayoutRes* l, s32 heap) {
    if (!l) return;
    if (l->slots) memFree(l->slots);
    l->slots = nullptr;
    const LayoutTable* t = table(l, 0);
    if (!t->count) return;
    l->slots = static_cast<LayoutTexSlot*>(memCalloc(heap, t->count, sizeof(LayoutTexSlot)));
    for (u32 i = 0; l->slots && i < t->count; ++i) {
        const char* name = nameAt(t, i);
        u32 id = txhIdByName(name);
        TexHandle* h = id ? txhFind(id) : nullptr;
        // A slot binds only to a texture that is there; it stays empty until a rebind.
        if (!h) {
            logf("layout %08x: texture \"%s\" not registered", l->key, name);
            // Cleared so that the slot does not keep an id without a texture behind it.
            id = 0;
        }
        l->slots[i] = {id, txhRef(h), 0};
    }
    // A font named before its set was registered is looked up again too.
    const LayoutTable* fonts = table(l, 3);
    for (u32 i = 0; l->fontIds && i < fonts->count; ++i)
        if (!l->fontIds[i]) l->fontIds[i] = fontIdByName(nameAt(fonts, i));
}

// The new slot array comes from whichever heap is current, not the one the layout was registered
// with.
void lytRebindTextures(LayoutRes* l) { lytBindTextures(l, memGetCurrentHeap()); }

void lytRebindAllTextures() {
    for (LayoutRes* l = gHead; l; l = l->next) lytRebindTextures(l);
}

// Returns 1 whenever the slot exists, even if the handle leaves it empty.
int lytSetTextureSlot(LayoutRes* l, int slot, TexHandle* handle) {
    if (!l || !l->slots || slot < 0 || u32(slot) >= table(l, 0)->count) return 0;
    // A handle freed already leaves the slot empty; its fields are not read.
    const TexRef ref = txhRef(handle);
    l->slots[slot] = {ref.serial ? txhGetId(handle) : 0, ref, 0};
    return 1;
}

u32 lytGetTextureCount(const LayoutRes* l) { return l ? table(l, 0)->count : 0; }
u32 lytGetFontCount(const LayoutRes* l) { return l ? table(l, 3)->count : 0; }
u32 lytGetSceneCount(const LayoutRes* l) { return l ? l->scenes->count : 0; }

LayoutScene* lytGetScene(const LayoutRes* l, int index) {
    if (!l || index < 0 || u32(index) >= l->scenes->count) return nullptr;
    return at<LayoutScene>(at<u32>(l->scenes->array)[index]);
}

int lytGetAnimCount(const LayoutRes* l) { return l ? int(table(l, 2)->count) : 0; }

LayoutAnim* lytGetAnim(const LayoutRes* l, int index) {
    if (!l || index < 0 || index >= lytGetAnimCount(l)) return nullptr;
    return at<LayoutAnim>(at<u32>(table(l, 2)->array)[index]);
}

LayoutFrame* lytGetFrameEntry(const LayoutRes* l, int anim, s16 frame) {
    LayoutAnim* a = lytGetAnim(l, anim);
    // Negative frames are refused first, so the cast to unsigned cannot turn one into a large
    // valid index.
    if (!a || frame < 0 || u16(frame) >= a->frameCount) return nullptr;
    return &at<LayoutFrame>(a->frames)[frame];
}

void lytResLinkInst(LayoutRes* l, LayoutInst* inst) {
    if (!l || !inst) return;
    inst->prev = l->lastInst;
    inst->next = nullptr;
    if (l->lastInst) l->lastInst->next = inst;
    else l->firstInst = inst;
    l->lastInst = inst;
    ++l->instCount;
}

void lytResUnlinkInst(LayoutRes* l, LayoutInst* inst) {
    if (!l || !inst) return;
    if (inst->prev) inst->prev->next = inst->next;
    else if (l->firstInst == inst) l->firstInst = inst->next;
    else return;
    if (inst->next) inst->next->prev = inst->prev;
    else l->lastInst = inst->prev;
    inst->prev = inst->next = nullptr;
    --l->instCount;
}

void lytFreeAllInst(LayoutRes* l) {
    if (!l) return;
    // An instance can take its attached children of the same layout with it,
    // so the list is read afresh after every free.
    while (l->firstInst) lytFreeInst(l->firstInst);
}

// Frees nothing: layouts and groups are simply forgotten, and can no longer be found or unloaded
// by key.
void lytResetList() {
    gHead = gTail = nullptr;
    gGroupHead = gGroupTail = nullptr;
}

const LayoutRes* lytFirst() { return gHead; }
