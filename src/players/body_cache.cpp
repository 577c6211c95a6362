/*
 * Gives each character a body entry, a model and a 128 x 128 skin, shared by characters who look
 * alike. chrBodyGet finds or fills an entry. Kind 0 is composed: a template reshaped by 15
 * weights, its skin pieced together from six part pictures by composed, requestPart and
 * chrBodyPartDone. Kinds 2 and 3 come whole from one file through loadFile and chrBodyFileDone.
 * Slots 0-22 live in fixed pools and keep their packed data, from which chrRestoreBodyTextures
 * rebuilds them; later slots use the heap. An entry's state is 0 empty, 1 filling or 2 ready, with
 * failure flagged apart.
 */
#include "players/body_cache.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_draw.h"
#include "gfx3d/texture_manager.h"
#include "players/character_pools.h"
#include "players/character_record.h"
#include "players/prefetch_list.h"
#include "players/shared_data.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kModelBytes = 15360, kSkinBytes = 17472, kStoreBytes = 14528;
// 162 is 27 entries times six parts, so each entry can wait on six different pictures at once.
constexpr int kPoolSlots = 23, kRequests = 162, kMoveRecords = 256;
constexpr u16 kPartBase[6] = {0, 128, 256, 320, 352, 432};
constexpr u8 kSkinCode[6] = {2, 3, 1, 0, 1, 0};
constexpr TexRect kPlace[6] = {{0, 0, 128, 32}, {0, 32, 128, 32}, {32, 50, 64, 32},
                               {0, 54, 64, 64}, {32, 82, 64, 32}, {0, 98, 64, 32}};
// Where each part's packed picture lies in a pool slot's store. The seventh value is the end, so
// the next value less this one gives a part's room: part 5 has 14528 - 10048 = 4480 bytes.
constexpr u32 kStoreAt[7] = {0, 0xc00, 0x1600, 0x1bc0, 0x2200, 0x2740, kStoreBytes};
// Indexed by body kind; 1 is never looked up, since normaliseKind turns it into 0. Kind 2 with id
// 5 gives 0x11960.
constexpr u32 kKeyBase[4] = {kBodyTemplateFile, 0, 0x1195b, 0x1223a};

struct BodyCache {
    BodyEntry entries[kBodySlots];
    u32 refs[27];
    BodyPartRequest requests[kRequests];
    // For each part and slot, the address of the request it waits on, 0 for none. Slots needing
    // the same picture point at one record.
    u32 wait[6][kBodySlots];
    u8 failed[kBodySlots];
    u32 models, skins, stores;
    u32 partPack;
    u32 partLoads;
    u8 counter;
};

BodyCache* cache() {
    static BodyCache* c = mem::staticRecord<BodyCache>();
    return c;
}

// Reads e->slot, so a reused entry must have its slot set before this is asked.
bool pool(const BodyEntry* e) { return e->slot < kPoolSlots; }

// Sets only the flag. An entry that fails while filling stays in state 1, so chrBodyGet still
// hands it out for the same look and does not load it again; chrBodyFailed tells the two cases
// apart.
void markFailed(BodyEntry* e, const char* why) {
    logf("chr: body slot %u kind %u key 0x%05x %s", e->slot, e->bodyKind, e->key, why);
    cache()->failed[e->slot] = 1;
}

void registerIfNew(TexImage* t) {
    if (t && !txmFind(t->id)) txmRegister(t);
}

// Works on the record itself: a kind other than 0, 2 or 3 is overwritten with 0, which keeps
// kKeyBase lookups in range.
u8 normaliseKind(CharacterRecord* c) {
    u8& k = chrBodyKind(c);
    if (k != 0 && k != 2 && k != 3) k = 0;
    return k;
}

u32 keyOf(CharacterRecord* c) {
    const u8 k = normaliseKind(c);
    return k == 0 ? kBodyTemplateFile : kKeyBase[k] + chrBodyId(c);
}

void codesOf(CharacterRecord* c, u16 out[6]) {
    for (int i = 0; i < 6; ++i) out[i] = chrBodyPartCode(i, chrSkinTone(c), chrPartVariant(c, i));
}

