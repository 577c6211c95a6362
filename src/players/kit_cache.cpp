/*
 * Keeps up to four composed kits in texture slots and shares them between characters whose kit
 * blocks match. chrKitTexAcquire looks for the cheapest match, and otherwise queues the files of a
 * new kit, which submit hands to the loader together. The load callbacks find their entry again
 * through an address in the caller data, draw into the slot's textures, and the last one marks the
 * entry ready. An entry's state is 0 when free, 1 while loading and 2 when composed; its user
 * count and the per-character table decide when it may be replaced. Packed glyph files are kept
 * per slot so that the textures can be rebuilt without loading.
 */
#include "players/kit_cache.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "players/character_pools.h"
#include "players/character_record.h"
#include "players/kit_file.h"
#include "players/kit_texture_buffers.h"
#include "players/shared_data.h"
#include "players/shirt_text.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <cstring>

namespace {

// table holds, by character index, the address of the entry that character wears, or 0. counter is
// where the round-robin search in newEntry last stopped. The kept fields are base addresses of
// four equal parts, one per slot.
struct KitTexState {
    KitCompositionEntry entries[4];
    u32 table[23];
    u8 counter;
    u8 releaseFlag;
    u8 pad[2];
    s32 texHeap;
    u32 keptNames, keptNumbers, keptSmall;
    u32 parts;   // 8 KitPartRecords, or 0
};

KitTexState* st() {
    static KitTexState* s = mem::staticRecord<KitTexState>();
    return s;
}

struct Job {
    FileId id;
    FileLoadCallback cb;
    u32 data[2];
    u32 len;
};
// A new kit queues at most one small picture, two glyph files and eight parts, 11 jobs in all, so
// 12 places are enough.
Job gJobs[12];
int gJobCount = 0;
KitLoadFn gLoad = fileLoadEx;
// The entries' pending list holds 16 bits of each id; the whole ids are kept here.
FileId gPendingIds[4][13];

constexpr u32 kPartBase[8] = {0x1057e, 0x105b4, 0x105b4, 0x105b4, 0x105b4, 0x10592, 0x10606, 0x1057f};

bool sameBytes(const u8* a, const u8* b, int from, int to) { return std::memcmp(a + from, b + from, size_t(to - from)) == 0; }
bool hasMarks(const u8* b) { return b[KAB_MODEL_TYPE] == 1 || b[KAB_MODEL_TYPE] == 2; }
// Bytes 32 to 71 and the model type must agree. The mark bytes count just for model types 1 and 2,
// and testing a alone is enough because the types are equal by then.
bool sameDesign(const u8* a, const u8* b) {
    if (!sameBytes(a, b, 32, 72) || a[KAB_MODEL_TYPE] != b[KAB_MODEL_TYPE]) return false;
    return !hasMarks(a) || sameBytes(a, b, KAB_MARK_A, KAB_MARK_LAYOUT + 1);
}
// The bank index and kit choice belong here because, with style 0, the glyph file numbers are
// worked out from them.
bool sameStyles(const u8* a, const u8* b) {
    return kitBlock16(a, KAB_BANK_INDEX) == kitBlock16(b, KAB_BANK_INDEX) && a[KAB_NUMBER_STYLE] == b[KAB_NUMBER_STYLE] &&
           a[KAB_NAME_STYLE] == b[KAB_NAME_STYLE] && a[KAB_KIT_CHOICE] == b[KAB_KIT_CHOICE] &&
           a[KAB_KIT_CHOICE_2] == b[KAB_KIT_CHOICE_2];
}
bool sameColours(const u8* a, const u8* b) { return sameBytes(a, b, KAB_COLOURS, KAB_COLOURS + 46); }

// Turns a stored address back into an entry by comparison, so 0 or any address that is not one of
// the four gives null and is not followed.
KitCompositionEntry* entryAt(u32 addr) {
    for (KitCompositionEntry& e : st()->entries)
        if (mem::addrOf(&e) == addr) return &e;
    return nullptr;
}

// An entry may be altered when it is composed and nobody else wears it: the character's own use is
// allowed for, so one user is fine if it is this character.
bool usable(const KitCompositionEntry* e, const CharacterRecord* c) {
    const bool own = c->index < 23 && st()->table[c->index] == mem::addrOf(e);
    return e->state == 2 && (own ? e->users < 2 : e->users == 0);
}

void cancelEntry(KitCompositionEntry* e) {
    // Works on loading entries alone. A composed entry keeps its state and picture, so a kit
    // nobody wears can still be matched later.
    if (e->state != 1) return;
    const u32 slot = u32(e - st()->entries);
    for (int i = 0; i < e->pendingCount && i < 13; ++i) fileCancel(gPendingIds[slot][i]);
    e->pendingCount = 0;
    e->block[KAB_KIND] = 4;
    e->state = 0;
}

// Every queued file is pending, so that a cancelled entry gets no late
// drawing from a file of its old kit.
void addPending(KitCompositionEntry* e, FileId id) {
    if (e->pendingCount >= 13) return;
    gPendingIds[e - st()->entries][e->pendingCount] = id;
    // The list's 16 bits would turn 0x21a3d into 0x1a3d, which is why cancelEntry uses
    // gPendingIds.
    e->pending[e->pendingCount++] = u16(id);
}

// The caller words come back in the load result. Most callbacks expect the entry or record address
// in word 0; part callbacks expect the part number there and the entry in word 1, hence their
// length of 8.
void queue(KitCompositionEntry* e, FileId id, FileLoadCallback cb, u32 word0, u32 word1 = 0, u32 len = 4) {
    if (gJobCount >= 12) {
        logf("kit: the job list is full (file %05x dropped)", id);
        return;
    }
    gJobs[gJobCount++] = Job{id, cb, {word0, word1}, len};
    if (e) addPending(e, id);
}

// The loads end after the kinds were bound: the wearers' names and numbers
// are drawn as soon as their kit is there.
void ready(KitCompositionEntry* e) {
    e->state = 2;
    logf("kit: slot %u composed (kind %u)", e->slot, e->block[KAB_KIND]);
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get())
        if (c->index < 23 && st()->table[c->index] == mem::addrOf(e) && c->modelState == 2 && c->instance.get()) {
            chrUpdateNumberTexture(c);
            chrUpdateNameTexture(c);
        }
}

