/*
 * Keeps a table of image sets, loads their packed pictures from files, and turns single pictures
 * into 8-bit palette textures for sprites. imsLoad requests a file, and imsOnLoaded checks it and
 * relocates its offsets in place. imsSpriteNew finds or makes an ImageRef, which holds a texture
 * handle, and counts the sprite as a user; imsRefPurge later frees refs without users. Groups hold
 * sprites: imsGroupUpdate computes their corners and queues the group, and imsGroupDraw draws it.
 * imsInitTable has to come before loading, byte maps and category sizes.
 */
#include "gfx2d/image_set.h"

#include "console/gu.h"
#include "console/memory.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"
#include "runtime/platform.h"

#include <cstring>

namespace {

constexpr u32 kNoFile = 0xffffffffu;
// Texture keys are given out in runs of 550 for each set with a file: the first such set starts at
// 27000, the next at 27550.
constexpr u32 kFirstSetBase = 27000, kSetBaseStep = 550;
constexpr u32 kScratchpadBytes = 16 * 1024;

// The set table. entries and setBases are heap blocks allocated here; files and aux stay the
// caller's and are only pointed to.
struct Table {
    int count;
    const ImageSetFileEntry* files;
    ImageSetEntry* entries;
    u32* setBases;
    u32 categoryBases[4];
    u32 sizes[3];
    int auxCount;
    const void* aux;
};

Table gT{};
u8** gByteMaps = nullptr;
int gByteMapSize = 0;
ImageRef* gRefHead = nullptr;
ImageRef* gRefTail = nullptr;

// The processor's scratchpad, the decoder's only work memory.
alignas(16) u8 gScratchpad[kScratchpadBytes];

u32 align16(u32 v) { return (v + 15) & ~15u; }
template <class T> T* at(u32 address) { return mem::ptr<T>(address); }

bool validSet(int set) { return set >= 0 && set < gT.count && gT.entries; }

ImageSetCategory* categories(const ImageSetEntry* e) {
    return e->data && e->data->categoryTable ? at<ImageSetCategory>(e->data->categoryTable) : nullptr;
}

// n / d rounded to five decimals in whole numbers: 1 / 3 gives q = 100001 / 3 = 33333 and so
// 0.33333. The callers pass bytes, so n * 100000 cannot overflow.
f32 fiveDecimals(u32 n, u32 d) {
    if (!d) return 0.0f;
    const u32 q = (n * 100000 + d / 2) / d;
    return f32(q / 100000) + f32(q % 100000) / 100000.0f;
}

// Adds `delta` to every non-zero offset (relocating with +base, undoing with -base).
// Pointers are read before they are undone, so the walk always follows addresses.
void shiftOffsets(ImageSetHeader* h, u32 delta, bool undo) {
    if (!h->categoryTable) return;
    if (!undo) h->categoryTable += delta;
    auto* cats = at<ImageSetCategory>(h->categoryTable);
    for (int c = 0; c < kImsCategories; ++c) {
        ImageSetCategory& cat = cats[c];
        if (!cat.records) continue;
        if (!undo) cat.records += delta;
        auto* recs = at<ImageRecord>(cat.records);
        for (u32 i = 0; i < cat.count; ++i) {
            if (recs[i].data) recs[i].data += delta;
            // With a shared palette, the first record is shifted before the others copy it, so all
            // of them hold an address or all hold an offset. A set with perPicturePalette shifts
            // each one on its own.
            if (i == 0 || h->perPicturePalette) {
                if (recs[i].palette) recs[i].palette += delta;
            } else {
                recs[i].palette = recs[0].palette;
            }
        }
        if (undo) cat.records += delta;
    }
    if (undo) h->categoryTable += delta;
}

// Fills the texture coordinates that all pictures of a set share, in the corner order top left,
// top right, bottom left, bottom right. A picture 40 wide in a texture 64 wide has U = 0.625 and a
// texel edge of 40.
void fillEntry(ImageSetEntry* e, ImageSetHeader* h) {
    e->data = h;
    const u8 pw = h->pictureWidth, ph = h->pictureHeight, tw = h->textureWidth, th = h->textureHeight;
    e->header[0] = pw;
    e->header[1] = ph;
    e->header[2] = tw;
    e->header[3] = th;
    const f32 U = fiveDecimals(pw, tw), V = fiveDecimals(ph, th);
    const f32 uv[4][2] = {{0, 0}, {U, 0}, {0, V}, {U, V}};
    const s16 tx[4][2] = {{0, 0}, {s16(pw), 0}, {0, s16(ph)}, {s16(pw), s16(ph)}};
    for (int i = 0; i < 4; ++i) {
        e->uvNorm[i][0] = uv[i][0];
        e->uvNorm[i][1] = uv[i][1];
        e->uvNorm[i][2] = 1.0f;
        e->uvTexel[i][0] = tx[i][0];
        e->uvTexel[i][1] = tx[i][1];
    }
}

void freeSpriteRecord(ImageSprite* s) {
    if (s->ref) imsRefRelease(s->ref);
    memFree(s);
}

}  // namespace

