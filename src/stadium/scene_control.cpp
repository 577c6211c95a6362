// Building the scene from its expanded blocks, starting and stopping it.
#include "stadium/stadium_scene.h"

#include "console/memory.h"
#include "gfx3d/camera.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/packed_file.h"
#include "matchview/match_camera.h"
#include "runtime/scene_files.h"
#include "stadium/boards_sky.h"
#include "stadium/collision.h"
#include "stadium/camera_shots.h"
#include "stadium/object_tables.h"
#include "stadium/props.h"
#include "stadium/effects/effect_kinds.h"
#include "stadium/stand_data.h"
#include "stadium/goal_nets_scene.h"
#include "stadium/scene_blocks.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_kinds.h"
#include "stadium/scene_objects.h"
#include "stadium/scene_settings.h"
#include "stadium/shadow_map.h"

namespace {

constexpr int kGameModeNoPlayHook = 10;

bool gBuilt = false;
int gPlayHook = 0;
int gPlayGameMode = 0;

// The third argument of each call is the number releaseSceneObjects later passes first, so the two
// lists must change together.
void setSceneObjects() {
    const SceneBlock& m = stsBlocks().sceneModels;
    stsLoadObjects(m, 2, 3, 1);
    stsLoadObjects(m, 1, 7, 1);
    stsLoadObjects(m, 0, 18, 1);
}

// Used by the first build and again after a preset change. The four blocks read here must already
// be expanded, and stsReloadPresetFiles undoes each of these steps.
void applyPresetData() {
    setSceneObjects();
    stsSetCollisionSet(1, stsBlocks().sceneCollision);
    stsRegisterTextures(stsBlocks().presetTextures);
    stsSetupBoards(stsBlocks().swapTable);
}

void releaseSceneObjects() {
    stsReleaseObjects(3, 1);
    stsReleaseObjects(7, 1);
    stsReleaseObjects(18, 1);
}

}  // namespace

int stsIsReady() { return 1; }
void stsSetPlayGameMode(int mode) { gPlayGameMode = mode; }
int stsIsBuilt() { return gBuilt ? 1 : 0; }

// Expects the blocks in stsBlocks to be filled beforehand. The objects must be allocated first,
// and the base objects must be loaded before three of them are released and replaced.
void stsBuildScene() {
    SceneBlocks& b = stsBlocks();
    stsAllocObjects();
    stsRegisterTextures(b.commonTextures);
    stsApplyEffectData();
    stsLoadBaseObjects();
    // The base table's objects 3, 7 and 18 give way to the scene file's.
    releaseSceneObjects();
    applyPresetData();
    stsRegisterTextures(b.coldTextures);
    stsRegisterTextures(b.variantFileTextures);
    stsSetupGoalNets();
    stsConditions()->endsSwapped = stsAreStandsSwapped() ? 1 : 0;
    stfxSetupCloth();
    // Clears the draw and update bits of the effects but keeps any states; they run again once
    // stfxStartSceneEffects resumes them.
    stfxSuspend(kStfxAllKinds);
    gBuilt = true;
}

namespace {

// The light set's first fog entry is the scene's fog.
void applyLightSetFog() {
    const u8* set = stsGetLightSet();
    // Without a light set the fog keeps its current settings.
    if (!set) return;
    fogSetLevel(set[kLightSetFog0]);
    fogSetColor(set[kLightSetFog0 + 1], set[kLightSetFog0 + 2], set[kLightSetFog0 + 3]);
    fogSetRange(s32(rdU32(set + kLightSetFog0 + 4)), s32(rdU32(set + kLightSetFog0 + 8)));
    fogApply();
}

}  // namespace

// The build comes first because it suspends the effects: starting them earlier would have their
// bits cleared again. Updates are enabled only after the effect states have been created.
void stsStartMatchScene() {
    stsBuildScene();
    applyLightSetFog();
    stfxClearEntranceFlag();
    stsSetCameraSequenceActive(0);
    camSetUpdateHook(mcmScenePartsFrame);
    stsSetFrameHook(nullptr);
    stfxStartSceneEffects();
    stsSetEffectsEnabled(1);
    // In mode 10 the hook value is left as it was, not cleared.
    if (gPlayGameMode != kGameModeNoPlayHook) stsPlayHook(1);
}

namespace {

// Must run before freeBlocks. Unregistering walks the tables inside the texture blocks, so with
// those blocks already freed and emptied it would find no entries and leave the images registered.
void tearDown() {
    SceneBlocks& b = stsBlocks();
    stfxFreeAll();
    stsUnregisterTextures(b.commonTextures);
    stsReleaseBaseObjects();
    releaseSceneObjects();
    stsUnregisterTextures(b.presetTextures);
    stsUnregisterTextures(b.coldTextures);
    stsUnregisterTextures(b.variantFileTextures);
    stsStopGoalNets();
    stsFreeObjects();
    stsReleaseKindObjects();
}

void freeBlocks() {
    SceneBlocks& b = stsBlocks();
    // The users of the blocks are handed empty ones before the memory goes, so that they do not
    // keep pointers into freed blocks.
    stsSetShadowMap({});
    stsSetLightData({});
    stsSetStandData({});
    for (int t = 0; t < 3; ++t) stsSetCollisionSet(t, {});
    stsSetupBoards({});
    stsForgetVramSources();
    // Names all thirteen members of SceneBlocks; a block added to the struct must be added here
    // too, or stopping the scene would leak it.
    SceneBlock* all[] = {&b.commonTextures, &b.objectModels, &b.baseTextures, &b.effectData, &b.propContainer,
                         &b.propSet,        &b.variantTextures, &b.coldTextures, &b.sceneModels, &b.sceneCollision,
                         &b.presetTextures, &b.swapTable, &b.variantFileTextures};
    for (SceneBlock* p : all) stsFreeBlock(*p);
}

}  // namespace

