/*
 * Keeps emblem pictures in a reference-counted cache and lends them to screens through sets with a
 * fixed number of slots. mnTeamImgAttach takes a free slot and asks the cache for the entry, which
 * is created on first use from the image bank, the custom emblems or the emblem being edited,
 * depending on the id's range. Detaching gives back the reference and the slot. Queries search
 * only the set's own used slots, so an emblem must be attached to a set before it can be looked up
 * there. mnTeamImgCacheInit has to run first, as the cache answers null without its list.
 */
#include "menu/emblem_cache.h"
#include "players/team_kits.h"

#include "football/custom_emblems.h"
#include "gfx2d/image_set.h"
#include "gfx2d/picture_writer.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/texture_handle.h"
#include "runtime/heap.h"

#include <cstring>
#include <initializer_list>

namespace {

MnList* gCache = nullptr;
ImageSpriteGroup* gBank = nullptr;
// The recipe for ids 458 and 459. It is read only when an entry is created, so an entry already in
// the cache keeps its picture after mnTeamImgSetEdit.
struct Edit {
    EmblemId base = kEmblemNone;
    int design = 0;
    u8 colours[8] = {};
} gEdit;

// Pairs of a small and a large key: the first pair is the base for ids 354 to 443, the others
// belong to 444 and 445. Id 400 in the large size gets 29150 + 46 = 29196.
constexpr u32 kCustomKeys[6] = {29000, 29150, 29301, 29302, 29303, 29304};

struct Builtin {
    int category, image;
};
// The image-set picture of a built-in emblem; category -1 when the id is not one.
Builtin builtinOf(EmblemId id) {
    // Image numbers restart at 0 in each range: id 150 is category 1, image 6, and id 450 is
    // category 2, image 4.
    if (id >= 0 && id <= 143) return {0, id};
    if (id >= 144 && id <= 353) return {1, id - 144 < 210 ? id - 144 : 0};
    if (id >= 446 && id <= 457) return {2, id - 446 < 12 ? id - 446 : 0};
    return {-1, 0};
}

u32 customKey(EmblemId id, int size) {
    if (id >= 354 && id <= 443) return kCustomKeys[size ? 1 : 0] + u32(id - 354);
    if (id == 444) return kCustomKeys[size ? 3 : 2];
    if (id == 445) return kCustomKeys[size ? 5 : 4];
    return 0;
}

// The entry starts with one reference, which belongs to the caller, and is in no list yet.
MnTeamImgEntry* newEntry(EmblemId id, int size) {
    auto* e = static_cast<MnTeamImgEntry*>(memCallocAny(1, sizeof(MnTeamImgEntry)));
    if (!e) return nullptr;
    mnListNodeInit(&e->node, e);
    e->refs = 1;
    e->id = id;
    e->size = size;
    return e;
}

TexHandle* heldTexture(MnTeamImgEntry* e) { return txhHeld(&e->texture, "emblem %d size %d", e->id, e->size); }

// The entry's texture while it lives, else the one its key names now (a bank
// picture made or made again later).
TexHandle* entryTexture(MnTeamImgEntry* e) {
    if (TexHandle* h = heldTexture(e)) return h;
    return txhFind(e->key);
}

MnTeamImgEntry* createBuiltin(EmblemId id, int size, Builtin b) {
    if (!gBank) return nullptr;
    const int set = mnTeamImgBankClass(size);
    ImageSprite* img = imsGroupAdd(gBank, set, b.image, b.category);
    if (!img) return nullptr;
    MnTeamImgEntry* e = newEntry(id, size);
    if (!e) {
        imsGroupRemove(gBank, img);
        return nullptr;
    }
    // A non-null image marks a bank picture: mnTeamImgRelease then removes it from the group
    // instead of releasing a texture.
    e->image = img;
    e->key = imsImageKey(set, b.image, b.category);
    e->texture = txhRef(txhFind(e->key));
    return e;
}

// Builds the texture at 64 x 64 first and shrinks it only for size 0. A failed allocation leaves
// tex null and falls through to the common clean-up, so both buffers are freed on success and
// failure alike.
MnTeamImgEntry* createCustom(EmblemId id, int size) {
    if (!dbCustomEmblemExists(id)) return nullptr;
    const u8* px = dbCustomEmblemPixels(id);
    const u8* pal = dbCustomEmblemPalette(id);
    if (!px || !pal) return nullptr;
    // Copies: the texture writers may convert their input in place.
    auto* pixels = static_cast<u8*>(memAllocAny(4096));
    auto* palette = static_cast<u8*>(memAllocAny(1024));
    TexHandle* tex = nullptr;
    const u32 key = mnTeamImgFileId(id, 2, size);
    if (pixels && palette) {
        // A 16-colour emblem holds half the pixel bytes and 16 colours: copy no more.
        const bool small = dbCustomEmblemKind(id) == 1;
        std::memset(pixels, 0, 4096);
        std::memset(palette, 0, 1024);
        std::memcpy(pixels, px, small ? 2048 : 4096);
        std::memcpy(palette, pal, small ? 64 : 1024);
        const TxhRect full{0, 0, 64, 64};
        tex = txhCreateFromPixels(key, dbCustomEmblemKind(id), &full, pixels, palette);
        if (tex && size == 0) {
            // The small size: through the 8-bit scratch texture, resized to 32 x 32.
            TexHandle* scratch = txhConvertCopy(key, kEmblemScratchTexture, 2);
            // The full-size texture is let go before the small one is created, since both carry
            // the same key.
            txhRelease(tex);
            tex = nullptr;
            if (scratch) {
                txhReadPixels(scratch, pixels, &full);
                txhGetPalette(scratch, palette);
                txhRelease(scratch);
                const TxhSize from{64, 64}, to{32, 32};
                tex = txhCreateResized(2, pixels, 0, palette, key, &from, &to);
            }
        }
    }
    if (pixels) memFree(pixels);
    if (palette) memFree(palette);
    if (!tex) return nullptr;
    MnTeamImgEntry* e = newEntry(id, size);
    // Without an entry nothing would own the texture, so it has to be released here.
    if (!e) {
        txhRelease(tex);
        return nullptr;
    }
    e->texture = txhRef(tex);
    e->key = key;
    return e;
}

MnTeamImgEntry* createEdited(EmblemId id, int size) {
    if (gEdit.design < 0 || gEdit.design > 11 || gEdit.base < 0 || gEdit.base > 459) return nullptr;
    // The base is borrowed from the cache, so the paths below must release it again; the new entry
    // keeps no reference to it.
    MnTeamImgEntry* base = mnTeamImgCacheGet(gEdit.base, size);
    TexHandle* from = base ? heldTexture(base) : nullptr;
    if (!from) {
        mnTeamImgRelease(base);
        return nullptr;
    }
    const int w = txhGetWidth(from), h = txhGetHeight(from);
    MnTeamImgEntry* e = nullptr;
    auto* pixels = static_cast<u8*>(memAllocAny(4096));
    u8 palette[1024] = {};
    const u32 key = mnTeamImgFileId(id, 2, size);
    // Only a 64 x 64 base is drawn on; with any other size no entry is made.
    if (pixels && w == 64 && h == 64) {
        const TxhRect full{0, 0, 64, 64};
        txhReadPixels(from, pixels, &full);
        txhGetPalette(from, palette);
        const int kind = txhGetPaletteKind(from) == 1 ? 1 : 2;
        // Bases above 143 are written together with the design and its eight colours, bases 0 to
        // 143 without them.
        const int ok = gEdit.base > 143
                           ? imsWritePictureOnFrame(pixels, palette, kind, mnTeamImgBankClass(size), gEdit.design,
                                                    gEdit.colours, key)
                           : imsWritePicture(pixels, palette, kind, key);
        if (ok && txhFind(key)) {
            e = newEntry(id, size);
            if (e) e->texture = txhRef(txhFind(key)), e->key = key;
        }
    }
    if (pixels) memFree(pixels);
    mnTeamImgRelease(base);
    return e;
}

void fillInfo(const MnTeamImgSet*, const MnTeamImgEntry* e, f32 (*corners)[3], s16 (*texel)[2], f32* rect) {
    unxEmblemImageUv(e, corners, texel, rect);
}

// Searches by key or by id and size, as byKey says. Taken slots go to the head of the used list,
// so among duplicates the one attached last is found first.
MnTeamImgSlot* findSlot(MnTeamImgSet* set, EmblemId id, int size, u32 key, bool byKey) {
    if (!set) return nullptr;
    for (MnListNode* n = mnListHead(mnSlotListsUsed(&set->lists)); n; n = mnListNodeNext(n)) {
        auto* s = static_cast<MnTeamImgSlot*>(mnListNodeData(n));
        if (byKey ? (s->entry && s->entry->key == key) : (s->id == id && s->size == size)) return s;
    }
    return nullptr;
}

}  // namespace