// For a heap slot the old block is freed here, so the caller must store the result in e->buffer at
// once. A pool slot has a fixed place, slot 2 at byte 30720, and gets 0 when the size is over
// 15360.
u32 modelBuffer(BodyEntry* e, u32 size) {
    if (pool(e)) return size <= kModelBytes && cache()->models ? cache()->models + e->slot * kModelBytes : 0;
    if (e->buffer) memFree(mem::ptr(e->buffer));
    return chrHeapBlock(size);
}
void* skinBuffer(BodyEntry* e) {
    if (pool(e)) return cache()->skins ? mem::ptr(cache()->skins + e->slot * kSkinBytes) : nullptr;
    chrFreeTexture(e->skin.get());
    e->skin.set(nullptr);
    return mem::ptr(chrHeapBlock(kSkinBytes));
}

// The length covers the whole store, so that chrBodyGet later clears all six parts, not just those
// filled.
u32 takeStore(BodyEntry* e) {
    if (!pool(e) || !cache()->stores) return 0;
    if (!e->packedStore) {
        e->packedStore = cache()->stores + e->slot * kStoreBytes;
        e->packedLength = kStoreBytes;
    }
    return e->packedStore;
}

void placePart(BodyEntry* e, const TexImage* picture, int part) {
    TexImage* skin = e->skin.get();
    if (!skin || !picture) return;
    const TexRect& p = kPlace[part];
    const TexRect src{0, 0, p.w, p.h};
    txmBlitRect(skin, picture, 0, p.x, p.y, &src);
    // Only parts 3 and 5 lie in the left half (0 + 64 <= 64); they are drawn a second time,
    // mirrored, for the right half.
    if (p.x + p.w <= 64) {
        const TexRect mirror{0, 0, s16(-p.w), p.h};
        txmBlitRect(skin, picture, 0, 128 - p.x, p.y, &mirror);
    }
}

// A packed part picture expanded into a scratch block; its picture, or null.
const TexImage* expandPicture(u32 packed, u32 len, void** scratch) {
    *scratch = nullptr;
    const u32 size = chrPackedSize(packed, len);
    if (!size) return nullptr;
    void* tmp = memAllocAny(size);
    if (!tmp) return nullptr;
    const u32 pic = chrExpandRelocate(packed, len, mem::addrOf(tmp), size) ? chrBlockEntry(mem::addrOf(tmp), 0) : 0;
    const auto* t = mem::ptr<const TexImage>(pic);
    if (!pic || pic - mem::addrOf(tmp) >= size || !txmCheckImage(t, mem::addrOf(tmp) + size - pic)) {
        memFree(tmp);
        return nullptr;
    }
    *scratch = tmp;
    // The picture lies inside the scratch block, so the caller frees that block only after its
    // last use of the picture.
    return t;
}

void partCallback(const FileLoadResult* r) {
    chrBodyPartDone(mem::ptr<BodyPartRequest>(chrCallerWord(r)), mem::ptr(r->data), r->size, true);
}

void requestPart(BodyEntry* e, int part, u16 code) {
    BodyCache* k = cache();
    BodyPartRequest* rec = nullptr;
    for (BodyPartRequest& r : k->requests)
        if (r.waiters && r.code == code) rec = &r;
    if (rec) {
        ++rec->waiters;
        k->wait[part][e->slot] = mem::addrOf(rec);
        return;
    }
    for (BodyPartRequest& r : k->requests)
        if (!r.waiters) {
            rec = &r;
            break;
        }
    if (!rec) return markFailed(e, "has no part request record");
    rec->code = code;
    rec->waiters = 1;
    // Recorded before a source is tried: a packed or prefetched picture completes inside this
    // call, and chrBodyPartDone finds its slots through wait.
    k->wait[part][e->slot] = mem::addrOf(rec);
    const u32 fileId = kBodyPartFiles + code;
    // The pack holds a count at byte 32 and from byte 36 one address per code, 0 where it has no
    // picture. The pack keeps its memory, hence false for freeRaw.
    if (k->partPack && code < mem::ptr<const u32>(k->partPack + 32)[0]) {
        const u32 packed = mem::ptr<const u32>(k->partPack + 36)[code];
        if (packed) return chrBodyPartDone(rec, mem::ptr(packed), chrPackedLength(packed), false);
    }
    if (const u32 pre = chrPrefetchedData(fileId)) return chrBodyPartDone(rec, mem::ptr(pre), chrPackedLength(pre), false);
    // every part arrives packed, so each pool waiter keeps its copy for the rebuild
    FileLoadOptions o{};
    o.flags = FILE_LOAD_UNCHANGED;
    const u32 self = mem::addrOf(rec);
    ++k->partLoads;
    if (!fileLoadEx(fileId, partCallback, &self, 4, &o)) chrBodyPartDone(rec, nullptr, 0, false);
}

