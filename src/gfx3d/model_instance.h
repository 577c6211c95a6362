// Model instances: models in typed slots with their work areas, skeletons,
// placement, lighting factors and draw callbacks; their per-model materials;
// the four draw layers and the model tasks.
#pragma once

#include "console/types.h"
#include "gfx3d/model_data.h"
#include "gfx3d/skeleton.h"
#include "runtime/geometry.h"

struct CurvePlayer;
struct MeshBlock;

// Two separate heap blocks, allocated and freed as a pair; both are null when either could not be
// had.
struct MdiSkelSlot {
    Ptr32<SkeletonBone> bones;
    Ptr32<Skeleton> skeleton;
};
// The model is borrowed and the work area owned. The model must stay in memory while the slot
// names it, because freeing the work area and changing materials both use it.
struct MdiPartSlot {
    Ptr32<const ModelData> model;
    Ptr32<ModelWork> work;
};
struct MdiMorphSlot {
    // Starts at 0 and is not changed by mdiSetMorph, so it has to be set separately.
    u32 shown;
    Ptr32<const ModelData> model;
    Ptr32<ModelWork> work;
    u8 part;
    u8 unused[3];
    u32 unusedWord;
    // Not owned; the instance's local matrix by default, so it moves with the instance.
    Ptr32<const ScePspFMatrix4> matrix;
    Ptr32<CurvePlayer> curves;
};
// Has its own joint matrices, unlike later parts and extras, which share those of part 0.
struct MdiSubSlot {
    u32 shown;
    Ptr32<const ModelData> model;
    Ptr32<ModelWork> work;
    u8 part;
    u8 attach;  // 0 none, 1 or 2: joint built on the main part
    u8 pass;    // 0, 1 depth offset, 2 texture 101 apart
    u8 cull;
    Ptr32<const ScePspFMatrix4> matrix;
};
struct MdiExtraSlot {
    Ptr32<ModelWork> work;
    u32 unusedWord;
    Ptr32<const ModelData> model;
    // A pointer held as a plain word; mdiSetExtra clears it but leaves paramF as it was.
    u32 param;  // extra slot 0: the ground shadow's mesh block
    f32 paramF;  // extra slot 0: the shadow's half size
};
// The sizes hold only with 4-byte pointers. As multiples of 4 they also let the tables follow each
// other behind the instance without padding.
static_assert(sizeof(MdiSkelSlot) == 8 && sizeof(MdiPartSlot) == 8);
static_assert(sizeof(MdiMorphSlot) == 28 && sizeof(MdiSubSlot) == 20 && sizeof(MdiExtraSlot) == 20);

// The slot tables lie directly behind this struct in the same block, so it cannot be copied by
// value: the copy's pointers would still lead into the first block.
struct alignas(16) ModelInstance {
    u8 enabled;
    u8 inList;
    u8 layer;
    // One byte each, hence the limit of 255 slots per kind in mdiCreate.
    u8 skelCount, partCount, morphCount, subCount, extraCount;
    u8 curSkelIndex;
    u8 rotByQuat;
    u8 pad10[2];
    // skelEnd is one past the last slot, and null when there are none.
    Ptr32<MdiSkelSlot> skelSlots, skelEnd;
    Ptr32<MdiPartSlot> parts;
    Ptr32<MdiMorphSlot> morphs;
    Ptr32<MdiSubSlot> subs;
    Ptr32<MdiExtraSlot> extras;
    // Point into the slot table, so rebuilding skeletons does not invalidate them.
    Ptr32<MdiSkelSlot> curSkel, posedSkel;
    Ptr32<MdiPartSlot> mainPart, drawnPart;
    Ptr32<MdiExtraSlot> shadowSlot;
    // Fills the gap from offset 56 to 64, so that the rotation and the matrices behind it start on
    // 16-byte boundaries.
    u32 pad56[2];
    Quat rotation;
    Mat4 world;
    Mat4 local;
    Vec4 position;
    Vec4 euler;
    Ptr32<const Vec4> jointScales;
    f32 lightBlend;
    f32 shadowFactor1, shadowFactor2;
    s32 lightPresetSet;
    // 0 when no callback is set; the argument is stored either way.
    u32 preDraw, postDraw;  // code addresses of void (u32)
    u32 preArg, postArg;
    Ptr32<ModelInstance> next;
    u32 reserved[10];
};
static_assert(sizeof(ModelInstance) == 320);
using MdiInstance = ModelInstance;

