// Loading the scene files: all at once with the loader expanding them, or one
// request per frame with the expansion done on the main thread afterwards.
#include "stadium/stadium_scene.h"

#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/scene_files.h"
#include "stadium/scene_blocks.h"
#include "stadium/scene_conditions.h"

namespace {

constexpr u32 kCommonTextures = 74444;
constexpr u32 kColdFile[2] = {74404, 74405};
constexpr u32 kVariantFile[2] = {74592, 74593};
constexpr u32 kRetryDelayUs = 1000;

// Common, cold and variant files each expand into a single block and share one callback; the base,
// scene and preset files have several members and a callback each. The last value sizes the
// arrays.
enum Slot : u32 { kSlotCommon, kSlotBase, kSlotScene, kSlotPreset, kSlotCold, kSlotVariant, kSlots };

// The raw addresses are files as loaded, owned here until freeRaw. When the loader callback
// expands a file at once, its entry is filled and emptied within that callback.
struct SceneLoadState {
    FileLoadOptions options;
    s16 step;
    u32 raw[kSlots];
    u32 rawSize[kSlots];
    u32 baseFileId;
};
SceneLoadState gLoad{{1, 0, 0, 0, 0}, 0, {}, {}, 0};

bool bothCrowds() {
    const SceneConditions& c = *stsConditions();
    return c.crowdLevel[0] != 0 && c.crowdLevel[1] != 0;
}

u32 coldFileId() { return kColdFile[stsConditions()->cold ? 1 : 0]; }
// Only variant 2 takes the second file; variants 0 and 1 share the first.
u32 variantFileId() { return kVariantFile[stsConditions()->variant == 2 ? 1 : 0]; }

// A request the loader does not take is asked again once the loader has run.
void request(u32 id, FileLoadCallback cb, u32 expand, int slot) {
    // The callback reads the expand flag from the first word and the slot from the second. A
    // negative slot sends the first word alone, which suits the callbacks that know their own
    // slot.
    const u32 data[2] = {expand, u32(slot)};
    const u32 len = slot < 0 ? 4 : 8;
    while (fileLoadEx(id, cb, data, len, &gLoad.options) != 1) sceKernelDelayThread(kRetryDelayUs);
}

// Clearing the address makes a second call for the same slot do nothing, which the sweep at the
// end of stsExpandSceneFiles relies on.
void freeRaw(u32 slot) {
    if (gLoad.raw[slot]) memFree(mem::ptr<void>(gLoad.raw[slot]));
    gLoad.raw[slot] = 0;
    gLoad.rawSize[slot] = 0;
}

const u8* rawOf(u32 slot) { return mem::ptr<const u8>(gLoad.raw[slot]); }

void storeRaw(const FileLoadResult* r, u32 slot) {
    gLoad.raw[slot] = r->data;
    // Without data the size is forced to 0, so the expanders never see a length with no bytes
    // behind it.
    gLoad.rawSize[slot] = r->data ? r->size : 0;
}

SceneBlock* slotBlock(u32 slot) {
    SceneBlocks& b = stsBlocks();
    switch (slot) {
    case kSlotCommon: return &b.commonTextures;
    case kSlotCold: return &b.coldTextures;
    case kSlotVariant: return &b.variantFileTextures;
    default: return nullptr;
    }
}

void expandSlotFile(u32 slot) {
    SceneBlock* out = slotBlock(slot);
    if (!out) return;
    *out = stsExpandPacked(rawOf(slot), gLoad.rawSize[slot], true);
    // Only a file that arrived but did not expand is logged; one that never arrived just leaves
    // its block empty.
    if (gLoad.raw[slot] && !*out) logf("scene: file of slot %u is damaged; left out", slot);
    freeRaw(slot);
}

void expandBaseFile() {
    SceneBlocks& b = stsBlocks();
    const u8* f = rawOf(kSlotBase);
    const u32 n = gLoad.rawSize[kSlotBase];
    b.objectModels = stsExpandMember(f, n, 1, true);
    b.baseTextures = stsExpandMember(f, n, 0, true);
    b.effectData = stsExpandMember(f, n, 2, true);
    b.propContainer = stsExpandMember(f, n, 3, true);
    const u8 v = stsConditions()->variant;
    // Variant 2 takes member 6, variant 1 member 5 and any other value member 4. The raw file is
    // freed only after this, since all five expansions read from it.
    b.variantTextures = stsExpandMember(f, n, v == 2 ? 6 : v == 1 ? 5 : 4, true);
    freeRaw(kSlotBase);
}

void expandTwoMembers(u32 slot, SceneBlock* first, SceneBlock* second) {
    *first = stsExpandMember(rawOf(slot), gLoad.rawSize[slot], 0, true);
    *second = stsExpandMember(rawOf(slot), gLoad.rawSize[slot], 1, false);
    freeRaw(slot);
}

void expandPresetFile() { expandTwoMembers(kSlotPreset, &stsBlocks().presetTextures, &stsBlocks().swapTable); }
void expandSceneFile() { expandTwoMembers(kSlotScene, &stsBlocks().sceneModels, &stsBlocks().sceneCollision); }

u32 word0(const FileLoadResult* r) { return rdU32(r->callerData); }

}  // namespace