bool installFile(BodyEntry* e, u32 block, u32 size) {
    // Entry 0 is the model, entry 1 the texture, and entry 2 only marks where the texture ends;
    // sizes come from the gaps, so the order must be strict. Nothing in e changes until the checks
    // pass.
    const u32 e0 = chrBlockEntry(block, 0), e1 = chrBlockEntry(block, 1), e2 = chrBlockEntry(block, 2);
    if (chrBlockCount(block) != 3 || !e0 || e1 <= e0 || e2 <= e1 || e2 > block + size) return false;
    const auto* piece = mem::ptr<const TexImage>(e1);
    if (!txmCheckImage(piece, e2 - e1) || !mdlCheckBlock(mem::ptr(e0), e1 - e0)) return false;
    e->modelSize = e1 - e0;
    e->textureSize = e2 - e1;
    e->buffer = modelBuffer(e, e->modelSize);
    if (!e->buffer) return false;
    e->model = e->modelCopy = e->buffer;
    std::memcpy(mem::ptr(e->model), mem::ptr(e0), e->modelSize);
    void* tb = skinBuffer(e);
    if (!tb) return false;
    TexImage* t = txmCreate(tb, 2100 + e->slot, kTexKindDxt1, 128, 128);
    txmCopyFromLevel(t, piece, 0);
    e->skin.set(t);
    registerIfNew(t);
    return true;
}

bool installAt(void* x, u32 b, u32 n) { return installFile(static_cast<BodyEntry*>(x), b, n); }
bool installPacked(BodyEntry* e, u32 packed, u32 len) { return chrWithExpanded(packed, len, installAt, e); }

void fileCallback(const FileLoadResult* r) {
    chrBodyFileDone(mem::ptr<BodyEntry>(chrCallerWord(r)), mem::ptr(r->data), r->size, true);
}
void heapFileCallback(const FileLoadResult* r) {
    auto* e = mem::ptr<BodyEntry>(chrCallerWord(r));
    if (const char* why = chrInstallHeapFile(r, installAt, e)) return markFailed(e, why);
    e->state = 2;
}

void loadFile(BodyEntry* e) {
    // A pool entry goes through chrBodyFileDone to keep a packed copy; a heap entry is unpacked
    // straight into its own blocks.
    if (const u32 pre = chrPrefetchedData(e->key)) {
        const u32 len = chrPackedLength(pre);
        if (pool(e)) return chrBodyFileDone(e, mem::ptr(pre), len, false);
        if (installPacked(e, pre, len)) e->state = 2;
        else markFailed(e, "is damaged");
        return;
    }
    if (!chrLoadEntryFile(e->key, mem::addrOf(e), pool(e), fileCallback, heapFileCallback)) markFailed(e, "was not queued");
}

// A pool entry copies only from the pool: heap entries keep no packed data that it could be
// rebuilt from.
bool sees(const BodyEntry* from, const BodyEntry* other) { return !pool(from) || pool(other); }

