/*
 * Keeps loaded animation files in a linked list and turns their packed keys into calls on sprites.
 * A loaded buffer is checked, relocated so that its words become addresses, bound to textures by
 * name and then appended, after which it belongs to its record. Instances hang on a list of their
 * record and on a global one, and point into the file's data, so unloading removes them first. An
 * instance yields no key until an animation has been selected for it.
 */
#include "gfx2d/sprite_anim.h"

#include "console/log.h"
#include "gfx2d/file_reloc.h"
#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/texture_names.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

#include <cstdint>
#include <cstring>

namespace {

SprAnimRes* gHead = nullptr;
SprAnimRes* gTail = nullptr;
SprAnimInst* gFirst = nullptr;
SprAnimInst* gLast = nullptr;

// A key is a 14-byte head, followed in kind 0 by 16 bytes of UVs and 16 of colours (46) and in
// kind 1 by the colours alone (30).
constexpr u32 kKeySize[3] = {46, 30, 14};
// Kind 2 has no colours; its 0 is a filler, as sanmGetKeyColors refuses that kind before reading.
constexpr u32 kColourAt[3] = {30, 14, 0};

template <class T> T* at(u32 address) { return reinterpret_cast<T*>(uintptr_t(address)); }
u32 addr(const void* p) { return u32(uintptr_t(p)); }

const LayoutTable* names(const SprAnimRes* r) { return at<const LayoutTable>(reinterpret_cast<const u32*>(r->data)[0]); }

// A slot keeps its id once bound, also after its texture went.
bool slotHadTexture(const SprAnimRes* r, int slot) {
    // An id of 0 marks a name that found no texture at binding time.
    return r && r->slots && slot >= 0 && u32(slot) < names(r)->count && r->slots[slot].id;
}

s16 rd16(const u8* p) { return s16(u16(p[0] | p[1] << 8)); }

// The key's bytes, or null outside its kind's array.
const u8* keyOf(const SprAnimInst* inst, int key, int kind) {
    if (!inst || !inst->anim || kind < 0 || kind > 2 || key < 0 || key >= inst->anim->counts[kind]) return nullptr;
    return at<const u8>(inst->anim->keys[kind]) + kKeySize[kind] * u32(key);
}

}  // namespace

int sanmCheck(const void* data, u32 size) {
    if (!data || size < 8 || uintptr_t(data) % 4) return 0;
    const auto* b = static_cast<const u8*>(data);
    // Words may be offsets or addresses into the buffer: a value above the buffer's own address is
    // brought back to an offset.
    auto off = [&](u32 v) { return v > addr(b) ? v - addr(b) : v; };
    // Offset 0 counts as missing, and the 64-bit sum keeps a huge offset or length from wrapping
    // back under size.
    auto span = [&](u32 v, u64 n, u32 align) { u32 o = off(v); return o && o % align == 0 && u64(o) + n <= size; };
    auto word = [&](u32 arr, u32 i) { return reinterpret_cast<const u32*>(b + off(arr))[i]; };
    const auto* h = static_cast<const u32*>(data);
    for (int t = 0; t < 2; ++t) {
        if (!span(h[t], 8, 4)) return 0;
        const auto* tab = reinterpret_cast<const LayoutTable*>(b + off(h[t]));
        if (tab->count && !span(tab->array, u64(tab->count) * 4, 4)) return 0;
        for (u32 i = 0; i < tab->count; ++i) {
            const u32 e = word(tab->array, i);
            if (t == 0) {
                // A name must have its terminating zero inside the file, since it is later used as
                // a C string.
                if (!span(e, 1, 1) || !memchr(b + off(e), 0, size - off(e))) return 0;
                continue;
            }
            if (!span(e, sizeof(SprAnimRecord), 4)) return 0;
            const auto* r = reinterpret_cast<const SprAnimRecord*>(b + off(e));
            // A kind without keys may hold any pointer word, as keyOf rejects its indices before
            // using it.
            for (int k = 0; k < 3; ++k)
                if (r->counts[k] && !span(r->keys[k], u64(r->counts[k]) * kKeySize[k], 2)) return 0;
        }
    }
    return 1;
}

void sanmRelocate(void* data) { sanmRelocateFrom(data, data); }

void sanmRelocateFrom(void* data, const void* source) {
    if (!data || !source) return;
    const RelocWalk w(data, source);
    auto word = [&](u32 o) { return w.word(o); };
    auto off = [&](u32 v) { return w.off(v); };
    auto put = [&](u32 o) { w.put(o); };
    put(0);
    put(4);
    const u32 t = off(word(0));
    put(t + 4);
    for (u32 i = 0; i < word(t); ++i) put(off(word(t + 4)) + 4 * i);
    const u32 a = off(word(4));
    put(a + 4);
    for (u32 i = 0; i < word(a); ++i) {
        const u32 e = off(word(a + 4)) + 4 * i;
        put(e);
        // The key words sit at 4, 8 and 12 in a record, after its four leading bytes.
        for (u32 k = 0; k < 3; ++k) put(off(word(e)) + 4 + 4 * k);
    }
}