// ---- set table and keys

void imsClear() {
    gT = Table{};
}

void imsResetByteMaps() {
    gByteMaps = nullptr;
    gByteMapSize = 0;
}

void imsReset() {
    imsClear();
    imsResetByteMaps();
    gRefHead = gRefTail = nullptr;
}

void imsClearSetBases() {
    memFree(gT.setBases);
    gT.setBases = nullptr;
    // The category bases go too, so category sizes have to be set again after each imsInitTable.
    std::memset(gT.categoryBases, 0, sizeof gT.categoryBases);
}

void imsSetSetBases(int count, const ImageSetFileEntry* table) {
    imsClearSetBases();
    if (count <= 0 || !table) return;
    gT.setBases = static_cast<u32*>(memCallocAny(u32(count), 4));
    if (!gT.setBases) return;
    u32 next = kFirstSetBase;
    for (int i = 0; i < count; ++i) {
        // A set without a file keeps base 0 and uses up no keys.
        if (table[i].fileId == kNoFile) continue;
        gT.setBases[i] = next;
        next += kSetBaseStep;
    }
}

void imsInitTable(int count, const ImageSetFileEntry* table) {
    if (count <= 0 || !table) return;
    if (gT.entries) {
        memFree(gT.entries);
        gT.entries = nullptr;
        imsClearSetBases();
    }
    gT.count = count;
    gT.files = table;
    gT.entries = static_cast<ImageSetEntry*>(memCallocAny(u32(count), sizeof(ImageSetEntry)));
    if (!gT.entries) gT.count = 0;
    imsSetSetBases(count, table);
}

void imsSetCategorySizes(const u32* s) {
    if (!s) return;
    // Each base is the sum of the sizes before it: sizes 100, 50 and 20 give the bases 0, 100, 150
    // and 170.
    gT.categoryBases[0] = 0;
    gT.categoryBases[1] = s[0];
    gT.categoryBases[2] = s[0] + s[1];
    gT.categoryBases[3] = s[0] + s[1] + s[2];
}

void imsSetCategorySizesFrom(const u32* s) {
    if (!s) return;
    std::memcpy(gT.sizes, s, sizeof gT.sizes);
    imsSetCategorySizes(gT.sizes);
}

void imsSetAuxTable(int count, const void* table) {
    if (!count || !table) return;
    gT.auxCount = count;
    gT.aux = table;
}

int imsGetCount() { return gT.count; }

u32 imsKeyOf(int set, int pictureId, int category) {
    // A key is the picture id plus both bases: picture 7 in a category at 100 of a set at 27550
    // gives 27657. A category or set out of range adds 0.
    const u32 cb = (category >= 0 && category < 4) ? gT.categoryBases[category] : 0;
    const u32 sb = (gT.setBases && set >= 0 && set < gT.count) ? gT.setBases[set] : 0;
    return u32(pictureId) + cb + sb;
}
u32 imsImageKey(int set, int pictureId, int category) { return imsKeyOf(set, pictureId, category); }
u32 imsImageKey0(int set, int pictureId) { return imsKeyOf(set, pictureId, 0); }

void imsInitByteMaps(int size) {
    if (size <= 0 || gT.count <= 0) return;
    gByteMaps = static_cast<u8**>(memCallocAny(u32(gT.count), sizeof(u8*)));
    if (!gByteMaps) return;
    gByteMapSize = size;
    for (int i = 0; i < gT.count; ++i) gByteMaps[i] = static_cast<u8*>(memCallocAny(u32(size), 1));
}

