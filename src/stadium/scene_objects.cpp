/*
 * Owns the array of scene objects, each pairing a model that lies in a loaded block with work data
 * allocated for it, and draws them singly or by group. stsAllocObjects comes first, then
 * stsLoadBaseObjects checks the models, builds their work and registers the textures. Two models
 * and one texture may be moved into VRAM buffers, which have to be allocated before loading; their
 * main-memory sources are remembered so that the buffers can be refilled. Release must happen
 * while the blocks are still in place, because it reads both models and textures from them.
 */
#include "stadium/scene_objects.h"

#include "console/log.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_draw.h"
#include "gfx3d/render_state.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "runtime/heap.h"
#include "stadium/collision.h"
#include "stadium/effects/effect_kinds.h"
#include "stadium/stand_data.h"
#include "stadium/scene_blocks.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_settings.h"
#include "stadium/shadow_map.h"
#include "stadium/stadium_vram.h"

#include <cmath>
#include <cstring>

namespace {

// The draw group of each object by index. Object 25 is in group 2 with objects 4 to 7, so a group
// is not always a run of neighbours.
constexpr u8 kGroup[kSceneObjects] = {0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 5, 5, 5, 5, 6, 7, 8, 9, 9, 9, 9, 2};
// Bit 0 turns the clip planes on for the object and bit 1 is handed to the culling state, so 3
// asks for both and 0 for neither.
constexpr u8 kLoadFlags[kSceneObjects] = {3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 3, 3, 1, 2, 2, 0, 0, 3};
constexpr u32 kVramTexId = 10000;

SceneObject* gObjects = nullptr;
u32 gDrawn = 0, gBatches = 0;
void (*gTrace)(int object) = nullptr;

// A VRAM buffer and what was moved into it: its main-memory source and size.
struct VramBuffer {
    u8* buffer;
    u32 capacity;
    const u8* source;
    u32 size;
};
// Other functions use these by fixed index: 0 for table entry 4, 1 for table entry 6 and 2 for the
// one texture.
VramBuffer gVram[3] = {{nullptr, kVramModelA, nullptr, 0}, {nullptr, kVramModelB, nullptr, 0}, {nullptr, kVramTexture, nullptr, 0}};

// Answers null for a bad index and also before the array exists, which turns the setters built on
// it into no-ops and makes the getters return 0.
SceneObject* obj(int n) { return gObjects && n >= 0 && n < kSceneObjects ? &gObjects[n] : nullptr; }
SceneObject* withModel(int n) {
    SceneObject* o = obj(n);
    return o && o->model ? o : nullptr;
}

void sceneObjInit(SceneObject* o, const ModelData* model, u8 flags) {
    o->model.set(model);
    o->flags = flags;
    auto* work = static_cast<ModelWork*>(memCalloc(stsSceneHeap(), 1, mdlWorkSize(model)));
    if (!work) {
        // Dropping the model as well marks the object as not loaded, so withModel does not offer a
        // model that has no work.
        o->model.set(nullptr);
        return;
    }
    mdlBuildWork(model, work);
    o->work.set(work);
    // A half turn about y; the rows keep scale 1.
    const f32 c = std::cos(f32(M_PI)), s = std::sin(f32(M_PI));
    // With c at -1 and s near 0, a point (10, 2, 5) goes to (-10, 2, -5).
    const ScePspFMatrix4 m{{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}};
    o->matrix = m;
}

void sceneObjRelease(SceneObject* o) {
    if (o->model && o->work) {
        // Freeing the work needs the model, so both pointers are cleared only afterwards. The
        // model itself is not freed, as it lies in a scene block or a VRAM buffer.
        mdlFreeWork(o->model.get(), o->work.get());
        memFree(o->work.get());
    }
    o->work.set(nullptr);
    o->model.set(nullptr);
}

void sceneObjDraw(SceneObject* o) {
    if (o->flags & 1) rstClipPlanesOn();
    rstSetCulling(1, o->flags >> 1 & 1);
    // Mode 253 switches to 0, 255 leaves the current state alone, and any other value, such as
    // 254, switches to 1.
    if (o->mip == 253) rstSetMipMode(0);
    else if (o->mip != 255) rstSetMipMode(1);
    mdlDrawNow(o->model.get(), o->work.get(), &o->matrix);
    // Done whether or not the planes were turned on, so the next object starts without them.
    rstClipPlanesOff();
    ++gDrawn;
    if (gTrace) gTrace(int(o - gObjects));
}

bool drawable(const SceneObject* o) { return o->model && o->work && o->visible; }

// The bytes up to the next non-null table entry; 0 when none follows or the order is wrong.
u32 sizeToNext(const SceneBlock& table, u32 entry, u32 last) {
    const SceneBlock e = stsTableEntry(table, entry);
    // Null entries are stepped over: if an entry starts at offset 256, the next is null and the
    // one after starts at 1024, the size is 768.
    for (u32 i = entry + 1; i <= last; ++i) {
        const SceneBlock n = stsTableEntry(table, i);
        if (!n) continue;
        return n.p > e.p ? u32(n.p - e.p) : 0;
    }
    return 0;
}

// Copies a block into a VRAM buffer when it fits; the buffer then stands for it.
const u8* moveToVram(VramBuffer& v, const u8* src, u32 size) {
    // The old record is cleared first, so a block that does not fit leaves no stale source behind
    // for stsRestoreVramBuffers to copy.
    v.source = nullptr;
    v.size = 0;
    if (!v.buffer || size == 0 || size > v.capacity) return src;
    std::memcpy(v.buffer, src, size);
    v.source = src;
    v.size = size;
    return v.buffer;
}

bool modelFits(const u8* p, u32 size) {
    // The model must start on a 64-byte boundary, and this is tested before its contents are
    // checked.
    return (reinterpret_cast<uintptr_t>(p) & 63) == 0 && mdlCheckBlock(p, size) == 1;
}

}  // namespace