void submit(KitCompositionEntry* e) {
    if (gJobCount == 0) {
        ready(e);
        return;
    }
    const FileLoadOptions opts{FILE_LOAD_UNCHANGED, 0, 0, 0, 0};
    const int n = gJobCount;
    // The count is reset before the first load starts, so a callback that runs inside gLoad finds
    // an empty list.
    gJobCount = 0;
    for (int i = 0; i < n; ++i) {
        const Job& j = gJobs[i];
        // The last job gets the variant of its callback that also marks the entry ready. This
        // relies on the files being delivered in the order they were queued.
        const FileLoadCallback cb = i == n - 1 ? chrKitTexCompleting(j.cb) : j.cb;
        if (!gLoad(j.id, cb, j.data, j.len, &opts)) logf("kit: the load of file %05x was refused", j.id);
    }
}

// Stand-ins for the character textures that are not there yet, in the
// volatile block (heap 0) or on the given heap; null when there is no room.
TexImage* ensureTex(u32 id, int kind, int w, int h, bool clut, s32 heap) {
    // A texture already registered under the id wins, whatever its size, so calling this again for
    // a slot is harmless.
    if (TexImage* t = txmFind(id)) return t;
    const u32 bytes = u32(clut ? txmBytesWithClut(kind, w, h) : txmBytesNoClut(kind, w, h));
    void* buf = heap > 0 ? memAlloc(heap, bytes) : gfxVolatileAllocBottom(bytes);
    if (!buf) {
        logf("kit: no room for texture %u", id);
        return nullptr;
    }
    std::memset(buf, 0, bytes);
    TexImage* t = clut ? txmCreate(buf, id, kind, w, h) : txmCreateNoClut(buf, id, kind, w, h);
    if (!t || txmRegister(t) != 0) {
        // A heap buffer has to be given back by hand; one from the volatile block is not freed
        // singly here.
        if (heap > 0) memFree(buf);
        return nullptr;
    }
    return t;
}

// The slot's textures, made when the character textures have not made them,
// so a slot can always be composed.
void ensureSlotTextures(u32 s) {
    const s32 heap = st()->texHeap;
    // The two drawing copies go on the texture heap while the working textures go in the volatile
    // block. chrRestoreCompositeTextures depends on this split when it copies the former back into
    // the latter.
    ensureTex(KIT_TEX_QUARTER_DRAW + s, kTexKindT8, 128, 64, false, heap);
    ensureTex(KIT_TEX_EIGHTH_DRAW + s, kTexKindT8, 64, 32, true, heap);
    ensureTex(KIT_TEX_FULL + s, kTexKindT8, 512, 256, false, 0);
    ensureTex(KIT_TEX_QUARTER + s, kTexKindT8, 128, 64, false, 0);
    ensureTex(KIT_TEX_EIGHTH + s, kTexKindT8, 64, 32, true, 0);
    ensureTex(KIT_TEX_SMALL + s, kTexKindT8, 32, 32, true, 0);
    // A size of 0 by 0 makes a texture that carries a palette and no pixels.
    ensureTex(KIT_TEX_MARK_PAL + s, kTexKindT8, 0, 0, true, 0);
    ensureTex(KIT_TEX_NUMBERS + s, kTexKindT4, 256, 128, true, 0);
    ensureTex(KIT_TEX_NAMES + s, kTexKindT4, 256, 64, true, 0);
    for (u32 id : {KIT_TEX_NUMBER_PAL_A, KIT_TEX_NUMBER_PAL_B, KIT_PAL_NAME, KIT_PAL_NUMBER_A, KIT_PAL_NUMBER_B, KIT_PAL_NUMBER_C})
        ensureTex(id + s, kTexKindT4, 0, 0, true, 0);
    // the players' names and numbers
    for (u32 n = 1; n <= 22; ++n) {
        ensureTex(kShirtNameTex + n, kTexKindT4, 256, 64, false, 0);
        ensureTex(kShirtNumberTex + n, kTexKindT4, 64, 64, false, 0);
    }
    ensureTex(kShirtNumberAtlas, kTexKindT4, 256, 128, false, 0);
}