void imsByteMapRelease(int set, int pictureId) {
    if (!gByteMaps || set < 0 || set >= gT.count || pictureId < 0 || pictureId >= gByteMapSize || !gByteMaps[set]) return;
    // Clears bit 0 only; the other bits of the byte are kept.
    gByteMaps[set][pictureId] &= u8(~1u);
}

u8* imsByteMap(int set) { return (gByteMaps && set >= 0 && set < gT.count) ? gByteMaps[set] : nullptr; }

const ImageSetFileEntry* imsBootFileTable() {
    static const ImageSetFileEntry kTable[3] = {{kNoFile, 0}, {0x10243, 0}, {0x10247, 0}};
    return kTable;
}

// ---- loading and data

void imsLoad(int set, const ImsHeapPair* heaps) {
    if (!gT.files || !validSet(set) || imsIsLoaded(set)) return;
    const s32 cur = memGetCurrentHeap();
    const FileLoadOptions o{0, 0, 0, heaps ? heaps->load : cur, heaps ? heaps->keep : cur};
    const s32 word = set;
    fileLoadEx(gT.files[set].fileId, imsOnLoaded, &word, 4, &o);
}

void imsLoadCur(int set) { imsLoad(set, nullptr); }

// Takes over the arrived block, which ends up either in the entry or freed.
void imsOnLoaded(const FileLoadResult* r) {
    if (!r || !r->data) return;
    s32 set;
    std::memcpy(&set, r->callerData, 4);
    void* data = mem::ptr<void>(r->data);
    // A second copy of a loaded set, or a file that does not hold together, is dropped.
    if (!validSet(set) || gT.entries[set].data || !imsCheckFile(data, r->size)) {
        memFree(data);
        return;
    }
    gT.entries[set].size = s32(r->size);
    imsRelocate(&gT.entries[set], data);
}

void imsUnload(int set) {
    if (!validSet(set) || !gT.entries[set].data) return;
    memFree(gT.entries[set].data);
    gT.entries[set].data = nullptr;
}

int imsIsLoaded(int set) { return validSet(set) && gT.entries[set].data ? 1 : 0; }
void* imsGetData(int set) { return imsIsLoaded(set) ? gT.entries[set].data : nullptr; }
s32 imsGetDataSize(int set) { return imsIsLoaded(set) ? gT.entries[set].size : 0; }
ImageSetEntry* imsGetEntry(int set) { return imsIsLoaded(set) ? &gT.entries[set] : nullptr; }
ImageSetEntry* imsGetEntryAny(int set) { return validSet(set) ? &gT.entries[set] : nullptr; }

// Checks an image that still holds file offsets, before imsRelocate makes addresses of them. The
// parts are copied out with memcpy, so the block itself needs no alignment here.
int imsCheckFile(const void* data, u32 size) {
    if (!data || size < sizeof(ImageSetHeader)) return 0;
    const u8* b = static_cast<const u8*>(data);
    ImageSetHeader h;
    std::memcpy(&h, b, sizeof h);
    if (!h.pictureWidth || !h.pictureHeight || h.pictureWidth > h.textureWidth || h.pictureHeight > h.textureHeight) return 0;
    if (h.capacity < u32(h.pictureWidth) * h.pictureHeight) return 0;
    // A set without a category table is accepted; imsFindImage then gives null for its pictures.
    if (!h.categoryTable) return 1;
    const u32 ct = h.categoryTable;
    if (ct < sizeof(ImageSetHeader) || ct % 4 || ct > size || size - ct < kImsCategories * sizeof(ImageSetCategory)) return 0;
    // Relocation rewrites the category table and the records in place: no two of them may overlap.
    u32 spans[kImsCategories + 1][2] = {{ct, ct + kImsCategories * u32(sizeof(ImageSetCategory))}};
    int nSpans = 1;
    for (int c = 0; c < kImsCategories; ++c) {
        ImageSetCategory cat;
        std::memcpy(&cat, b + ct + c * sizeof cat, sizeof cat);
        if (!cat.records) continue;
        // Dividing the room left by the record size avoids multiplying a count that has not been
        // checked yet.
        if (cat.records % 4 || cat.records > size || (size - cat.records) / sizeof(ImageRecord) < cat.count) return 0;
        const u32 lo = cat.records, hi = cat.records + cat.count * u32(sizeof(ImageRecord));
        if (lo < sizeof(ImageSetHeader)) return 0;
        for (int k = 0; k < nSpans; ++k)
            if (lo < spans[k][1] && spans[k][0] < hi) return 0;
        spans[nSpans][0] = lo;
        spans[nSpans][1] = hi;
        ++nSpans;
        for (u32 i = 0; i < cat.count; ++i) {
            ImageRecord rec;
            std::memcpy(&rec, b + cat.records + i * sizeof rec, sizeof rec);
            if (rec.data && (rec.data > size || size - rec.data < rec.packedSize)) return 0;
            // With a shared palette only the first record's offset matters, because relocation
            // overwrites the others with it. The 1024 bytes are 256 colours of 4 bytes.
            if ((i == 0 || h.perPicturePalette) && rec.palette && (rec.palette > size || size - rec.palette < 1024))
                return 0;
        }
    }
    return 1;
}