void stsOnSlotFileLoaded(const FileLoadResult* r) {
    const u32 slot = rdU32(r->callerData + 4);
    // A slot without a block of its own is refused before its data is stored. With the expand flag
    // at 0, an accepted file stays raw until stsExpandSceneFiles.
    if (!slotBlock(slot)) return;
    storeRaw(r, slot);
    if (word0(r)) expandSlotFile(slot);
}

void stsOnBaseFileLoaded(const FileLoadResult* r) {
    storeRaw(r, kSlotBase);
    if (word0(r)) expandBaseFile();
}

void stsOnSceneFileLoaded(const FileLoadResult* r) {
    storeRaw(r, kSlotScene);
    if (word0(r)) expandSceneFile();
}

void stsOnPresetFileLoaded(const FileLoadResult* r) {
    storeRaw(r, kSlotPreset);
    if (word0(r)) expandPresetFile();
}

// Both heaps are set together, so stsGetLoadHeaps can answer for the pair by reading one.
void stsSetLoadHeaps(int heap) {
    gLoad.options.readHeap = heap;
    gLoad.options.targetHeap = heap;
}
int stsGetLoadHeaps() { return gLoad.options.readHeap; }

// Forgets the raw files without freeing them, unlike stsDiscardSceneFiles, so any still held would
// be lost to their heap. The chosen heaps and the base file id are kept.
void stsResetLoadState() {
    gLoad.options.flags = 1;
    gLoad.options.readBuffer = 0;
    gLoad.options.targetBuffer = 0;
    gLoad.step = 0;
    for (u32 s = 0; s < kSlots; ++s) {
        gLoad.raw[s] = 0;
        gLoad.rawSize[s] = 0;
    }
}

u32 stsBaseFileId() { return gLoad.baseFileId; }

namespace {

// Has to come before requestBase, which takes the file id stored here.
void chooseBase() {
    stsSelectSceneBase();
    gLoad.baseFileId = stsGetSceneBaseFileId();
    logf("scene: base file %u", gLoad.baseFileId);
}

void requestCommon(u32 expand) {
    stsBlocks().commonTextures = {};
    request(kCommonTextures, stsOnSlotFileLoaded, expand, kSlotCommon);
}
void requestBase(u32 expand) {
    SceneBlocks& b = stsBlocks();
    b.baseTextures = b.variantTextures = b.effectData = b.objectModels = b.propContainer = b.propSet = {};
    request(gLoad.baseFileId, stsOnBaseFileLoaded, expand, -1);
}
void requestCold(u32 expand) {
    // The block is emptied even when no file is asked for, so textures of an earlier scene are not
    // taken for this one's.
    stsBlocks().coldTextures = {};
    if (bothCrowds()) request(coldFileId(), stsOnSlotFileLoaded, expand, kSlotCold);
}
// Preset 38 has no preset file.
void requestPreset(u32 expand) {
    stsBlocks().presetTextures = stsBlocks().swapTable = {};
    if (const u32 id = stsGetPresetFileId()) request(id, stsOnPresetFileLoaded, expand, -1);
}
void requestScene(u32 expand) {
    stsBlocks().sceneModels = stsBlocks().sceneCollision = {};
    request(stsGetSceneFileId(), stsOnSceneFileLoaded, expand, -1);
}
void requestVariant(u32 expand) {
    stsBlocks().variantFileTextures = {};
    request(variantFileId(), stsOnSlotFileLoaded, expand, kSlotVariant);
}

}  // namespace

void stsLoadSceneFiles() {
    chooseBase();
    requestCommon(1);
    requestBase(1);
    requestCold(1);
    requestPreset(1);
    requestScene(1);
    requestVariant(1);
}

// Calls one to seven each do one step and return 0; the eighth returns 1, as does every later call
// until the step is reset. A result of 1 means that all requests were made, not that the files
// have arrived.
int stsLoadSceneStep() {
    switch (gLoad.step) {
    case 0: chooseBase(); break;
    case 1: requestCommon(0); break;
    case 2: requestBase(0); break;
    case 3: requestCold(0); break;
    case 4: requestPreset(0); break;
    case 5: requestScene(0); break;
    case 6: requestVariant(0); break;
    case 7: return 1;
    default: return 0;
    }
    gLoad.step++;
    return 0;
}

// Meant for after the stepped load, once the files have arrived, as a slot still empty expands to
// nothing.
void stsExpandSceneFiles() {
    expandSlotFile(kSlotCommon);
    expandBaseFile();
    if (bothCrowds()) expandSlotFile(kSlotCold);
    expandPresetFile();
    expandSceneFile();
    expandSlotFile(kSlotVariant);
    // Catches files the calls above passed over, such as a cold file whose crowd levels dropped to
    // 0 after it was requested.
    for (u32 s = 0; s < kSlots; ++s) freeRaw(s);
}

void stsDiscardSceneFiles() {
    // Back at step 0, the next stepped load chooses the base file afresh.
    gLoad.step = 0;
    for (u32 s = 0; s < kSlots; ++s) freeRaw(s);
}

void stsReloadPresetRequests() {
    requestPreset(1);
    requestScene(1);
}