// ---- slot containers

MnSlotLists* mnSlotListsInit(MnSlotLists* c) {
    // Remembered as bit 0 of flags, which tells mnSlotListsFree whether to free the container
    // itself or only to zero it.
    bool owned = false;
    if (!c) {
        c = static_cast<MnSlotLists*>(memCallocAny(1, sizeof(MnSlotLists)));
        if (!c) return nullptr;
        owned = true;
    }
    c->used = mnListCreate();
    c->free = mnListCreate();
    // A container has both lists or neither; if one could not be created, the other is given up
    // too.
    if (!c->used || !c->free) {
        mnListFree(c->used);
        mnListFree(c->free);
        c->used = c->free = nullptr;
    }
    c->added = 0;
    c->flags = owned ? 1u : 0u;
    return c;
}
void mnSlotListsAdd(MnSlotLists* c, MnListNode* node) {
    if (!c || !node || !c->free) return;
    mnListAppend(c->free, node);
    ++c->added;
}
// Moves the first free node to the used list; null means that all slots are taken.
MnListNode* mnSlotListsTake(MnSlotLists* c) {
    MnListNode* n = c ? mnListHead(c->free) : nullptr;
    if (!n) return nullptr;
    mnListRemove(n);
    mnListPrepend(c->used, n);
    return n;
}
void mnSlotListsPut(MnSlotLists* c, MnListNode* node) {
    if (!c || !node) return;
    // A node sits in one list at a time, so it is unlinked from its present list before it joins
    // the free one.
    if (mnListNodeOwner(node)) mnListRemove(node);
    mnListPrepend(c->free, node);
}
void mnSlotListsFree(MnSlotLists* c) {
    if (!c) return;
    // The nodes lie inside the set's slot array, so they are only unlinked here; the array is
    // freed by mnTeamImgSetFree.
    for (MnList* l : {c->used, c->free}) {
        if (!l) continue;
        while (MnListNode* n = mnListHead(l)) mnListRemove(n);
        mnListFree(l);
    }
    if (c->flags & 1) memFree(c);
    else std::memset(c, 0, sizeof *c);
}
MnList* mnSlotListsUsed(const MnSlotLists* c) { return c ? c->used : nullptr; }
int mnSlotListsCount(const MnSlotLists* c) { return c && c->used ? mnListCount(c->used) : 0; }