void composed(BodyEntry* e) {
    BodyCache* k = cache();
    chrBodyBuildFromTemplate(e);
    if (k->failed[e->slot]) return;
    // Looks for the ready composed body with the most parts in common. With four of six shared,
    // its skin is copied, partsDone starts at 4 and two pictures are requested.
    BodyEntry* best = nullptr;
    int bestCount = -1;
    for (BodyEntry& o : k->entries) {
        if (&o == e || o.state != 2 || o.bodyKind != 0 || !sees(e, &o)) continue;
        int n = 0;
        for (int i = 0; i < 6; ++i) n += o.partCodes[i] == e->partCodes[i];
        if (n > bestCount) best = &o, bestCount = n;
    }
    if (best) {
        txmCopyImage(e->skin.get(), best->skin.get());
        if (pool(e) && pool(best) && best->packedStore)
            for (int i = 0; i < 6; ++i) {
                const u32 at = best->packedStore + kStoreAt[i];
                if (best->partCodes[i] != e->partCodes[i] || !mem::ptr<const PackedHeader>(at)->storedSize) continue;
                if (const u32 store = takeStore(e))
                    std::memcpy(mem::ptr(store + kStoreAt[i]), mem::ptr(at), kStoreAt[i + 1] - kStoreAt[i]);
            }
        // Must be set before the requests below, which can finish at once and count up from here.
        e->partsDone = u8(bestCount);
    }
    // All six match when only the shape weights differ, or when a heap entry copies a pool body.
    if (e->partsDone == 6) {
        e->state = 2;
        return;
    }
    for (int i = 0; i < 6; ++i)
        if (!best || best->partCodes[i] != e->partCodes[i]) requestPart(e, i, e->partCodes[i]);
}

// chrBodyGet has already searched e's own range for this key, so a twin is a pool body being
// copied by a heap entry.
bool bodyTwin(BodyEntry* e) {
    for (BodyEntry& o : cache()->entries) {
        if (&o == e || o.state != 2 || o.bodyKind != e->bodyKind || o.key != e->key || !sees(e, &o)) continue;
        e->modelSize = o.modelSize;
        e->textureSize = o.textureSize;
        e->buffer = modelBuffer(e, e->modelSize);
        void* tb = e->buffer ? skinBuffer(e) : nullptr;
        if (!tb) return false;
        e->model = e->modelCopy = e->buffer;
        std::memcpy(mem::ptr(e->model), mem::ptr(o.model), e->modelSize);
        TexImage* t = txmCreate(tb, 2100 + e->slot, kTexKindDxt1, 128, 128);
        txmCopyFromLevel(t, o.skin.get(), 0);
        e->skin.set(t);
        if (pool(e) && pool(&o) && o.packedStore) {
            e->packedStore = cache()->stores + e->slot * kStoreBytes;
            e->packedLength = o.packedLength;
            std::memcpy(mem::ptr(e->packedStore), mem::ptr(o.packedStore), o.packedLength);
        }
        e->state = 2;
        registerIfNew(t);
        return true;
    }
    return false;
}

void acquire(CharacterRecord* c) {
    if (c->index >= 27) return;
    normaliseKind(c);
    // Dropping the reference frees nothing, so a character whose look is unchanged finds the same
    // entry again.
    chrDropRef<BodyEntry>(cache()->refs, c, c->index);
    chrTakeRef(cache()->refs, c->index, chrBodyGet(c));
}

}  // namespace

u16 chrBodyPartCode(int part, u8 skinTone, u8 variant) {
    const u8 t = skinTone > 5 ? 5 : skinTone;
    // Part 2 with tone 1 and variant 5 gives 256 + 3 + 4 * 5 = 279. Tones 2 and 4 share a code, as
    // do 3 and 5, and tones above 5 count as 5.
    return u16(kPartBase[part] + kSkinCode[t] + 4 * variant);
}