u32 bankPosOf(const u8* b) { return chrKitTexBankPosition(kitBlock16(b, KAB_BANK_INDEX)); }

void glyphJobs(KitCompositionEntry* e) {
    const u8* b = e->block;
    const u32 s = e->slot;
    // Another composed slot with the same styles already holds the glyphs, so they are copied and
    // nothing is queued.
    for (KitCompositionEntry& r : st()->entries) {
        if (&r == e || r.state != 2 || !sameStyles(r.block, b)) continue;
        // Reuse the other slot's sheets; 4035 too, or numbers of style 0 lose a palette.
        for (u32 id : {KIT_TEX_NUMBERS, KIT_TEX_NUMBER_PAL_A, KIT_TEX_NAMES, KIT_TEX_NUMBER_PAL_B})
            txmCopyImage(txmFind(id + s), txmFind(id + r.slot));
        KitTexState* k = st();
        // Each slot needs its own copy of the packed file, because the other slot may be given a
        // new kit later. The result is 0 when there is no source, no room reserved, or the file
        // exceeds one part.
        auto copyKept = [](u32 from, u32 to, u32 cap) -> u32 {
            if (!from || !to) return 0;
            const auto* h = mem::ptr<const PackedHeader>(from);
            const u32 len = h->storedSize + kPackedHeaderSize;
            if (len > cap) return 0;
            std::memmove(mem::ptr(to), mem::ptr(from), len);
            return to;
        };
        e->keptNumbers = copyKept(r.keptNumbers, k->keptNumbers ? k->keptNumbers + s * kKitKeptNumberBytes : 0, kKitKeptNumberBytes);
        e->keptNames = copyKept(r.keptNames, k->keptNames ? k->keptNames + s * kKitKeptNameBytes : 0, kKitKeptNameBytes);
        // The copied sheets are untinted, so the palettes are made anew from this entry's own
        // colours.
        chrKitTexRefreshSlotPalettes(e);
        return;
    }
    const s16 ref = s16(kitBlock16(b, KAB_DESIGN_REF));
    // A bank kit takes three files in a row: picture, numbers, names. At bank position 30 with the
    // second kit choice, pos is 33, the numbers are file 0x21a5e and the names 0x21a5f.
    const u32 pos = bankPosOf(b) + 3u * b[KAB_KIT_CHOICE];
    const u8 ns = b[KAB_NUMBER_STYLE], ms = b[KAB_NAME_STYLE];
    // Style files count from 1, so number style 8 is file 0x11951. The bank's own glyphs are used
    // for style 0 with a reference that is not negative.
    const FileId numbers = (ns != 0 || ref < 0) ? 0x1194a + ns - 1 : 0x21a3d + pos;
    const FileId names = (ms != 0 || ref < 0) ? 0x11956 + ms - 1 : 0x21a3e + pos;
    // Cleared until the new file arrives, so a restore in between does not bring back the old
    // kit's glyphs.
    e->keptNumbers = 0;
    queue(e, numbers, chrKitTexOnNumberGlyphs, mem::addrOf(e));
    e->keptNames = 0;
    queue(e, names, chrKitTexOnNameGlyphs, mem::addrOf(e));
}

KitPartRecord* partRecords() { return st()->parts ? mem::ptr<KitPartRecord>(st()->parts) : nullptr; }

void drawRecord(KitCompositionEntry* e, KitPartRecord* r, int k) {
    // Records not used by this kit, still loading, or delivered without data are passed over. The
    // packed data stays in the record, ready for the next kit with the same part.
    if (!r->use || r->loadState != 2 || !r->data) return;
    int noRoom = 0;
    void* set = chrKitTexExpandPart(mem::ptr(r->data), r->size, 1, &noRoom);
    if (!set) {
        logf(noRoom ? "kit: no room to expand preloaded part %d" : "kit: preloaded part %d is damaged", k);
        return;
    }
    chrKitTexDrawPart(e, set, chrKitFileExpandedSize(mem::ptr(r->data)), k);
    chrKitTexFreeExpansion(set);
}

void drawAllRecords(KitCompositionEntry* e) {
    KitPartRecord* recs = partRecords();
    if (!recs) return;
    // Index order matters: the base, part 0, goes down first and later parts are drawn over it.
    for (int k = 0; k < 8; ++k) drawRecord(e, &recs[k], k);
}

void finishParts(KitCompositionEntry* e) {
    // Marks go on after the parts, and the drawing copies are taken last so that they include
    // both.
    chrKitTexDrawMarks(e);
    chrKitTexDrawingCopies(e);
}

