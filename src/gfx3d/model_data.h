// 3D model blocks, read in place, and the work area of each drawn copy.
#pragma once

#include "console/gu.h"
#include "console/types.h"

#include <cstddef>

// Every offset counts from the block start, so a loaded block needs no relocation.
struct ModelData {
    u32 tag;               // upper 16 bits all ones
    u32 unused4;
    u32 jointMatrices;     // 64 bytes per joint; 0 = none
    u32 jointCount;
    u32 jointParents;      // s16 per joint, -1 = root
    u32 skinCount;
    u32 skinLinks;         // 4 bytes per skin bone, s16 joint index at byte 2
    u32 skinMatrices;      // 64 bytes per skin bone
    u32 meshCount;
    u32 meshes;
    u32 unused40, unused44;
    u32 patchCount;
    u32 patches;
    u32 slotCount;
    u32 slots;             // u32 texture id per slot
    u32 partCount;
    u32 morphVertexCount;
    u32 morphBase;         // 3 x s16 per morph vertex
    u32 morphTargetCount;
    u32 morphTargets;      // {s32 delta count, u32 offset} per target; deltas 4 x s16
    u32 unused84, unused88, unused92;
    u32 bounds;            // 8 corners of 4 floats; 0 = none
    u32 flags;
};
static_assert(sizeof(ModelData) == 104);
static_assert(offsetof(ModelData, patchCount) == 48);
static_assert(offsetof(ModelData, morphTargets) == 80);
static_assert(offsetof(ModelData, bounds) == 96);

enum : u32 { kMdlFloatPositions = 0x20, kMdlBoneCommands = 0x40 };

// Offsets inside a mesh record count from the record.
struct MeshRecord {
    u32 size;              // distance to the next record
    u32 unused4;
    u32 vertices;          // patch meshes: shared control points, 0 = none
    u32 indices;           // u16 list, 0 = not indexed; patch meshes: the patch table
    u32 count;             // vertices, or indices when indexed; patch meshes: patches
    u32 morphRangeCount;
    u32 morphRanges;       // {first morph vertex, first mesh vertex, count} u16 each
    u32 jointBoneCount;
    u32 jointList;         // u16 joint numbers
    u32 skinBoneCount;
    u32 skinList;          // u16 skin bone numbers
    u32 vertexType;        // 0 = derived
    u32 displayList;       // own list, 0 = none
    u32 slot;
    u32 unused56;
    u32 texSettings;
    u8 shading;            // 1 and 6 unlit; 6 also 32-bit vertex colours
    u8 noDraw;
    u8 unused66;
    u8 part;
    u8 cull;
    u8 unused69[15];
    u32 bounds;            // min xyz at 0, max xyz at 16; 0 = none
    f32 secondPassWeight;
    u16 indexedVertexCount;
    u16 stride;
    f32 diffuse[4];        // 0..128
    f32 ambient[4];
    f32 specular[4];
};
static_assert(sizeof(MeshRecord) == 144);
static_assert(offsetof(MeshRecord, texSettings) == 60);
static_assert(offsetof(MeshRecord, shading) == 64);
static_assert(offsetof(MeshRecord, cull) == 68);
static_assert(offsetof(MeshRecord, bounds) == 84);
static_assert(offsetof(MeshRecord, indexedVertexCount) == 92);
static_assert(offsetof(MeshRecord, diffuse) == 96);
static_assert(offsetof(MeshRecord, specular) == 128);

struct PatchEntry {
    s16 uCount, vCount;
    s8 uStartClosed, uEndClosed, vStartClosed, vEndClosed;   // bit 0 counts
    u32 offset;            // from the mesh record: index list, or own control points
};
static_assert(sizeof(PatchEntry) == 12);

inline constexpr u32 kMdlWorkTag = 0xfffe0003;
// The tag of the models whose materials an instance may change (any tag with the upper half set is a model).
inline constexpr u32 kMdlModelTag = 0xffff0003;