SceneObject* stsObjects() { return gObjects; }
int stsObjectGroup(int n) { return n >= 0 && n < kSceneObjects ? kGroup[n] : -1; }
u8 stsObjectLoadFlags(int n) { return n >= 0 && n < kSceneObjects ? kLoadFlags[n] : 0; }

void stsSetObjectVisible(int n, int on) {
    if (SceneObject* o = obj(n)) o->visible = u8(on);
}
void stsSetObjectsVisible(int first, int count, int on) {
    for (int i = 0; i < count; ++i) stsSetObjectVisible(first + i, on);
}
void stsCopyObjectVisible(int dst, int src) {
    SceneObject *d = obj(dst), *s = obj(src);
    if (d && s) d->visible = s->visible;
}
int stsIsObjectVisible(int n) {
    const SceneObject* o = withModel(n);
    return o && o->visible ? 1 : 0;
}
void stsShowAllObjects() {
    for (int n = 0; n < kSceneObjects && gObjects; ++n) {
        SceneObject* o = &gObjects[n];
        o->visible = 1;
        // The remembered bits are cleared here together with the flags in the work, so that
        // stsObjectPartVisible agrees with what is drawn.
        o->hiddenParts = 0;
        if (!o->model || !o->work) continue;
        const int parts = mdlPartCount(o->model.get());
        for (int p = 0; p < parts; ++p) mdlSetPartVisible(o->work.get(), p, 1);
    }
}
void stsSetObjectPartVisible(int n, int part, int on) {
    SceneObject* o = obj(n);
    if (!o || part < 0) return;
    // A set bit means hidden: hiding part 3 sets the bit of value 8 and showing it clears that
    // bit. Parts from 32 up have no bit, so stsObjectPartVisible answers 0 for them.
    if (part < 32) o->hiddenParts = on ? o->hiddenParts & ~(1u << part) : o->hiddenParts | 1u << part;
    // Parts past the model's own are only remembered: the work has no flag for them.
    if (o->model && o->work && part < mdlPartCount(o->model.get())) mdlSetPartVisible(o->work.get(), part, on);
}
int stsObjectVisible(int n) {
    const SceneObject* o = obj(n);
    return o ? o->visible : 0;
}
int stsObjectPartVisible(int n, int part) {
    const SceneObject* o = obj(n);
    return o && part >= 0 && part < 32 ? !(o->hiddenParts >> part & 1) : 0;
}
int stsObjectMipMode(int n) {
    const SceneObject* o = obj(n);
    return o ? o->mip : 0;
}
int stsObjectClip(int n) {
    const SceneObject* o = obj(n);
    return o ? o->flags & 1 : 0;
}
int stsObjectLayer(int n) {
    const SceneObject* o = obj(n);
    return o ? o->flags : 0;
}
void stsSetObjectLayer(int n, int flags) {
    if (SceneObject* o = obj(n)) o->flags = u8(flags);
}
void stsSetObjectClip(int n) {
    if (SceneObject* o = withModel(n)) o->flags |= 1;
}
void stsClearObjectClip(int n) {
    if (SceneObject* o = withModel(n)) o->flags &= u8(~1u);
}
// Every object, loaded or not: an empty object's flags are never drawn with.
void stsResetObjectFlags() {
    for (int n = 0; n < kSceneObjects; ++n)
        if (SceneObject* o = obj(n)) o->flags = kLoadFlags[n];
}
void stsSetObjectMipMode(int n, int mip) {
    if (SceneObject* o = obj(n)) o->mip = u8(mip);
}
void stsSetObjectPosition(int n, f32 x, f32 y, f32 z) {
    SceneObject* o = withModel(n);
    if (!o) return;
    // Positions are divided by 5 and x changes sign, in keeping with the half turn: (100, 50,
    // -200) is stored as (-20, 10, -40). Only the translation row is written, so the turn itself
    // stays.
    o->matrix.m[12] = -x / 5;
    o->matrix.m[13] = y / 5;
    o->matrix.m[14] = z / 5;
    o->matrix.m[15] = 1;
}
void stsSetObjectTexture(int n, u32 texId, u32 newTexId, u32 paletteId) {
    SceneObject* o = withModel(n);
    if (!o || !o->work) return;
    mdlSetSlotTexture(o->model.get(), o->work.get(), texId, newTexId);
    mdlSetSlotPalette(o->model.get(), o->work.get(), texId, paletteId);
}
void stsSetObjectTextureScroll(int n, u32 texId, u32 newTexId, f32 vOffset, f32 vScale) {
    SceneObject* o = withModel(n);
    if (!o || !o->work) return;
    mdlSetSlotTextureAndPalette(o->model.get(), o->work.get(), texId, newTexId);
    // The slot's UV matrix is switched on before it is fetched; element 5 then scales v and
    // element 13 shifts it.
    mdlSetSlotUvOn(o->model.get(), o->work.get(), texId, 1);
    if (ScePspFMatrix4* m = mdlSlotUvMatrixFor(o->model.get(), o->work.get(), texId)) {
        m->m[5] = vScale;
        m->m[13] = vOffset;
    }
}
void stsSetObjectTexVOffset(int n, u32 firstTexId, int count, f32 vOffset) {
    SceneObject* o = withModel(n);
    if (!o || !o->work) return;
    for (int i = 0; i < count; ++i) {
        // The ids form a run, so a first id of 100 with a count of 3 covers 100 to 102; those the
        // model does not use are skipped.
        if (!mdlUsesTexture(o->model.get(), firstTexId + u32(i))) continue;
        if (ScePspFMatrix4* m = mdlSlotUvMatrixFor(o->model.get(), o->work.get(), firstTexId + u32(i))) m->m[13] = vOffset;
    }
}