void compose(KitCompositionEntry* e) {
    const u8* b = e->block;
    const u32 s = e->slot;
    switch (b[KAB_KIND]) {
    case 0: {
        const FileId kit = 0x21a3c + chrKitTexBankPosition(u32(kitBlock32(b, KAB_BASE_DESIGN)));
        queue(e, kit, chrKitTexOnComposeFile, mem::addrOf(e));
        // Parts 5 and 6 may come from another bank kit. A negative number means none, and one that
        // leads to the kit's own file is skipped because that picture is already queued.
        for (int k : {5, 6}) {
            const s32 w = kitBlock32(b, KAB_PART_DESIGNS + 4 * (k - 1));
            if (w < 0) continue;
            const FileId f = 0x21a3c + chrKitTexBankPosition(u32(w));
            if (f != kit) queue(e, f, chrKitTexOnPart, u32(k), mem::addrOf(e), 8);
        }
        break;
    }
    case 1: {
        // The slot may still hold another kit, so the palette is rebuilt and the pixels are
        // cleared before any part is drawn.
        txmCopyClut(txmFind(KIT_TEX_EIGHTH + s), txmFind(KIT_TEX_BASE_PALETTE));
        chrKitTexApplyPalette(e);
        for (u32 id : {KIT_TEX_FULL, KIT_TEX_QUARTER, KIT_TEX_EIGHTH}) txmClearPixels(txmFind(id + s));
        KitPartRecord* recs = partRecords();
        if (!recs) {
            for (int k = 0; k < 8; ++k)
                if (const u32 f = chrKitTexPartFile(b, k)) queue(e, f, chrKitTexOnPart, u32(k), mem::addrOf(e), 8);
            break;
        }
        // The small picture and glyph files may be queued already, so the test below compares with
        // this count and not with 0.
        const int before = gJobCount;
        for (int k = 0; k < 8; ++k) {
            KitPartRecord& r = recs[k];
            r.use = 0;
            r.entry = mem::addrOf(e);
            const u32 f = chrKitTexPartFile(b, k);
            if (!f) continue;
            r.use = 1;
            // A record that already has this file is used as it is; a different design replaces
            // the file number and sets the record to loading, which keeps drawRecord away until
            // the data arrives.
            if (r.fileId != f) {
                r.use = 2;
                r.fileId = f;
                r.loadState = 1;
                queue(e, f, chrKitTexOnPartPreloaded, mem::addrOf(&r));
            }
        }
        if (gJobCount == before) {
            drawAllRecords(e);
            // the completions would refresh these; with nothing to load they come now
            finishParts(e);
        }
        break;
    }
    case 2: queue(e, 0x12237, chrKitTexOnComposeFile, mem::addrOf(e)); break;
    case 3: queue(e, FileId(kitBlock32(b, KAB_BASE_DESIGN)), chrKitTexOnComposeFile, mem::addrOf(e)); break;
    default: break;
    }
}

KitCompositionEntry* newEntry() {
    KitTexState* k = st();
    for (KitCompositionEntry& e : k->entries)
        if (e.state == 0) return &e;
    KitCompositionEntry* take = nullptr;
    // Starts one past the counter and goes once round. From counter 1 it tries slots 2, 3, 0 and
    // 1, taking the first that is composed and unworn; the byte's wrap from 255 to 0 keeps the
    // sequence because 256 divides by 4.
    for (int t = 0; t < 4; ++t) {
        k->counter = u8(k->counter + 1);
        take = &k->entries[k->counter % 4];
        if (take->users == 0 && take->state == 2) return take;
    }
    // A kit still worn is never replaced under its wearers.
    return take && take->users == 0 ? take : nullptr;
}

KitCompositionEntry* resultEntry(const FileLoadResult* r, int word) {
    u32 a;
    std::memcpy(&a, r->callerData + 4 * word, 4);
    return entryAt(a);
}

// Keeps the delivered packed file in the slot's kept part; the kept part
// itself when the result is a restore (data is the kept copy).
u32 keepFile(const FileLoadResult* r, u32 part, u32 cap, const char* what) {
    if (!r->data || !part) return 0;
    // A restore passes the kept copy itself, which must be neither copied onto itself nor freed.
    if (r->data == part) return part;
    const auto* h = mem::ptr<const PackedHeader>(r->data);
    u32 kept = 0;
    if (!packCheck(h, r->size)) {
        logf("kit: the %s file %05x is damaged", what, r->fileId);
    } else if (h->storedSize + kPackedHeaderSize > cap) {
        logf("kit: the %s file %05x is larger than its kept part", what, r->fileId);
    } else {
        std::memcpy(mem::ptr(part), mem::ptr(r->data), h->storedSize + kPackedHeaderSize);
        kept = part;
    }
    // The delivered buffer belongs to this function here and is freed even when the file was
    // damaged or too large to keep.
    memFree(mem::ptr(r->data));
    return kept;
}

// Expands a kept plain file and hands its relocated set to `use`.
template <typename F>
void withKept(u32 kept, F use) {
    if (!kept) return;
    const auto* h = mem::ptr<const PackedHeader>(kept);
    // The expanded set exists just for the duration of use, which must copy what it needs and keep
    // no pointer into it.
    void* set = chrKitTexExpandPart(h, h->storedSize + kPackedHeaderSize, 0);
    if (!set) return;
    const u32 size = packOutputSize(h);
    if (chrKitSetRelocate(set, size)) use(set, size);
    chrKitTexFreeExpansion(set);
}