// ---- the cache

u32 mnTeamImgFileId(EmblemId id, int flag, int size) {
    const Builtin b = builtinOf(id);
    // With flag 1, ids 144 to 353 have no key; the calls from this cache pass 2.
    if (b.category == 1 && flag == 1) return 0;
    if (b.category >= 0) return imsImageKey(mnTeamImgBankClass(size), b.image, b.category);
    if (id >= 354 && id <= 445) return customKey(id, size);
    // Generated emblems: one key per size, so that both sizes can exist at once.
    if (id == 458 || id == 459) return u32(id) + (size ? 28848u : 28532u);
    return 0;
}

void mnTeamImgCacheInit() {
    // An existing bank means the cache is already set up, so a repeated call changes nothing.
    if (gBank) return;
    if (gCache) mnListFree(gCache);
    gCache = mnListCreate();
    gBank = imsGroupNew();
    imsGroupSetVisible(gBank, 0);
    gEdit.base = kEmblemNone;
}

// A successful get adds a reference that the caller must give back with mnTeamImgRelease. Pass 0
// or 1 as size: entries store the value reduced to these, and the search compares it as given.
MnTeamImgEntry* mnTeamImgCacheGet(EmblemId id, int size) {
    if (!gCache) return nullptr;
    for (MnListNode* n = mnListHead(gCache); n; n = mnListNodeNext(n)) {
        auto* e = static_cast<MnTeamImgEntry*>(mnListNodeData(n));
        if (e->id == id && e->size == size) {
            ++e->refs;
            return e;
        }
    }
    MnTeamImgEntry* e = mnTeamImgCreate(id, size);
    // A failed creation is not remembered, so the next get tries again.
    if (e) mnListAppend(gCache, &e->node);
    return e;
}