void imsRelocate(ImageSetEntry* e, void* data) {
    if (!e || !data) return;
    auto* h = static_cast<ImageSetHeader*>(data);
    e->data = h;
    shiftOffsets(h, mem::addrOf(data), false);
    fillEntry(e, h);
}

void imsUnrelocate(ImageSetEntry* e) {
    if (!e || !e->data) return;
    // The delta is the address negated modulo 2^32, so adding it subtracts the base. The entry
    // still points at the block, which now holds offsets.
    shiftOffsets(e->data, 0u - mem::addrOf(e->data), true);
}

void imsMoveData(int set, void* newAddress) {
    const u32 to = mem::addrOf(newAddress);
    if (!to || to % 16 || !imsIsLoaded(set)) return;
    ImageSetEntry* e = &gT.entries[set];
    const u32 from = mem::addrOf(e->data);
    if (to == from || (to > from ? to - from : from - to) < 16) return;
    // The refs go first, because imsRefsShift finds them by the old data address. Then the offsets
    // are restored, the block is copied, with memmove as the ranges may overlap, and it is
    // relocated for its new place.
    imsRefsShift(from, to);
    imsUnrelocate(e);
    std::memmove(newAddress, e->data, u32(e->size));
    e->data = static_cast<ImageSetHeader*>(newAddress);
    imsRelocate(e, newAddress);
}

// Gives null when the set, the category or its records are missing, but an unknown id gives the
// first record, so that picture stands in for it. The search needs the records in ascending id
// order.
ImageRecord* imsFindImage(int set, int pictureId, int category) {
    ImageSetEntry* e = imsGetEntry(set);
    if (!e || category < 0 || category >= kImsCategories) return nullptr;
    ImageSetCategory* cats = categories(e);
    if (!cats || !cats[category].records || !cats[category].count) return nullptr;
    auto* recs = at<ImageRecord>(cats[category].records);
    int lo = 0, hi = int(cats[category].count) - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (int(recs[mid].id) < pictureId) lo = mid + 1;
        else hi = mid;
    }
    return int(recs[lo].id) == pictureId ? &recs[lo] : &recs[0];
}

// ---- cache

int imsDecodePicture(ImageRef* ref) {
    // Unpacks one picture into the texture through the scratchpad, which holds three areas in
    // turn: the packed bytes, the unpacked bytes, and the picture padded to texture rows. The
    // later two start on 16-byte boundaries: 1000 packed bytes put the unpacked area at 1008, and
    // 4096 unpacked bytes put the third at 5104. The result is 0 if an area does not fit or the
    // data comes out too short.
    if (!ref || !ref->record || !ref->handle) return 0;
    const ImageSetHeader* h = ref->entry->data;
    const ImageRecord* rec = ref->record;
    TexImage* tex = ref->handle->texture;
    const u32 packed = rec->packedSize, pw = h->pictureWidth, ph = h->pictureHeight;
    const u32 pitch = txmLevelRowBytes(tex, 0), texBytes = txmLinearBytes(tex);
    const u32 target = align16(packed);
    if (!rec->data || target > kScratchpadBytes || kScratchpadBytes - target < h->capacity) return 0;
    std::memcpy(gScratchpad, at<u8>(rec->data), packed);
    // Goes in as the room for the output and is read afterwards as the length unpacked.
    u32 lengths[2] = {h->capacity, 0};
    if (packInflate(gScratchpad, gScratchpad + target, packed, 0, lengths) != 0 || lengths[0] < pw * ph) return 0;
    const u32 area = target + align16(lengths[0]);
    if (area > kScratchpadBytes || kScratchpadBytes - area < texBytes) return 0;
    u8* picture = gScratchpad + area;
    std::memset(picture, 0, texBytes);
    // Rows are copied one at a time because the unpacked rows are pw bytes apart and the texture
    // rows pitch bytes.
    for (u32 y = 0; y < ph; ++y) std::memcpy(picture + y * pitch, gScratchpad + target + y * pw, pw);
    txmSetPixels(tex, picture);
    return 1;
}