void chrBodyBuildFromTemplate(BodyEntry* e) {
    const u32 tmpl = chrSharedModel(12), moves = chrSharedModel(13);
    // The template's size is taken as the distance to the moves table, which must therefore lie
    // behind it.
    u32 size = tmpl && moves > tmpl ? moves - tmpl : 0;
    if (size && !mdlCheckBlock(mem::ptr(tmpl), size)) size = 0;
    e->buffer = size ? modelBuffer(e, size) : 0;
    if (!e->buffer) return markFailed(e, "has no template or no room for it");
    e->modelSize = size;
    e->model = e->modelCopy = e->buffer;
    std::memcpy(mem::ptr(e->model), mem::ptr(tmpl), size);
    s16 from[kMoveRecords][3], to[kMoveRecords][3];
    int n = 0;
    const u32 bytes = chrSharedModelBytes(13);
    // A record is 48 halfwords, 96 bytes: a vertex position, then 15 offsets of three. Only whole
    // records are read, and a first value of 0 ends the table.
    for (; n < kMoveRecords && u32(n + 1) * 96 <= bytes; ++n) {
        s16 rec[48];
        std::memcpy(rec, mem::ptr(moves + 96 * n), 96);
        if (rec[0] == 0) break;
        for (int c = 0; c < 3; ++c) {
            s32 v = rec[c];
            // Weight 3 leaves the vertex alone, less adds the offset in thirds and more takes it
            // away: 100 with offset 9 and weight 1 gives (300 + 18) / 3 = 106. Each step drops its
            // fraction.
            for (int w = 0; w < 15; ++w) v = (3 * v + rec[3 + 3 * w + c] * (3 - e->shapeWeights[w])) / 3;
            from[n][c] = rec[c];
            to[n][c] = s16(std::clamp(v, -32768, 32767));
        }
    }
    if (n) mdlMoveVertices(mem::ptr<const ModelData>(e->model), &from[0][0], &to[0][0], n);
    void* tb = skinBuffer(e);
    if (!tb) return markFailed(e, "has no skin texture");
    TexImage* t = txmCreate(tb, 2100 + e->slot, kTexKindT8, 128, 128);
    txmClearPixels(t);
    e->skin.set(t);
    registerIfNew(t);
}

void chrBodyFileDone(BodyEntry* e, const void* raw, u32 size, bool freeRaw) {
    BodyCache* k = cache();
    if (!raw) return markFailed(e, "did not arrive");
    // The pool's stores have no room of a heap slot: it installs from the file as it came.
    if (!pool(e)) {
        if (!chrInstallRawFile(raw, size, freeRaw, installAt, e)) return markFailed(e, "is damaged");
        e->state = 2;
        logf("chr: body slot %u file 0x%05x ready", e->slot, e->key);
        return;
    }
    // The packed copy is taken first and the install unpacks from the store, so the file's buffer
    // can go before it.
    e->packedStore = k->stores ? k->stores + e->slot * kStoreBytes : 0;
    e->packedLength = chrCopyPacked(e->packedStore, kStoreBytes, raw, size);
    if (freeRaw) memFree(const_cast<void*>(raw));
    if (!e->packedLength) {
        e->packedStore = 0;
        return markFailed(e, "does not fit its pool");
    }
    if (!installPacked(e, e->packedStore, e->packedLength)) return markFailed(e, "does not unpack into its pool");
    e->state = 2;
    logf("chr: body slot %u file 0x%05x ready", e->slot, e->key);
}