void smallPicture(const FileLoadResult* r) {
    KitCompositionEntry* e = resultEntry(r, 0);
    if (!e) return;
    const u32 part = st()->keptSmall ? st()->keptSmall + e->slot * kKitKeptSmallBytes : 0;
    e->keptSmall = keepFile(r, part, kKitKeptSmallBytes, "small picture");
    // Works from the kept copy, since keepFile has already freed the delivered buffer.
    withKept(e->keptSmall, [e](void* set, u32 size) {
        if (TexImage* m = chrKitSetMember(set, size, 0, kTexKindT8, 32, 32)) txmCopyImage(txmFind(KIT_TEX_SMALL + e->slot), m);
    });
}

void numberGlyphs(const FileLoadResult* r) {
    KitCompositionEntry* e = resultEntry(r, 0);
    if (!e) return;
    const u32 part = st()->keptNumbers ? st()->keptNumbers + e->slot * kKitKeptNumberBytes : 0;
    e->keptNumbers = keepFile(r, part, kKitKeptNumberBytes, "number glyph");
    withKept(e->keptNumbers, [e](void* set, u32 size) {
        const u32 s = e->slot;
        if (TexImage* m = chrKitSetMember(set, size, 0, kTexKindT4, 256, 128)) txmCopyImage(txmFind(KIT_TEX_NUMBERS + s), m);
        // With style 0 the file brings its own two palettes, member 1 for palette B and member 2
        // for palette A. Other styles are tinted from the block's colours instead.
        if (e->block[KAB_NUMBER_STYLE] == 0) {
            if (TexImage* m = chrKitSetMember(set, size, 1, kTexKindT4, -1, -1)) txmCopyClut(txmFind(KIT_TEX_NUMBER_PAL_B + s), m);
            if (TexImage* m = chrKitSetMember(set, size, 2, kTexKindT4, -1, -1)) txmCopyClut(txmFind(KIT_TEX_NUMBER_PAL_A + s), m);
        }
        chrInvalidateNumbers(int(s));
    });
}

void nameGlyphs(const FileLoadResult* r) {
    KitCompositionEntry* e = resultEntry(r, 0);
    if (!e) return;
    const u32 part = st()->keptNames ? st()->keptNames + e->slot * kKitKeptNameBytes : 0;
    e->keptNames = keepFile(r, part, kKitKeptNameBytes, "name glyph");
    withKept(e->keptNames, [e](void* set, u32 size) {
        if (TexImage* m = chrKitSetMember(set, size, 0, kTexKindT4, 256, 64)) txmCopyImage(txmFind(KIT_TEX_NAMES + e->slot), m);
        // The name file is queued after the number file, so by now both sheets are in place for
        // the palettes.
        chrKitTexRefreshSlotPalettes(e);
        chrInvalidateNames(int(e->slot));
    });
}

void onPart(const FileLoadResult* r, bool last) {
    u32 k;
    std::memcpy(&k, r->callerData, 4);
    KitCompositionEntry* e = resultEntry(r, 1);
    if (!e) return;
    if (r->data) {
        void* file = mem::ptr(r->data);
        int noRoom = 0;
        void* set = chrKitTexExpandPart(file, r->size, 1, &noRoom);
        // The expanded size is read from the packed file, so this must come before the file is
        // freed.
        const u32 size = set ? chrKitFileExpandedSize(file) : 0;
        memFree(file);
        if (set) {
            chrKitTexDrawPart(e, set, size, int(k));
            chrKitTexFreeExpansion(set);
        } else {
            logf(noRoom ? "kit: no room to expand part file %05x" : "kit: part file %05x is damaged", r->fileId);
        }
    }
    // Reached without data too, so a missing part leaves a gap in the picture but does not keep
    // the kit from being finished.
    if (last) {
        finishParts(e);
        ready(e);
    }
}

void onPreloaded(const FileLoadResult* r, bool last) {
    u32 a;
    std::memcpy(&a, r->callerData, 4);
    KitPartRecord* recs = partRecords();
    // The records may have been freed or replaced since the load began. An address outside the
    // current array is not written to, and the data is freed.
    if (!recs || a < mem::addrOf(recs) || a >= mem::addrOf(recs + 8)) {
        if (r->data) memFree(mem::ptr(r->data));
        return;
    }
    KitPartRecord* rec = mem::ptr<KitPartRecord>(a);
    if (rec->data) memFree(mem::ptr(rec->data));
    // The record owns the data from here on; it is freed when another file replaces it or when the
    // records are freed.
    rec->data = r->data;
    rec->size = r->size;
    rec->loadState = 2;
    if (!last) return;
    if (KitCompositionEntry* e = entryAt(rec->entry)) {
        // Parts are drawn together at the last delivery, not one by one, so records that needed no
        // load take their place in the drawing order.
        drawAllRecords(e);
        finishParts(e);
        ready(e);
    }
}

void readyOf(const FileLoadResult* r) {
    if (KitCompositionEntry* e = resultEntry(r, 0)) ready(e);
}