// Makes the texture for a picture and links its ref. The new ref has no users yet; whoever holds
// on to it has to call imsRefRetain, or the next imsRefPurge frees it.
ImageRef* imsRefNew(int set, int pictureId, int category) {
    ImageSetEntry* e = imsGetEntry(set);
    if (!e) return nullptr;
    ImageRecord* rec = imsFindImage(set, pictureId, category);
    if (!rec) return nullptr;
    const u32 key = imsKeyOf(set, pictureId, category);
    // A key that already has a texture is not given a second one.
    if (txhFind(key)) return nullptr;
    auto* ref = static_cast<ImageRef*>(memCallocAny(1, sizeof(ImageRef)));
    if (!ref) return nullptr;
    ref->entry = e;
    ref->record = rec;
    ref->set = set;
    ref->pictureId = pictureId;
    ref->category = u8(category);
    TexImage* tex = txmCreate(nullptr, key, kTexKindT8, e->data->textureWidth, e->data->textureHeight);
    ref->handle = tex ? txhAcquire(tex) : nullptr;
    if (!ref->handle) {
        memFree(tex);
        memFree(ref);
        return nullptr;
    }
    if (rec->palette) txmSetClutPs2(tex, at<u8>(rec->palette));
    if (!imsDecodePicture(ref)) {
        txhRelease(ref->handle);
        memFree(ref);
        return nullptr;
    }
    // Linked last, so a failure above leaves nothing in the list.
    imsRefLink(ref);
    return ref;
}

ImageRef* imsRefFind(int set, int pictureId, int category) {
    for (ImageRef* r = gRefHead; r; r = r->next)
        if (r->set == set && r->pictureId == pictureId && r->category == category) return r;
    return nullptr;
}

ImageRef* imsRefFirst() { return gRefHead; }

void imsRefLink(ImageRef* r) {
    if (!r) return;
    r->prev = gRefTail;
    r->next = nullptr;
    if (gRefTail) gRefTail->next = r;
    else gRefHead = r;
    gRefTail = r;
}

// The head and tail move only if they point at this ref, so a ref with no links that is not in the
// list leaves the list as it is.
void imsRefUnlink(ImageRef* r) {
    if (!r) return;
    if (r->prev) r->prev->next = r->next;
    else if (gRefHead == r) gRefHead = r->next;
    if (r->next) r->next->prev = r->prev;
    else if (gRefTail == r) gRefTail = r->prev;
    r->prev = r->next = nullptr;
}

void imsRefRetain(ImageRef* r) {
    if (r) ++r->users;
}
void imsRefRelease(ImageRef* r) {
    // Stops at zero and frees nothing; that is left to imsRefPurge.
    if (r && r->users) --r->users;
}

void imsRefFree(ImageRef* r) {
    if (!r) return;
    if (r->category == 3) imsByteMapRelease(r->set, r->pictureId);
    txhRelease(r->handle);
    imsRefUnlink(r);
    memFree(r);
}

void imsRefPurge() {
    for (ImageRef* r = gRefHead; r;) {
        ImageRef* n = r->next;
        // keep holds a ref in the list even without users.
        if (!r->users && !r->keep) imsRefFree(r);
        r = n;
    }
}