void chrBodyPartDone(BodyPartRequest* r, const void* raw, u32 size, bool freeRaw) {
    BodyCache* k = cache();
    const u32 self = mem::addrOf(r);
    void* scratch = nullptr;
    const auto* h = static_cast<const PackedHeader*>(raw);
    const TexImage* pic = raw && packCheck(h, size) ? expandPicture(mem::addrOf(raw), size, &scratch) : nullptr;
    const u32 len = pic ? h->storedSize + kPackedHeaderSize : 0;
    for (int p = 0; p < 6; ++p)
        for (int s = 0; s < kBodySlots; ++s) {
            if (k->wait[p][s] != self) continue;
            k->wait[p][s] = 0;
            BodyEntry* e = &k->entries[s];
            if (!pic) {
                markFailed(e, "lost a part picture");
                continue;
            }
            if (pool(e)) {
                // Without this a long picture would run into the next part's store; part 2, for
                // example, has 1472 bytes.
                if (len > kStoreAt[p + 1] - kStoreAt[p]) {
                    markFailed(e, "has a part picture too large for its pool");
                    continue;
                }
                if (const u32 store = takeStore(e)) std::memcpy(mem::ptr(store + kStoreAt[p]), raw, len);
            }
            placePart(e, pic, p);
            if (++e->partsDone == 6) {
                e->state = 2;
                logf("chr: body slot %u composed, parts %u %u %u %u %u %u", e->slot, e->partCodes[0], e->partCodes[1],
                     e->partCodes[2], e->partCodes[3], e->partCodes[4], e->partCodes[5]);
            }
        }
    if (scratch) memFree(scratch);
    r->data = r->picture = 0;
    // Zero waiters gives the record back to requestPart; raw goes last because the stores were
    // copied from it.
    r->waiters = 0;
    if (raw && freeRaw) memFree(const_cast<void*>(raw));
}

BodyEntry* chrBodyGet(CharacterRecord* c) {
    BodyCache* k = cache();
    const u8 kind = normaliseKind(c);
    const u32 key = keyOf(c);
    u16 codes[6];
    codesOf(c, codes);
    s8 weights[15];
    for (int w = 0; w < 15; ++w) weights[w] = chrShapeWeight(c, w);
    // Characters 0-22 use only pool entries, the others only entries 23-26.
    const int first = c->index < 23 ? 0 : 23, end = c->index < 23 ? 23 : 27;
    for (int i = first; i < end; ++i) {
        BodyEntry& e = k->entries[i];
        // Entries still filling count as a match, so characters who look alike share one load.
        if (e.state == 0 || e.bodyKind != kind) continue;
        if (kind == 0 ? !std::memcmp(e.partCodes, codes, sizeof codes) && !std::memcmp(e.shapeWeights, weights, 15)
                      : e.key == key)
            return &e;
    }
    BodyEntry* take = nullptr;
    for (int i = first; i < end && !take; ++i)
        if (k->entries[i].state == 0) take = &k->entries[i];
    if (!take) {
        // a loading pool entry still has its part requests out: not taken either
        take = chrReplacement(k->entries, first, end, &k->counter, 2);
        if (!take || take->state == 1) {
            logf("chr: body key 0x%05x has no free slot", key);
            return nullptr;
        }
        chrBodyFree(take);
    }
    BodyEntry* e = take;
    e->slot = u8(e - k->entries);
    e->bodyKind = kind;
    e->state = 1;
    e->key = key;
    e->partsDone = 0;
    k->failed[e->slot] = 0;
    // The old headers must be wiped: takeStore hands out the same store again, and a leftover size
    // would pass for a picture of the new body.
    if (e->packedStore) {
        std::memset(mem::ptr(e->packedStore), 0, e->packedLength);
        e->packedStore = e->packedLength = 0;
    }
    if (kind == 0) {
        std::memcpy(e->partCodes, codes, sizeof codes);
        std::memcpy(e->shapeWeights, weights, 15);
        composed(e);
    } else if (!bodyTwin(e)) {
        loadFile(e);
    }
    return e;
}

BodyEntry* chrBodyLookup(CharacterRecord* c) { return chrBodyGet(c); }

void chrBodyAcquireAll() {
    CharacterRecord* list[27];
    s32 keys[27];
    int n = 0;
    for (CharacterRecord* c = chrListHead(); c && n < 27; c = c->next.get())
        if (c->modelState != 0) {
            list[n] = c;
            // Composed bodies all sort under -1 and the others by key, so characters with the same
            // file end up next to each other.
            keys[n++] = normaliseKind(c) == 0 ? -1 : s32(keyOf(c));
        }
    chrExchangeSort(list, keys, n);
    for (int i = 0; i < n; ++i) acquire(list[i]);
}

void chrBodyAcquire(CharacterRecord* c) {
    if (c) acquire(c);
}