// Returns the references left. The last one frees the picture, takes the entry out of the cache
// and frees it, so the pointer must not be used after a 0.
int mnTeamImgRelease(MnTeamImgEntry* e) {
    if (!e) return 0;
    if (--e->refs > 0) return e->refs;
    if (e->image) imsGroupRemove(gBank, e->image);
    else txhRelease(txhDeref(e->texture));
    // An entry obtained straight from mnTeamImgCreate was never put in the cache list, hence the
    // test.
    if (mnListNodeOwner(&e->node)) mnListRemove(&e->node);
    memFree(e);
    return 0;
}

MnTeamImgEntry* mnTeamImgCreate(EmblemId id, int size) {
    size = size ? 1 : 0;
    const Builtin b = builtinOf(id);
    if (b.category >= 0) return createBuiltin(id, size, b);
    if (id >= 354 && id <= 445) return createCustom(id, size);
    if (id == 458 || id == 459) return createEdited(id, size);
    return nullptr;
}

int mnTeamImgSetEdit(EmblemId base, int design, const u8* colours) {
    if (base < 0 || base > 459 || design < 0 || design > 11 || !colours) return 0;
    gEdit.base = base;
    gEdit.design = design;
    std::memcpy(gEdit.colours, colours, 8);
    return 1;
}

int mnTeamImgBankClass(int size) { return size == 1 ? 2 : 1; }
int mnTeamImgIsLarge(int sizeClass) { return sizeClass == 2 ? 1 : 0; }
int mnTeamImgCacheCount() { return gCache ? mnListCount(gCache) : 0; }
// Drops the pointers without freeing what they refer to; the next mnTeamImgCacheInit then builds a
// new list and bank.
void mnTeamImgCacheForget() {
    gCache = nullptr;
    gBank = nullptr;
    gEdit = Edit{};
}

// ---- per-screen sets

MnTeamImgSet* mnTeamImgSetNew(int slots) {
    if (slots <= 0) return nullptr;
    auto* set = static_cast<MnTeamImgSet*>(memCallocAny(1, sizeof(MnTeamImgSet)));
    if (!set) return nullptr;
    set->slots = static_cast<MnTeamImgSlot*>(memCallocAny(u32(slots), sizeof(MnTeamImgSlot)));
    if (!set->slots) {
        memFree(set);
        return nullptr;
    }
    set->count = slots;
    mnSlotListsInit(&set->lists);
    for (int i = 0; i < slots; ++i) {
        // The node's data points back to its slot, which is how a list search gets from node to
        // slot. As the nodes are part of the array, it must not move while the lists are in use.
        mnListNodeInit(&set->slots[i].node, &set->slots[i]);
        mnSlotListsAdd(&set->lists, &set->slots[i].node);
    }
    return set;
}

void mnTeamImgSetFree(MnTeamImgSet* set) {
    if (!set) return;
    // Slots that are not in use have a null entry, which mnTeamImgRelease ignores.
    for (int i = 0; i < set->count; ++i) mnTeamImgRelease(set->slots[i].entry);
    mnSlotListsFree(&set->lists);
    memFree(set->slots);
    memFree(set);
}