// Moves the record pointers of refs into a moved block. The unsigned difference wraps for a move
// down: from 0x2000 to 0x1000, a record at 0x2040 ends at 0x1040.
void imsRefsShift(u32 oldAddress, u32 newAddress) {
    for (ImageRef* r = gRefHead; r; r = r->next)
        if (r->entry && mem::addrOf(r->entry->data) == oldAddress)
            r->record = mem::ptr<ImageRecord>(mem::addrOf(r->record) + (newAddress - oldAddress));
}

const s16 (*imsGetUvTexel(const ImageRef* r))[2] { return r && r->entry ? r->entry->uvTexel : nullptr; }
const f32 (*imsGetUvNorm(const ImageRef* r))[3] { return r && r->entry ? r->entry->uvNorm : nullptr; }

// ---- sprites and groups

ImageSprite* imsSpriteNew(int set, int pictureId, int category) {
    ImageRef* ref = imsRefFind(set, pictureId, category);
    if (!ref) ref = imsRefNew(set, pictureId, category);
    if (!ref) return nullptr;
    auto* s = static_cast<ImageSprite*>(memCallocAny(1, sizeof(ImageSprite)));
    if (!s) return nullptr;
    s->set = set;
    s->pictureId = pictureId;
    s->ref = ref;
    imsRefRetain(ref);
    const f32 w = ref->entry->header[0], h = ref->entry->header[1];
    // Same corner order as in fillEntry, since corners and texel coordinates are paired by index.
    const f32 c[4][4] = {{0, 0, 0, 0}, {w, 0, 0, 0}, {0, h, 0, 0}, {w, h, 0, 0}};
    std::memcpy(s->corners, c, sizeof c);
    std::memset(s->colour, 255, 4);
    std::memset(s->ps2Colour, 128, 4);
    s->ps2One = 1.0f;
    s->scale[0] = s->scale[1] = s->scale[2] = 1.0f;
    s->category = u8(category);
    // The sprite starts hidden, since visible was zeroed; the dirty bit has its screen corners
    // computed by the first geometry update that finds it visible.
    s->dirty = 1;
    return s;
}

void imsSpriteFree(ImageSprite* s) {
    if (s) freeSpriteRecord(s);
}

void imsSpriteSetAlpha(ImageSprite* s, u8 a) {
    if (!s) return;
    s->colour[3] = a;
    // Halves to the 0..128 scale, with 255 singled out so that it reaches 128: 254 gives 127 and
    // 100 gives 50.
    s->ps2Colour[3] = a == 255 ? 128 : u8(a >> 1);
}

void imsSpriteSetVisible(ImageSprite* s, int on) {
    if (s) s->visible = u8(on);
}

void imsSpriteSetBackfaceTest(ImageSprite* s, int on) {
    // Bit 0 asks for the test; bit 1 holds its result and is left alone.
    if (s) s->cull = u8(on ? (s->cull | 1) : (s->cull & ~1u));
}

void imsSpriteSetPos(ImageSprite* s, const f32* p) {
    if (!s || !p) return;
    std::memcpy(s->pos, p, sizeof s->pos);
    s->dirty |= 1;
}

ImageSpriteGroup* imsGroupNew() {
    auto* g = static_cast<ImageSpriteGroup*>(memCallocAny(1, sizeof(ImageSpriteGroup)));
    if (!g) return nullptr;
    g->visible = 1;
    g->layer = u8(rqDefaultLayer());
    // All bits set, so the first geometry update computes the visible sprites and sets the entry
    // size.
    g->flags = 255;
    g->entry = rqEntryNew();
    rqEntrySet(g->entry, g, imsGroupDraw);
    g->node = rqAddFrameNode(g, imsGroupUpdate);
    return g;
}

void imsGroupFree(ImageSpriteGroup* g) {
    if (!g) return;
    for (ImageSprite* s = g->first; s;) {
        ImageSprite* n = s->next;
        freeSpriteRecord(s);
        s = n;
    }
    rqFreeFrameNode(g->node);
    rqEntryFree(g->entry);
    memFree(g);
}

ImageSprite* imsGroupAdd(ImageSpriteGroup* g, int set, int pictureId, int category) {
    if (!g) return nullptr;
    ImageSprite* s = imsSpriteNew(set, pictureId, category);
    if (!s) return nullptr;
    s->group = g;
    s->prev = g->last;
    if (g->last) g->last->next = s;
    else g->first = s;
    g->last = s;
    ++g->count;
    g->flags |= 2;
    return s;
}