void chrBodyRelease(CharacterRecord* c, int freeUnused) {
    BodyEntry* e = c ? chrDropRef<BodyEntry>(cache()->refs, c, c->index) : nullptr;
    if (e && e->users == 0 && freeUnused) chrBodyFree(e);
}

void chrBodyFree(BodyEntry* e) {
    BodyCache* k = cache();
    // A pool entry keeps its state and contents, so a later chrBodyGet can match it again until it
    // is replaced.
    if (!pool(e)) {
        for (Ptr32<TexImage>* t : {&e->skin, &e->second}) {
            chrFreeTexture(t->get());
            t->set(nullptr);
        }
        if (e->buffer) memFree(mem::ptr(e->buffer));
        e->buffer = e->model = e->modelCopy = 0;
        e->state = 0;
    }
    e->users = 0;
    k->counter = e->slot;
}

void chrBodyPrefetch(CharacterRecord* c) {
    const u8 kind = normaliseKind(c);
    if (kind == 0) {
        u16 codes[6];
        codesOf(c, codes);
        for (u16 code : codes) chrPrefetchFile(kBodyPartFiles + code);
    } else {
        chrPrefetchFile(keyOf(c));
    }
}

void chrBodyAllocBuffers() {
    BodyCache* k = cache();
    if (k->models) return;
    k->models = chrPoolAlloc(CHR_POOL_VRAM, kPoolSlots * kModelBytes, "body models");
    k->skins = chrPoolAlloc(CHR_POOL_BOTTOM, kPoolSlots * kSkinBytes, "skin textures");
    k->stores = chrPoolAlloc(CHR_POOL_TOP, kPoolSlots * kStoreBytes, "packed body data");
}

void chrBodyFreePartPack() {
    BodyCache* k = cache();
    if (k->partPack) memFree(mem::ptr(k->partPack));
    k->partPack = 0;
}
u32 chrBodyPartPackFileId() { return 0x10c5d; }
void chrBodySetPartPack(u32 pack) { cache()->partPack = pack; }

u8 chrBodyModelVariant(CharacterRecord* c) {
    if (chrBodyKind(c) != 2) return 0;
    u32 len = 0;
    const u8* t = chrSharedByteTable(CHR_TABLE_BODY_VARIANT, &len);
    const u16 id = chrBodyId(c);
    return t && id < len ? t[id] : 0;
}

void chrRestoreBodyTextures() {
    BodyCache* k = cache();
    for (int i = 0; i < kPoolSlots; ++i) {
        BodyEntry& e = k->entries[i];
        // Entries still filling are rebuilt too: the parts already stored go back in, and
        // partsDone is untouched, so pending requests can still complete them.
        if (e.bodyKind == 0 && e.state != 0) {
            chrBodyBuildFromTemplate(&e);
            for (int p = 0; p < 6 && e.packedStore; ++p) {
                const u32 at = e.packedStore + kStoreAt[p];
                const u32 len = mem::ptr<const PackedHeader>(at)->storedSize + kPackedHeaderSize;
                if (len == kPackedHeaderSize || len > kStoreAt[p + 1] - kStoreAt[p]) continue;
                void* scratch = nullptr;
                if (const TexImage* pic = expandPicture(at, len, &scratch)) placePart(&e, pic, p);
                if (scratch) memFree(scratch);
            }
        } else if (e.state == 2 && e.packedStore) {
            if (!installPacked(&e, e.packedStore, e.packedLength)) markFailed(&e, "does not rebuild");
        }
    }
}

BodyEntry* chrBodyEntry(int slot) { return slot >= 0 && slot < kBodySlots ? &cache()->entries[slot] : nullptr; }
BodyEntry* chrBodyRef(u32 index) {
    return index < 27 && cache()->refs[index] ? mem::ptr<BodyEntry>(cache()->refs[index]) : nullptr;
}
// A null entry counts as failed.
int chrBodyFailed(const BodyEntry* e) { return e && e->slot < kBodySlots ? cache()->failed[e->slot] : 1; }
const BodyPartRequest* chrBodyRequests() { return cache()->requests; }
u32 chrBodyPartLoads() { return cache()->partLoads; }
