/*
 * Sets up, finishes and releases the presentation's characters, and keeps a small table of values
 * keyed by record address. Set-up runs first, finishing is polled until it returns 1, and release
 * drops the table entry. The texture set arrives through a load callback and is shared by the
 * whole file. The model heap lies inside one block, made on reset and given back on release.
 */
#include "stadium/prop_chars.h"

#include "console/memory.h"
#include "football/match_conditions.h"
#include "gfx3d/texture_manager.h"
#include "match/match_actors.h"
#include "matchview/motion.h"
#include "players/body_shape.h"
#include "players/character_build.h"
#include "players/character_record.h"
#include "players/character_resource.h"
#include "players/prop_char_services.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "stadium/object_tables.h"

#include <atomic>
#include <cstdint>

namespace {

constexpr HeapId kPropHeap = 8;
constexpr u32 kPropHeapBytes = 0x40000;
constexpr u32 kPropMotionFrom = 1434;   // the presentation's motions
// Heights by table entry (cm); kind 4 takes entry 6, kind 3 entry 5.
constexpr u8 kHeights[8] = {183, 180, 178, 185, 175, 172, 150, 190};

struct PropChar {
    const CharacterRecord* c;
    PropCharValues v;
};
PropChar gChars[8];
std::atomic<u32> gTexSet{0};
void* gHeapBlock = nullptr;

// Looks for the record's own entry before taking an empty one, so a repeated set-up reuses its
// entry. With all eight taken the result is null, and the character simply has no values.
PropChar* entryOf(const CharacterRecord* c, bool make) {
    for (PropChar& e : gChars)
        if (e.c == c) return &e;
    if (!make) return nullptr;
    for (PropChar& e : gChars)
        if (!e.c) return &(e = PropChar{c, {}});
    return nullptr;
}

void releaseId(u32 id) {
    if (TexImage* t = txmFind(id)) txmUnregister(t);
}

void textureArrived(const FileLoadResult* r) {
    if (!r->data) return;
    // Registration comes before the address is published, so stsPropTextureSet returns the set
    // only once its textures are registered.
    txmRegisterLoadedSet(mem::ptr<void>(r->data), r->size);
    gTexSet = r->data;
}

void freeTextureSet() {
    // The exchange empties the variable as it reads it, so a second call finds 0 and cannot free
    // the block twice.
    if (const u32 set = gTexSet.exchange(0)) {
        txmUnregisterSet(mem::ptr<void>(set));
        memFree(mem::ptr<void>(set));
    }
}

}  // namespace

void stsPropCharSetup(CharacterRecord* c, u32 kind, const u8* source) {
    if (!c) return;
    chrSetKind(c, kind);
    chrCopyAppearance(c, source);
    chrUpdateBodyShape(c);
    if (PropChar* e = entryOf(c, true)) {
        e->v.cold = cndTemperature() <= 15 ? 1 : 0;
        e->v.height = kHeights[kind == 4 ? 6 : kind == 3 ? 5 : 0];
    }
    chrSetupTexturesA(c);
    if (kind != 3) {
        chrSetupTexturesB(c);
        chrSetupTexturesC(c);
    }
}

int stsPropCharFinish(CharacterRecord* c) {
    if (!c || !chrFinishSetup(c)) return 0;
    chrRestoreKind(c);
    return 1;
}

void stsPropCharRelease(CharacterRecord* c, u32 textureId) {
    if (!c) return;
    // The kind is read before chrRelease. Kind 3 gives back the shared set, kind 2 nothing, the
    // others their one texture.
    if (c->kind == 3) freeTextureSet();
    else if (c->kind != 2) releaseId(textureId);
    if (PropChar* e = entryOf(c, false)) *e = PropChar{};
    chrRelease(c);
}

const PropCharValues* stsPropCharValues(const CharacterRecord* c) {
    const PropChar* e = c ? entryOf(c, false) : nullptr;
    return e ? &e->v : nullptr;
}

void stsPropLoadTextures(u32 owner, u32 fileSlot) {
    // Owner 6 gives 20 + 2 = slot 22. A slot without a file returns before the current set is
    // freed.
    if (fileSlot == 20) fileSlot = 20 + (owner & 3);
    const u32 id = stsPropFileId(fileSlot);
    if (!id) return;
    freeTextureSet();
    fileLoad(id, textureArrived, nullptr, 0);
}

void* stsPropTextureSet() { return mem::ptr<void>(gTexSet.load()); }

void stsPropLoadFile(u32 fileSlot) {
    if (const u32 id = stsPropFileId(fileSlot)) chrLoadResourceFile(4, id);
}

void stsPropResetActors() {
    MatchActor* actors = mchActors();
    // Actors still on a presentation motion go back to motion 0 before resource 4, which holds
    // those motions, is freed.
    for (u32 i = 0; actors && i < kActorCount; ++i)
        if (MotionController* m = actors[i].controller.get(); m && m->motion >= kPropMotionFrom) motSet(m, 0, 0);
    chrFreeResource(4);
    if (memHeapExists(kPropHeap) || gHeapBlock) return;
    gHeapBlock = memAllocAligned(1, 64, kPropHeapBytes);
    if (!gHeapBlock) return;
    const u32 base = mem::addrOf(gHeapBlock);
    memCreateHeap(kPropHeap, base, base + kPropHeapBytes);
}

void stsPropHeapRelease() {
    chrFreeResource(4);
    freeTextureSet();
    // The heap lies inside gHeapBlock, so it is destroyed before the block is freed.
    if (memHeapExists(kPropHeap)) memDestroyHeap(kPropHeap);
    if (gHeapBlock) memFree(gHeapBlock);
    gHeapBlock = nullptr;
}