// Drawing comes first, because ready redraws the wearers' numbers and names.
void smallPictureLast(const FileLoadResult* r) { smallPicture(r), readyOf(r); }
void numberGlyphsLast(const FileLoadResult* r) { numberGlyphs(r), readyOf(r); }
void nameGlyphsLast(const FileLoadResult* r) { nameGlyphs(r), readyOf(r); }
void composeFileLast(const FileLoadResult* r) { chrKitTexOnComposeFile(r), readyOf(r); }
void partLast(const FileLoadResult* r) { onPart(r, true); }
void preloadedLast(const FileLoadResult* r) { onPreloaded(r, true); }

}  // namespace

u16 kitBlock16(const u8* b, int at) { return u16(b[at] | b[at + 1] << 8); }
s32 kitBlock32(const u8* b, int at) {
    s32 v;
    std::memcpy(&v, b + at, 4);
    return v;
}

void chrKitTexOnSmallPicture(const FileLoadResult* r) { smallPicture(r); }
void chrKitTexOnNumberGlyphs(const FileLoadResult* r) { numberGlyphs(r); }
void chrKitTexOnNameGlyphs(const FileLoadResult* r) { nameGlyphs(r); }
void chrKitTexOnComposeFile(const FileLoadResult* r) {
    KitCompositionEntry* e = resultEntry(r, 0);
    if (!e) return;
    if (r->data) chrKitTexComposeFile(e, mem::ptr(r->data), r->size);
    else logf("kit: kit file %05x did not arrive", r->fileId);
}
void chrKitTexOnPart(const FileLoadResult* r) { onPart(r, false); }
void chrKitTexOnPartPreloaded(const FileLoadResult* r) { onPreloaded(r, false); }

// A callback missing from this list comes back unchanged and would leave its entry loading, so any
// new callback that can be queued last needs a partner here.
FileLoadCallback chrKitTexCompleting(FileLoadCallback cb) {
    if (cb == chrKitTexOnSmallPicture) return smallPictureLast;
    if (cb == chrKitTexOnNumberGlyphs) return numberGlyphsLast;
    if (cb == chrKitTexOnNameGlyphs) return nameGlyphsLast;
    if (cb == chrKitTexOnComposeFile) return composeFileLast;
    if (cb == chrKitTexOnPart) return partLast;
    if (cb == chrKitTexOnPartPreloaded) return preloadedLast;
    return cb;
}

// Null puts the normal loader back.
void chrKitTexSetLoader(KitLoadFn fn) { gLoad = fn ? fn : fileLoadEx; }

KitCompositionEntry* chrKitTexEntries() { return st()->entries; }

KitCompositionEntry* chrKitTexEntryOf(const CharacterRecord* c) {
    return c && c->index < 23 ? entryAt(st()->table[c->index]) : nullptr;
}

u8 chrKitTexCounter() { return st()->counter; }

int chrKitTexSlotOf(const CharacterRecord* c) {
    const KitCompositionEntry* e = chrKitTexEntryOf(c);
    return e ? e->slot : -1;
}
u8 chrKitTexModelTypeOf(const CharacterRecord* c) {
    const KitCompositionEntry* e = chrKitTexEntryOf(c);
    return e ? e->block[KAB_MODEL_TYPE] : 0;
}
u8 chrKitTexVariantOf(const CharacterRecord* c) {
    const KitCompositionEntry* e = chrKitTexEntryOf(c);
    return e ? e->variant : 0;
}

// Maps a team-based bank number to its place among the loaded groups. Number 30 is group 2,
// remainder 6; if group 2 is second in the list the result is 6 + 12 = 18. A group not listed
// gives 0, the first group's first kit.
u32 chrKitTexBankPosition(u32 w) {
    u32 count = 0;
    const s16* list = chrKitBankGroups(&count);
    const u32 group = w / 12;
    for (u32 k = 0; list && k < count; ++k)
        if (u32(s32(list[k])) == group) return w % 12 + 12 * k;
    return 0;
}

u32 chrKitTexPartFile(const u8* b, int k) {
    if (k == 0) return kPartBase[0] + u32(kitBlock32(b, KAB_BASE_DESIGN));
    if (k < 1 || k > 7) return 0;
    // Here 0 and negative designs mean no file, whereas the base above has one for design 0 as
    // well. Part 5 with design 5 is file 0x10597.
    const s32 d = kitBlock32(b, KAB_PART_DESIGNS + 4 * (k - 1));
    return d > 0 ? kPartBase[k] + u32(d) : 0;
}