void stsDrawObject(int n) {
    SceneObject* o = obj(n);
    if (!o || !drawable(o)) return;
    mdlBatchBegin();
    ++gBatches;
    sceneObjDraw(o);
    mdlBatchEnd();
}

void stsDrawObjectGroup(int group) {
    bool open = false;
    for (int n = 0; n < kSceneObjects && gObjects; ++n) {
        SceneObject* o = &gObjects[n];
        if (kGroup[n] != group || !drawable(o)) continue;
        // The batch opens at the first object that can be drawn, so a group with nothing to show
        // costs no batch and the whole group shares one.
        if (!open) {
            mdlBatchBegin();
            ++gBatches;
            open = true;
        }
        sceneObjDraw(o);
    }
    if (open) mdlBatchEnd();
}

u32 stsTakeDrawnObjectCount() {
    // Reading also resets the count, so each call reports the objects drawn since the call before.
    const u32 n = gDrawn;
    gDrawn = 0;
    return n;
}
void stsSetDrawTrace(void (*fn)(int object)) { gTrace = fn; }

u32 stsTakeBatchCount() {
    const u32 n = gBatches;
    gBatches = 0;
    return n;
}

void stsAllocObjects() {
    // A second call keeps the existing array and the objects loaded in it.
    if (gObjects) return;
    gObjects = static_cast<SceneObject*>(memAllocAligned(stsSceneHeap(), 64, kSceneObjects * sizeof(SceneObject)));
    // Zeroed records have neither model nor work, so drawing and releasing pass over them until
    // they are loaded.
    if (gObjects) std::memset(static_cast<void*>(gObjects), 0, kSceneObjects * sizeof(SceneObject));
}