// Drawing is switched off first, which makes stsUpdateTask return early. Hooks are then removed,
// users of the blocks torn down, and the blocks freed last.
void stsStop() {
    stsSetDrawEnabled(0);
    stsSetEffectsEnabled(0);
    stsPlayHook(0);
    camSetUpdateHook(nullptr);
    stsSetFrameHook(nullptr);
    // The props and the tables of their models go with the scene they stood in.
    stsPropsRemoveAll();
    stsTableFree01();
    stfxFreeClothTextures();
    tearDown();
    freeBlocks();
    gBuilt = false;
}

// First half of a preset change: everything made from the four preset blocks is dropped before the
// blocks are freed, then new files are requested. stsApplyPresetFiles is the second half and needs
// those blocks filled again. gBuilt is not changed here.
void stsReloadPresetFiles() {
    SceneBlocks& b = stsBlocks();
    stfxFreeAll();
    stsUnregisterTextures(b.presetTextures);
    releaseSceneObjects();
    stsSetCollisionSet(1, {});
    stsSetupBoards({});
    stsFreeBlock(b.sceneModels);
    stsFreeBlock(b.sceneCollision);
    stsFreeBlock(b.presetTextures);
    stsFreeBlock(b.swapTable);
    stsReloadPresetRequests();
}

void stsApplyPresetFiles() {
    applyPresetData();
    stfxStartSceneEffects();
}

void stsRestartEffects() {
    stfxFreeAll();
    stfxStartSceneEffects();
}

// Frees the old set before trying the new one, so any failure on the way leaves propSet empty and
// stsPropSetItem returning null. Kind 3 takes entry 1 of the container, the other kinds entry 0.
void stsLoadPropSet(int kind) {
    SceneBlocks& b = stsBlocks();
    stsFreeBlock(b.propSet);
    const SceneBlock member = stsTableEntry(b.propContainer, kind == 3 ? 1 : 0);
    if (member.size >= kPackedHeaderSize) {
        const auto* h = reinterpret_cast<const PackedHeader*>(member.p);
        const u32 out = packCheck(h, member.size) ? packOutputSize(h) : 0;
        if (out >= 4) {
            auto* dest = static_cast<u8*>(memAllocAny(out));
            if (dest && packExpandInto(h, member.size, dest, out) == s64(out)) {
                const u32 count = rdU32(dest);
                // The set is a count followed by that many offsets, so a count of 3 needs at least
                // 16 bytes. Every offset is checked before the first is rewritten, so a bad set is
                // freed untouched.
                bool ok = u64(count) * 4 + 4 <= out;
                for (u32 i = 0; ok && i < count; ++i) ok = rdU32(dest + 4 + 4 * i) < out;
                if (ok) {
                    // Offsets become addresses in place, which is the form stsPropSetItem reads:
                    // with the block at 0x1000, offset 0x40 becomes 0x1040.
                    for (u32 i = 0; i < count; ++i) wrU32(dest + 4 + 4 * i, mem::addrOf(dest) + rdU32(dest + 4 + 4 * i));
                    b.propSet = {dest, out};
                } else {
                    memFree(dest);
                }
            } else if (dest) {
                memFree(dest);
            }
        }
    }
    // The selectors follow the kind even when its set could not be loaded.
    if (kind == 0) stfxSetEntranceSelectors(2, 0);
    else if (kind == 1 || kind == 2) stfxSetEntranceSelectors(1, 0);
    else stfxSetEntranceSelectors(0, 1);
}

void stsFreePropSet() { stsFreeBlock(stsBlocks().propSet); }

void* stsPropSetItem(u32 index) {
    const SceneBlock& p = stsBlocks().propSet;
    // The stored count is the limit here; stsLoadPropSet has already checked that the table fits
    // the block.
    if (!p.p || index >= rdU32(p.p)) return nullptr;
    return mem::ptr<void>(rdU32(p.p + 4 + 4 * index));
}

void stsSettings(int sceneHeap, int effectHeap) {
    stsSetSceneHeap(sceneHeap);
    stsSetEffectHeap(effectHeap);
}

void stsNoOp() {}
void stsTeamImageHookA(int) {}
void stsTeamImageHookB(int) {}
void stsClearByte(u8* out) {
    if (out) *out = 0;
}
void stsClearTwo(u8* a, u8* b) {
    stsClearByte(a);
    stsClearByte(b);
}
void stsClearThree(u8* a, u8* b, u8* c) {
    stsClearTwo(a, b);
    stsClearByte(c);
}
int stsReturnZero() { return 0; }
void stsPlayHook(int on) { gPlayHook = on; }
void stsEmptyTask() {}

u32 stsLargeLayout() { return 0; }
void stsSetDefaultTable() {}