void chrKitTexRefreshSlotPalettes(const KitCompositionEntry* e) {
    const u32 s = e->slot;
    const u8* b = e->block;
    // The sheets' own palettes are copied first and stay as they are for style 0; the tints below
    // replace them for the other styles.
    txmClutCopyEntriesById(KIT_PAL_NAME + s, 0, KIT_TEX_NAMES + s, 0, 16);
    txmClutCopyEntriesById(KIT_PAL_NUMBER_A + s, 0, KIT_TEX_NUMBERS + s, 0, 16);
    txmClutCopyEntriesById(KIT_PAL_NUMBER_B + s, 0, KIT_TEX_NUMBER_PAL_A + s, 0, 16);
    txmClutCopyEntriesById(KIT_PAL_NUMBER_C + s, 0, KIT_TEX_NUMBER_PAL_B + s, 0, 16);
    auto colour = [b](int slot) { return kitBlock16(b, KAB_COLOURS + 2 * slot); };
    if (b[KAB_NAME_STYLE] != 0) txmClutTint5551ById(KIT_PAL_NAME + s, KIT_TEX_NAMES + s, colour(16), 0, 16);
    if (b[KAB_NUMBER_STYLE] != 0 || b[KAB_KIND] == 2) {
        txmClutTint5551ById(KIT_PAL_NUMBER_A + s, KIT_TEX_NUMBERS + s, colour(18), 0, 16);
        txmClutTint5551ById(KIT_PAL_NUMBER_C + s, KIT_TEX_NUMBERS + s, colour(20), 0, 16);
        txmClutTint5551ById(KIT_PAL_NUMBER_B + s, KIT_TEX_NUMBERS + s, colour(22), 0, 16);
    }
}

KitCompositionEntry* chrKitTexAcquire(CharacterRecord* c) {
    if (!c || !c->kitBlock) return nullptr;
    const u8* b = mem::ptr<const u8>(c->kitBlock);
    KitTexState* k = st();
    // The tests run from cheapest to dearest. A full match may be shared even while loading or
    // worn, since nothing in the slot changes. User counts are left to the caller.
    for (KitCompositionEntry& e : k->entries)
        if (e.state != 0 && sameDesign(e.block, b) && sameStyles(e.block, b) && sameColours(e.block, b)) {
            // Copied even on a full match, because the block has bytes that the comparisons do not
            // cover.
            std::memcpy(e.block, b, kKitBlockBytes);
            return &e;
        }
    // With just the colours different, new palettes are enough and no file is loaded. The slot
    // must be usable, or other wearers would change colour too.
    for (KitCompositionEntry& e : k->entries)
        if (sameDesign(e.block, b) && sameStyles(e.block, b) && usable(&e, c)) {
            std::memcpy(e.block, b, kKitBlockBytes);
            chrKitTexApplyPalette(&e);
            chrKitTexRefreshSlotPalettes(&e);
            return &e;
        }
    // The picture can stay and the glyphs are replaced, so the entry goes back to loading until
    // they are there.
    for (KitCompositionEntry& e : k->entries)
        if (sameDesign(e.block, b) && usable(&e, c)) {
            std::memcpy(e.block, b, kKitBlockBytes);
            chrKitTexApplyPalette(&e);
            e.pendingCount = 0;
            e.state = 1;
            glyphJobs(&e);
            submit(&e);
            return &e;
        }
    KitCompositionEntry* e = newEntry();
    if (!e) {
        logf("kit: all four kit slots are worn; character %u gets no kit", c->index);
        return nullptr;
    }
    // Must come before the new block and state are written, as it needs the old state and the old
    // list of pending files.
    cancelEntry(e);
    e->users = 0;
    const u32 slot = u32(e - k->entries);
    // The next search starts after this slot, so the newest kit is the last one considered for
    // replacement.
    k->counter = u8(slot);
    std::memcpy(e->block, b, kKitBlockBytes);
    e->state = 1;
    // The texture, glyph and compose steps below all work out their ids from this number.
    e->slot = u8(slot);
    ensureSlotTextures(slot);
    e->pendingCount = 0;
    e->variant = 0;
    e->keptSmall = 0;
    queue(e, 0x11936 + b[KAB_MODEL_TYPE], chrKitTexOnSmallPicture, mem::addrOf(e));
    glyphJobs(e);
    // Queued after the picture and glyphs on purpose: a part delivered last is what triggers the
    // drawing of preloaded parts and the marks.
    compose(e);
    submit(e);
    return e;
}

void chrKitTexAcquireFor(CharacterRecord* c) {
    if (!c || !c->kitBlock || c->index >= 23) return;
    KitTexState* k = st();
    // The old kit is let go first, so that its slot counts as free and can be recoloured or
    // refilled for the same character. If no kit is found, the character is left with none.
    if (KitCompositionEntry* old = entryAt(k->table[c->index])) {
        k->table[c->index] = 0;
        if (old->users) --old->users;
    }
    KitCompositionEntry* e = chrKitTexAcquire(c);
    if (!e) return;
    ++e->users;
    k->table[c->index] = mem::addrOf(e);
}

void chrKitTexAcquireAll() {
    for (CharacterRecord* c = chrListHead(); c; c = c->next.get())
        if (c->modelState != 0 && c->kind <= 1 && c->kitBlock) chrKitTexAcquireFor(c);
}

KitCompositionEntry* chrKitTexAcquireUncounted(CharacterRecord* c) { return chrKitTexAcquire(c); }

void chrKitTexRelease(CharacterRecord* c, int freeNow) {
    if (!c || c->index >= 23) return;
    KitTexState* k = st();
    KitCompositionEntry* e = entryAt(k->table[c->index]);
    if (!e) return;
    k->table[c->index] = 0;
    if (e->users) --e->users;
    // A load still running is stopped, while a composed kit stays available. Moving the counter
    // here makes this slot the last one newEntry tries.
    if (e->users == 0 && freeNow) {
        cancelEntry(e);
        k->counter = e->slot;
    }
}