void sanmLoad(u32 fileId, const LayoutHeaps* heaps) {
    if (sanmFind(fileId)) return;
    LayoutHeaps hp = heaps ? *heaps : LayoutHeaps{memGetCurrentHeap(), memGetCurrentHeap()};
    FileLoadOptions o{0, 0, 0, hp.load, hp.keep};
    // The keep heap's number travels as four bytes of caller data and is read back in
    // sanmOnLoaded.
    fileLoadEx(fileId, sanmOnLoaded, &hp.keep, 4, &o);
}

void sanmOnLoaded(const FileLoadResult* r) {
    if (!r || !r->data) return;
    s32 heap;
    memcpy(&heap, r->callerData, 4);
    void* data = at<void>(r->data);
    // A refused buffer is still owned here; a registered one is freed by sanmUnload.
    if (!sanmRegister(r->fileId, data, r->size, heap)) memFree(data);
}

// Null leaves the buffer with the caller, which must free it, whether the key was taken, the check
// failed or memory ran out.
SprAnimRes* sanmRegister(u32 key, void* data, u32 size, s32 heap) {
    if (!data || sanmFind(key)) return nullptr;
    switch (relocateCheckedCopy(data, size, sanmCheck, sanmRelocateFrom)) {
    case RelocResult::ok: break;
    case RelocResult::damaged: logf("sprite animation %08x: damaged file refused", key); return nullptr;
    case RelocResult::noMemory: return nullptr;
    }
    auto* r = static_cast<SprAnimRes*>(memCalloc(heap, 1, sizeof(SprAnimRes)));
    if (!r) return nullptr;
    r->key = key;
    r->data = static_cast<u8*>(data);
    r->anims = at<LayoutTable>(reinterpret_cast<u32*>(data)[1]);
    sanmBindTextures(r, heap);
    r->prev = gTail;
    if (gTail) gTail->next = r;
    else gHead = r;
    gTail = r;
    return r;
}

// Looks the names up once, so a texture registered later stays unbound until this runs again.
void sanmBindTextures(SprAnimRes* r, s32 heap) {
    if (!r) return;
    if (r->slots) memFree(r->slots);
    r->slots = nullptr;
    const LayoutTable* t = names(r);
    if (!t->count) return;
    r->slots = static_cast<LayoutTexSlot*>(memCalloc(heap, t->count, sizeof(LayoutTexSlot)));
    // When the array could not be allocated the loop is skipped, and sanmGetTexture gives null for
    // any slot.
    for (u32 i = 0; r->slots && i < t->count; ++i) {
        const char* name = at<const char>(at<u32>(t->array)[i]);
        const u32 id = txhIdByName(name);
        TexHandle* h = id ? txhFind(id) : nullptr;
        if (!h) logf("sprite animation %08x: texture \"%s\" not registered", r->key, name);
        r->slots[i] = {h ? id : 0, txhRef(h), 0};
    }
}

SprAnimRes* sanmFind(u32 fileId) {
    for (SprAnimRes* r = gHead; r; r = r->next)
        if (r->key == fileId) return r;
    return nullptr;
}

// Instances go first, because sanmRemoveInst still writes to the record through res.
void sanmUnload(u32 fileId) {
    SprAnimRes* r = sanmFind(fileId);
    if (!r) return;
    while (r->first) sanmRemoveInst(r->first);
    if (r->prev) r->prev->next = r->next;
    else gHead = r->next;
    if (r->next) r->next->prev = r->prev;
    else gTail = r->prev;
    memFree(r->data);
    if (r->slots) memFree(r->slots);
    memFree(r);
}

void sanmResetList() { gHead = gTail = nullptr; }

TexHandle* sanmGetTexture(const SprAnimRes* r, int slot) {
    if (!r || !r->slots || slot < 0 || u32(slot) >= names(r)->count) return nullptr;
    return txhHeld(&r->slots[slot].ref, "sprite animation %08x: texture slot %d", r->key, slot);
}

SprAnimRecord* sanmGetAnim(const SprAnimRes* r, int index) {
    if (!r || index < 0 || u32(index) >= r->anims->count) return nullptr;
    return at<SprAnimRecord>(at<u32>(r->anims->array)[index]);
}