struct ModelWork {
    u32 tag;
    Ptr32<u8> partFlags;
    Ptr32<u8> partBytes2;
    Ptr32<u8> uvSwitches;
    u8 slotCount;
    u8 pad17[3];
    Ptr32<u32> texOverrides;
    Ptr32<u32> paletteOverrides;
    Ptr32<f32> morphWeights;
    Ptr32<Ptr32<ScePspFMatrix4>> uvMatrices;
    Ptr32<ScePspFMatrix4> jointMatrices;
    u32 zero40, zero44;
    u32 patchDivU, patchDivV;
    u32 reserved56, reserved60;
};
static_assert(sizeof(ModelWork) == 64);

// The scratch blocks bound what a model may hold.
inline constexpr u32 kMdlMaxJoints = 64;
inline constexpr u32 kMdlMaxSkinBones = 64;
inline constexpr u32 kMdlMaxMorphVertices = 256;
inline constexpr u32 kMdlMaxBones = 8;   // bone matrices the GE takes per mesh

int mdlIsModel(const ModelData* model);
int mdlPartCount(const ModelData* model);
int mdlMorphCount(const ModelData* model);
int mdlJointCount(const ModelData* model);
const s16* mdlJointTable(const ModelData* model);
int mdlUsesTexture(const ModelData* model, u32 texId);

// Loaded data: 1 when every offset, count and index the block carries lies
// inside its `size` bytes and within what the engine can draw.
int mdlCheckBlock(const void* block, u32 size);

u32 mdlWorkSize(const ModelData* model);
u32 mdlWorkSizeShared(const ModelData* model);
void mdlBuildWork(const ModelData* model, ModelWork* work);
void mdlBuildWorkShared(const ModelData* model, ModelWork* work, ScePspFMatrix4* matrices);
void mdlFreeWork(const ModelData* model, ModelWork* work);
ScePspFMatrix4* mdlWorkMatrices(const ModelWork* work);
void mdlSetPartVisible(ModelWork* work, int part, int flag);
int mdlPartVisible(const ModelWork* work, int part);
void mdlSetSlotTexture(const ModelData* model, ModelWork* work, u32 texId, u32 newTexId);
void mdlSetSlotPalette(const ModelData* model, ModelWork* work, u32 texId, u32 paletteId);
void mdlSetSlotTextureAndPalette(const ModelData* model, ModelWork* work, u32 texId, u32 id);
ScePspFMatrix4* mdlSlotUvMatrixFor(const ModelData* model, ModelWork* work, u32 texId);
void mdlSetSlotUvOn(const ModelData* model, ModelWork* work, u32 texId, int on);
const ScePspFMatrix4* mdlSlotUvMatrix(const ModelWork* work, int slot);
int mdlSlotUvOn(const ModelWork* work, int slot);

// Reading a block: typed views at an offset from a base.
template <typename T = u8>
inline T* mdlAt(const void* base, u32 offset) {
    return reinterpret_cast<T*>(const_cast<u8*>(static_cast<const u8*>(base)) + offset);
}
inline const MeshRecord* mdlFirstMesh(const ModelData* m) { return mdlAt<const MeshRecord>(m, m->meshes); }
inline const MeshRecord* mdlNextMesh(const MeshRecord* r) { return mdlAt<const MeshRecord>(r, r->size); }
inline const u32* mdlSlotTable(const ModelData* m) { return mdlAt<const u32>(m, m->slots); }
inline u32 mdlMeshSlotId(const ModelData* m, const MeshRecord* r) {
    return r->slot < m->slotCount ? mdlSlotTable(m)[r->slot] : 0;
}
// Vertices of a mesh: the indexed vertex count, or the count when not indexed.
inline u32 mdlMeshVertexCount(const MeshRecord* r) { return r->indices ? r->indexedVertexCount : r->count; }