void stsLoadObjects(const SceneBlock& table, int firstEntry, int firstObject, int count) {
    const u32 last = u32(firstEntry + count - 1);
    for (int i = 0; i < count; ++i) {
        SceneObject* o = obj(firstObject + i);
        if (!o) continue;
        o->visible = 1;
        o->mip = 255;
        // Cleared before any check, so a missing or damaged entry leaves an object that is never
        // drawn. Objects loaded earlier have to be released first, because their work can no
        // longer be freed properly without the model.
        o->model.set(nullptr);
        const u32 entry = u32(firstEntry + i);
        SceneBlock e = stsTableEntry(table, entry);
        if (!e) continue;
        // The distance to the next entry in the whole table bounds the model; the last entry has
        // none and uses its block size instead.
        const u32 own = sizeToNext(table, entry, stsTableCount(table) - 1);
        const u32 span = own ? own : e.size;
        if (!modelFits(e.p, span)) {
            logf("scene: model of object %d is damaged; left out", firstObject + i);
            continue;
        }
        const u8* model = e.p;
        // The choice goes by table entry, not by object number. The size is looked up only within
        // the range being loaded, so an entry at the end of that range gets 0 and stays in main
        // memory.
        if (entry == 4 || entry == 6) {
            VramBuffer& v = gVram[entry == 4 ? 0 : 1];
            model = moveToVram(v, e.p, sizeToNext(table, entry, last));
        }
        sceneObjInit(o, reinterpret_cast<const ModelData*>(model), kLoadFlags[firstObject + i]);
    }
}

void stsReleaseObjects(int first, int count) {
    for (int i = 0; i < count; ++i)
        if (SceneObject* o = obj(first + i)) sceneObjRelease(o);
}

void stsFreeObjects() {
    if (!gObjects) return;
    stsReleaseObjects(0, kSceneObjects);
    memFree(gObjects);
    gObjects = nullptr;
}

// Drops the pointer without freeing anything, so that stsAllocObjects will allocate again;
// stsFreeObjects is the call that gives the memory back.
void stsClearObjectArray() { gObjects = nullptr; }