SprAnimInst* sanmNewInst(SprAnimRes* r) {
    if (!r) return nullptr;
    auto* i = static_cast<SprAnimInst*>(memCallocAny(1, sizeof(SprAnimInst)));
    if (!i) return nullptr;
    i->res = r;
    i->gprev = gLast;
    if (gLast) gLast->gnext = i;
    else gFirst = i;
    gLast = i;
    i->prev = r->last;
    if (r->last) r->last->next = i;
    else r->first = i;
    r->last = i;
    ++r->instCount;
    return i;
}

// A bad index keeps the animation selected before.
void sanmSetAnim(SprAnimInst* i, int index) {
    if (!i) return;
    if (SprAnimRecord* a = sanmGetAnim(i->res, index)) {
        i->animIndex = u32(index);
        i->anim = a;
    }
}

void sanmRemoveInst(SprAnimInst* i) {
    if (!i) return;
    SprAnimRes* r = i->res;
    if (i->prev) i->prev->next = i->next;
    else r->first = i->next;
    if (i->next) i->next->prev = i->prev;
    else r->last = i->prev;
    --r->instCount;
    // The global heads are compared before they change, because after sanmResetInstList they no
    // longer refer to this instance and must be left alone.
    if (i->gprev) i->gprev->gnext = i->gnext;
    else if (gFirst == i) gFirst = i->gnext;
    if (i->gnext) i->gnext->gprev = i->gprev;
    else if (gLast == i) gLast = i->gprev;
    memFree(i);
}

void sanmResetInstList() { gFirst = gLast = nullptr; }

f32* sanmGetKeyRect(const SprAnimInst* inst, f32* out, int key, int kind) {
    const u8* k = keyOf(inst, key, kind);
    if (!k || !out) return nullptr;
    // Sixteenths of a unit: a raw 40 becomes 2.5.
    out[0] = f32(rd16(k + 4)) / 16.0f;
    out[1] = f32(rd16(k + 6)) / 16.0f;
    out[2] = f32(rd16(k + 10)) / 16.0f;
    out[3] = f32(rd16(k + 12)) / 16.0f;
    return out;
}

f32 sanmGetKeyDepth(const SprAnimInst* inst, int key, int kind) {
    const u8* k = keyOf(inst, key, kind);
    // Depth is in whole units with the sign turned, so a raw 5 gives -5.
    return k ? -f32(rd16(k + 8)) : 0.0f;
}

u8* sanmGetKeyColors(const SprAnimInst* inst, u8* out, int key, int kind) {
    const u8* k = keyOf(inst, key, kind);
    if (!k || !out || kind == 2) return nullptr;
    memcpy(out, k + kColourAt[kind], 16);
    return out;
}

f32* sanmGetKeyUv(const SprAnimInst* inst, f32* out, int key) {
    const u8* k = keyOf(inst, key, 0);
    if (!k || !out) return nullptr;
    for (int c = 0; c < 4; ++c) {
        // 4096 stands for 1.0, so 2048 gives 0.5; the last pair ends at byte 30, where the colours
        // begin.
        out[3 * c] = f32(rd16(k + 14 + 4 * c)) / 4096.0f;
        out[3 * c + 1] = f32(rd16(k + 16 + 4 * c)) / 4096.0f;
        out[3 * c + 2] = 1.0f;
    }
    return out;
}

// A key out of range returns the sprite unchanged; null comes back for a missing instance or
// sprite.
Sprite* sanmApply(SprAnimInst* inst, Sprite* sprite, int key, int kind) {
    if (!inst || !sprite) return nullptr;
    f32 rect[4];
    if (!sanmGetKeyRect(inst, rect, key, kind)) return sprite;
    sprSetRect(sprite, rect);
    u8 colours[4][4];
    // Kind 2 fails here, which keeps the sprite's present colours.
    if (sanmGetKeyColors(inst, &colours[0][0], key, kind)) sprSetCornerColors(sprite, colours);
    f32 pos[4];
    // Read back after sprSetRect, so that x and y stay as that call left them when the depth
    // replaces z.
    sprGetPos(sprite, pos);
    pos[2] = sanmGetKeyDepth(inst, key, kind);
    sprSetPos(sprite, pos);
    if (kind == 0) {
        // Byte 1 of the key is its texture slot. A slot that was never bound keeps the sprite's
        // present texture.
        const u8* k = keyOf(inst, key, 0);
        // A slot whose texture was freed leaves the sprite without one, not on the last pose's.
        if (TexHandle* h = sanmGetTexture(inst->res, k[1])) sprSetTexture(sprite, h);
        else if (slotHadTexture(inst->res, k[1])) sprClearTexture(sprite);
        f32 uv[4][3];
        sanmGetKeyUv(inst, &uv[0][0], key);
        sprSetUvNorm(sprite, uv);
    }
    return sprite;
}