// Frees the sprite as well as unlinking it, and gives the one after it, so a caller can remove
// sprites while walking the list.
ImageSprite* imsGroupRemove(ImageSpriteGroup* g, ImageSprite* s) {
    if (!g || !s || s->group != g) return nullptr;
    ImageSprite* next = s->next;
    if (s->prev) s->prev->next = s->next;
    else g->first = s->next;
    if (s->next) s->next->prev = s->prev;
    else g->last = s->prev;
    --g->count;
    g->flags |= 2;
    freeSpriteRecord(s);
    return next;
}

void imsGroupSetAlpha(ImageSpriteGroup* g, u8 a) {
    if (!g) return;
    for (ImageSprite* s = g->first; s; s = s->next) imsSpriteSetAlpha(s, a);
}

void imsGroupSetVisible(ImageSpriteGroup* g, int on) {
    if (g) g->visible = u8(on);
}

void imsGroupSetPos(ImageSpriteGroup* g, const f32* p) {
    if (!g || !p) return;
    std::memcpy(g->pos, p, sizeof g->pos);
    // Bit 0 has the visible sprites of the group computed again, since their positions are
    // relative to it.
    g->flags |= 1;
}

void imsGroupUpdate(void* p) {
    auto* g = static_cast<ImageSpriteGroup*>(p);
    if (!g || !g->visible || !g->first) return;
    // Screen corners are computed only in frames with this flag; the queuing below happens in
    // other frames too, with the corners already stored.
    if (rqGetFrameFlags() & RQ_FRAME_GEOMETRY) {
        for (ImageSprite* s = g->first; s; s = s->next) {
            if (!s->visible || !((s->dirty & 1) || (g->flags & 1))) continue;
            const f32 o[4] = {g->pos[0] + s->pos[0], g->pos[1] + s->pos[1], g->pos[2] + s->pos[2], 1.0f};
            rqTransformVerts(s->screen, s->corners, o, s->scale, s->rotation, 4);
            if ((s->cull & 1) && txhWindingTest(s->screen, 0)) s->cull |= 2;
            s->dirty &= u8(~1u);
        }
        if (g->flags & 2) rqEntrySetSize(g->entry, 16);
        g->flags = 0;
    }
    rqEnqueueLayer0(g->entry, g->pos[2]);
}

void imsGroupDrawSprites(ImageSpriteGroup* g) {
    // Laid out as the vertex format in the draw call expects: two 16-bit texel coordinates, then
    // three floats, 16 bytes in all.
    struct V { u16 u, v; f32 x, y, z; };
    sceGuShadeModel(0);
    for (ImageSprite* s = g->first; s; s = s->next) {
        if (s->visible && !(s->cull & 2) && s->ref && gfxBindTextureAlias(txhGetId(s->ref->handle))) {
            auto* v = static_cast<V*>(sceGuGetMemory(2 * sizeof(V)));
            if (v) {
                const s16(*t)[2] = s->ref->entry->uvTexel;
                // A GU sprite is given by two opposite corners, so only 0 and 3 of the four are
                // used.
                v[0] = {u16(t[0][0]), u16(t[0][1]), rqGuX(s->screen[0]), rqGuY(s->screen[0]), rqGuZ(s->screen[0])};
                v[1] = {u16(t[3][0]), u16(t[3][1]), rqGuX(s->screen[3]), rqGuY(s->screen[3]), rqGuZ(s->screen[3])};
                // Red goes in the lowest byte: 255, 128, 0 with alpha 64 gives 0x400080FF.
                sceGuColor(u32(s->colour[0]) | u32(s->colour[1]) << 8 | u32(s->colour[2]) << 16 | u32(s->colour[3]) << 24);
                sceGuDrawArray(GU_SPRITES, GU_TEXTURE_16BIT | GU_VERTEX_32BITF | GU_TRANSFORM_2D, 2, nullptr, v);
            }
        }
        s->cull &= u8(~2u);
    }
}

void imsGroupDraw(void* p) {
    auto* g = static_cast<ImageSpriteGroup*>(p);
    if (g && g->first) imsGroupDrawSprites(g);
}