u32 mdiInstanceSize(int skeletons, int parts, int morphs, int subs, int extras);
// Null for a count outside 0..255 or when memory runs out. The slots come back empty, both
// matrices are identity and the light and shadow factors are 1.
ModelInstance* mdiCreate(int skeletons, int parts, int morphs, int subs, int extras);
void mdiDestroy(ModelInstance* inst);
// An index out of range is ignored. When the work area cannot be allocated the slot keeps the
// model with a null work area, so test both before use.
void mdiSetPart(ModelInstance* inst, int i, const ModelData* model);
void mdiFreePart(ModelInstance* inst, int i);
void mdiSetPartVisibility(ModelInstance* inst, int part, u32 bits);
void mdiSetExtra(ModelInstance* inst, int i, const ModelData* model);
void mdiFreeExtra(ModelInstance* inst, int i);
void mdiSetExtraParams(ModelInstance* inst, int i, const void* pointer, f32 value);
void mdiClearExtraParam(ModelInstance* inst, int i);
void mdiSetSub(ModelInstance* inst, int i, const ModelData* model);
void mdiFreeSub(ModelInstance* inst, int i);
void mdiSetSubPart(ModelInstance* inst, int i, int part);
void mdiSetSubMatrix(ModelInstance* inst, int i, const ScePspFMatrix4* m);
void mdiSetSubCull(ModelInstance* inst, int i, int on);
void mdiSetSubPartVisible(ModelInstance* inst, int i, int part, int flag);
void mdiSetMorph(ModelInstance* inst, int i, const ModelData* model);
void mdiFreeMorph(ModelInstance* inst, int i);
void mdiSetMorphPart(ModelInstance* inst, int i, int part);
void mdiSetMorphMatrix(ModelInstance* inst, int i, const ScePspFMatrix4* m);
// Call after the parts are set: their joint tables give the hierarchy and their matrices the bind
// pose.
void mdiBuildSkeletons(ModelInstance* inst, const u8* mirrorMap);
void mdiBuildSkeleton(Skeleton* s, SkeletonBone* bones, const s16* parents, const u8* mirrorMap, int jointCount,
                      ModelWork* work);
void mdiFreeSkeletons(ModelInstance* inst);
// Allocates a new pair on every call and leaves the earlier one allocated.
void mdiBuildSharedSkeletons(const Mat4* jointMatrices, int jointCount, const s16* parents, const u8* mirrorMap);
Skeleton* mdiGetSharedSkeleton(int i);
void mdiSetAnimation(ModelInstance* inst, const void* block, f32 time);
void mdiSetAnimationScaled(ModelInstance* inst, const void* block, f32 frames);
// jointScales may be null; otherwise it needs one entry for each joint copied.
void mdiCopyJointMatrices(Skeleton* s, ModelWork* work, const ModelData* model, const Vec4* jointScales);
void mdiSetPreDraw(ModelInstance* inst, void (*fn)(u32), u32 arg);
void mdiSetPostDraw(ModelInstance* inst, void (*fn)(u32), u32 arg);
Skeleton* mdiSkeleton(const ModelInstance* inst, int slot);

// Materials, over every model of the instance.
void mdiSetUvScale(ModelInstance* inst, u32 texId, f32 su, f32 sv);
// Set the scale first: mdiSetUvScale rewrites the whole matrix and wipes an offset made before it.
void mdiSetUvOffset(ModelInstance* inst, u32 texId, f32 u, f32 v);
void mdiSetUvOn(ModelInstance* inst, u32 texId, int on);
void mdiSetTexture(ModelInstance* inst, u32 texId, u32 newTexId);
void mdiSetPalette(ModelInstance* inst, u32 texId, u32 paletteId);
// The one newId serves as both texture and palette id.
void mdiSetTextureAndPalette(ModelInstance* inst, u32 texId, u32 newId);
// Changes this part slot alone, where mdiSetTexture reaches every model of the instance.
void mdiSetPartTexture(ModelInstance* inst, int i, u32 texId, u32 newTexId);
void mdiSetPartTextureAndPalette(ModelInstance* inst, int i, u32 texId, u32 newId);
void mdiSetSubTexture(ModelInstance* inst, int i, u32 texId, u32 newTexId);
void mdiSetMorphTexture(ModelInstance* inst, int i, u32 texId, u32 newTexId);

// Layers.
void mdiAddToLayer(ModelInstance* inst, int layer);
void mdiRemoveFromLayer(ModelInstance* inst);
ModelInstance* mdiLayerHead(int layer);
void mdiSetShadowTexture(u16 textureId);
u32 mdiShadowReserve();
void mdiDrawLayer(int layer);
void mdiBuildWorldMatrix(ModelInstance* inst);