void stsLoadBaseObjects() {
    SceneBlocks& b = stsBlocks();
    stsLoadObjects(b.objectModels, 0, 0, kSceneObjects);
    // Has to follow the load, which sets every object's mode to 255.
    for (int n = 14; n <= 17; ++n) stsSetObjectMipMode(n, 254);
    const u32 count = stsTableCount(b.baseTextures);
    for (u32 i = 0; i < count; ++i) {
        const SceneBlock e = stsTableEntry(b.baseTextures, i);
        // The size test comes first because the check and the id below read the image header.
        if (e.size < sizeof(TexImage) || !txmCheckImage(reinterpret_cast<const TexImage*>(e.p), e.size)) continue;
        const u8* tex = e.p;
        if (reinterpret_cast<const TexImage*>(e.p)->id == kVramTexId) {
            gVram[2].source = nullptr;
            gVram[2].size = 0;
            // The VRAM copy, if one was made, is what gets registered, so stsReleaseBaseObjects
            // has to look for that address rather than the one in the table.
            tex = moveToVram(gVram[2], e.p, sizeToNext(b.baseTextures, i, count - 1));
        }
        txmRegister(reinterpret_cast<TexImage*>(const_cast<u8*>(tex)));
    }
    stsRegisterTextures(b.variantTextures);
}

void stsReleaseBaseObjects() {
    SceneBlocks& b = stsBlocks();
    stsReleaseObjects(0, kSceneObjects);
    const u32 count = stsTableCount(b.baseTextures);
    for (u32 i = 0; i < count; ++i) {
        const SceneBlock e = stsTableEntry(b.baseTextures, i);
        if (e.size < sizeof(TexImage)) continue;
        TexImage* tex = reinterpret_cast<TexImage*>(e.p);
        // The source address tells whether this very image was moved; if so, the buffer's address
        // is the registered one.
        if (tex->id == kVramTexId && gVram[2].source == e.p) tex = reinterpret_cast<TexImage*>(gVram[2].buffer);
        // Only an image the manager still holds under its id is unregistered, so another image
        // that has taken over the id stays.
        if (txmFind(tex->id) == tex) txmUnregister(tex);
    }
    stsUnregisterTextures(b.variantTextures);
}

void stsApplyEffectData() {
    const SceneBlock& d = stsBlocks().effectData;
    const bool fast = stsIsFastDraw() != 0;
    stsSetCollisionSet(0, stsTableEntry(d, 0));
    stsSetCollisionSet(2, stsTableEntry(d, 1));
    // Fast draw goes without the shadow map and the stand data, which get empty blocks; the
    // collision sets and light data are set either way.
    stsSetShadowMap(fast ? SceneBlock{} : stsTableEntry(d, 2));
    stsSetStandData(fast ? SceneBlock{} : stsTableEntry(d, 3));
    stsSetLightData(stsTableEntry(d, 4));
}

void stsAllocVramBuffers() {
    for (VramBuffer& v : gVram) {
        // If the allocation fails the buffer is null, and moveToVram then leaves the block in main
        // memory.
        v.buffer = static_cast<u8*>(gfxVramAlloc(v.capacity));
        v.source = nullptr;
        v.size = 0;
    }
}

// The sources are forgotten with the blocks they lay in.
void stsForgetVramSources() {
    for (VramBuffer& v : gVram) {
        v.source = nullptr;
        v.size = 0;
    }
}

// Having a buffer is not enough: the answer is null until a model has been moved into it.
const void* stsVramModelA() { return gVram[0].source ? gVram[0].buffer : nullptr; }
const void* stsVramModelB() { return gVram[1].source ? gVram[1].buffer : nullptr; }
const void* stsVramTexture() { return gVram[2].source ? gVram[2].buffer : nullptr; }

// Refills the buffers in place, so models and textures that point into them stay valid. The
// sources must still be in memory; once their blocks go, stsForgetVramSources has to run before
// this is called again.
void stsRestoreVramBuffers() {
    for (VramBuffer& v : gVram)
        if (v.buffer && v.source && v.size) std::memcpy(v.buffer, v.source, v.size);
}