// Takes the slot before asking the cache, so a full set adds no reference. Attaching the same
// emblem twice uses two slots and two references, and needs two detaches. The result is the
// entry's key, or 0 on failure.
u32 mnTeamImgAttach(MnTeamImgSet* set, EmblemId id, int size) {
    if (!set) return 0;
    MnListNode* n = mnSlotListsTake(&set->lists);
    if (!n) return 0;
    auto* s = static_cast<MnTeamImgSlot*>(mnListNodeData(n));
    MnTeamImgEntry* e = mnTeamImgCacheGet(id, size);
    if (!e) {
        // The slot goes back, or each failed attach would make the set one slot smaller.
        mnSlotListsPut(&set->lists, n);
        return 0;
    }
    s->id = id, s->size = size, s->entry = e;
    return e->key;
}

static int detach(MnTeamImgSet* set, MnTeamImgSlot* s) {
    if (!s) return 0;
    const int left = mnTeamImgRelease(s->entry);
    // Cleared before the slot becomes free, so that mnTeamImgSetFree does not release the same
    // entry a second time.
    s->entry = nullptr;
    mnSlotListsPut(&set->lists, &s->node);
    return left;
}
int mnTeamImgDetach(MnTeamImgSet* set, EmblemId id, int size) { return detach(set, findSlot(set, id, size, 0, false)); }
int mnTeamImgDetachHandle(MnTeamImgSet* set, u32 key) { return detach(set, findSlot(set, 0, 0, key, true)); }

u32 mnTeamImgGetId(MnTeamImgSet* set, EmblemId id, int size, f32 (*corners)[3], f32* rect) {
    MnTeamImgSlot* s = findSlot(set, id, size, 0, false);
    if (!s) return 0;
    fillInfo(set, s->entry, corners, nullptr, rect);
    return s->entry->key;
}

TexHandle* mnTeamImgGetTex(MnTeamImgSet* set, EmblemId id, int size, s16 (*texel)[2], f32* rect) {
    MnTeamImgSlot* s = findSlot(set, id, size, 0, false);
    if (!s) return nullptr;
    fillInfo(set, s->entry, nullptr, texel, rect);
    // The texture is looked up anew on each query, so the answer can change while the emblem stays
    // attached.
    return entryTexture(s->entry);
}

TexHandle* mnTeamImgGetTexByHandle(MnTeamImgSet* set, u32 key, s16 (*texel)[2], f32* rect) {
    MnTeamImgSlot* s = findSlot(set, 0, 0, key, true);
    if (!s) return nullptr;
    fillInfo(set, s->entry, nullptr, texel, rect);
    return entryTexture(s->entry);
}

// Shared by the two info queries, which differ only in how they find the slot. A null info skips
// the corners, but rect is still passed on.
static TexHandle* infoOf(MnTeamImgSet* set, MnTeamImgSlot* s, MnSpriteInfo* info, f32* rect) {
    if (!s) return nullptr;
    fillInfo(set, s->entry, info ? info->corner : nullptr, nullptr, rect);
    return entryTexture(s->entry);
}

TexHandle* mnTeamImgGetInfo(MnTeamImgSet* set, EmblemId id, int size, MnSpriteInfo* info, f32* rect) {
    return infoOf(set, findSlot(set, id, size, 0, false), info, rect);
}

TexHandle* mnTeamImgGetInfoByHandle(MnTeamImgSet* set, u32 key, MnSpriteInfo* info, f32* rect) {
    return infoOf(set, findSlot(set, 0, 0, key, true), info, rect);
}

int mnTeamImgSetClass(const MnTeamImgSet* set) { return set ? set->sizeClass : 0; }
void mnTeamImgSetSetClass(MnTeamImgSet* set, int sizeClass) {
    // A class outside 0 to 2 is ignored and the old one stays.
    if (set && sizeClass >= 0 && sizeClass <= 2) set->sizeClass = sizeClass;
}
int mnTeamImgSetCount(const MnTeamImgSet* set) { return set ? mnSlotListsCount(&set->lists) : 0; }