void chrKitTexResetAll() {
    KitTexState* k = st();
    std::memset(k->table, 0, sizeof k->table);
    for (KitCompositionEntry& e : k->entries) {
        // Cancelled before the users are cleared; composed kits stay in their slots and can be
        // matched again.
        cancelEntry(&e);
        e.users = 0;
        k->counter = e.slot;
    }
}

void chrKitTexSetReleaseFlag(int on) { st()->releaseFlag = u8(on ? 1 : 0); }

void chrKitTexReleaseAll() {
    KitTexState* k = st();
    if (!k->releaseFlag) return;
    for (u32 s = 0; s < 4; ++s) {
        chrFreeTexture(txmFind(KIT_TEX_QUARTER_DRAW + s));
        chrFreeTexture(txmFind(KIT_TEX_EIGHTH_DRAW + s));
    }
    // The entries are zeroed after the reset, because cancelling needs their pending lists. They
    // cannot stay as composed kits once their drawing copies are gone.
    chrKitTexResetAll();
    k->texHeap = 1;
    std::memset(k->entries, 0, sizeof k->entries);
}

void chrKitTexSetDefaultHeap() { st()->texHeap = 1; }

// Can be called repeatedly: buffers that exist are kept, and each holds four parts that the
// callbacks index by slot.
void chrKitTexAllocKeptBuffers() {
    KitTexState* k = st();
    if (!k->texHeap) k->texHeap = 1;
    if (!k->keptNames) k->keptNames = mem::addrOf(memAllocAny(4 * kKitKeptNameBytes));
    if (!k->keptNumbers) k->keptNumbers = mem::addrOf(memAllocAny(4 * kKitKeptNumberBytes));
    if (!k->keptSmall) k->keptSmall = mem::addrOf(gfxVolatileAllocTop(4 * kKitKeptSmallBytes));
}

void chrKitTexPreloadParts(CharacterRecord* c) {
    if (!c || !c->kitBlock) return;
    const u8* b = mem::ptr<const u8>(c->kitBlock);
    if (b[KAB_KIND] != 1) return;
    // Stops the loads and frees the data of an earlier preload before its array is replaced.
    chrKitTexFreePreloadedParts();
    st()->parts = mem::addrOf(memCallocAny(sizeof(KitPartRecord), 8));
    KitPartRecord* recs = partRecords();
    if (!recs) return;
    const FileLoadOptions opts{FILE_LOAD_UNCHANGED, 0, 0, 0, 0};
    for (int k = 0; k < 8; ++k) {
        const u32 f = chrKitTexPartFile(b, k);
        if (!f) continue;
        // Set before the load is started, because the callback sets it to 2 and may run at once.
        recs[k].loadState = 1;
        recs[k].fileId = f;
        const u32 word = mem::addrOf(&recs[k]);
        // Passes the plain callback, so arrival just stores the file; drawing waits until compose
        // uses the records.
        gLoad(f, chrKitTexOnPartPreloaded, &word, 4, &opts);
    }
}

void chrKitTexFreePreloadedParts() {
    KitPartRecord* recs = partRecords();
    if (!recs) return;
    for (int k = 0; k < 8; ++k) {
        // Loads are cancelled before the array is freed, since their callbacks would write into
        // it.
        if (recs[k].loadState == 1) fileCancel(recs[k].fileId);
        if (recs[k].data) memFree(mem::ptr(recs[k].data));
    }
    memFree(recs);
    st()->parts = 0;
}

void chrRestoreCompositeTextures() {
    for (KitCompositionEntry& e : st()->entries) {
        if (e.state == 0) continue;
        // Imitates a delivery whose data is the kept copy. keepFile recognises that address and
        // returns before looking at the size, so 0 will do.
        FileLoadResult r{};
        const u32 a = mem::addrOf(&e);
        std::memcpy(r.callerData, &a, 4);
        r.size = 0;
        if (e.keptNumbers) r.data = e.keptNumbers, numberGlyphs(&r);
        // Names follow numbers because nameGlyphs rebuilds the palettes from both sheets.
        if (e.keptNames) r.data = e.keptNames, nameGlyphs(&r);
        if (e.keptSmall) r.data = e.keptSmall, smallPicture(&r);
        const u32 s = e.slot;
        // A composed kit gets its picture back from the drawing copies; a part kit still loading
        // needs just its base palette, as its parts are yet to be drawn.
        if (e.state == 2) {
            txmCopyPixels(txmFind(KIT_TEX_QUARTER_DRAW + s), txmFind(KIT_TEX_QUARTER + s));
            txmCopyImage(txmFind(KIT_TEX_EIGHTH_DRAW + s), txmFind(KIT_TEX_EIGHTH + s));
        } else if (e.block[KAB_KIND] == 1) {
            txmCopyClut(txmFind(KIT_TEX_EIGHTH + s), txmFind(KIT_TEX_BASE_PALETTE));
        }
        // Comes last, because the copies above overwrite the palette it colours.
        chrKitTexApplyPalette(&e);
    }
}
