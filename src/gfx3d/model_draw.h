// Model drawing: the draw context with its three scratch blocks in the volatile
// memory, the joint and skin matrices of a model for the current view, its bone
// command block, visibility, and the display list the models draw into.
#pragma once

#include "console/gu.h"
#include "console/types.h"
#include "gfx3d/model_data.h"

inline constexpr u32 kMdlScratchBytes = 4096;

struct DrawContext {
    u32 jointMatrices;   // scratch block addresses in console memory, 0 while none
    u32 skinMatrices;
    u32 morphPositions;
    u32 textureLevelBits;   // bit 0 level settings, bit 1 coarser base level (bits >> 4)
    u32 nearestFilter;
};

// Takes the three scratch blocks from the bottom of the volatile memory.
void mdlScratchAlloc();
// Zeroes and forgets them.
void mdlScratchRelease();
// Makes the built-in context current with the three blocks.
void mdlDrawContextInit();
const DrawContext* mdlCurrentContext();
void rstSetMipMode(u32 bits);
void rstSetNearestFilter(u32 on);

// 0 no display list opened here, 1 one model's own list, 2 a list kept open for a run.
int mdlListOwner();
void mdlSetListOwner(int owner);
// 0 no model list, 1 a model list open, 2 drawing a part of its last model.
int mdlListMode();

const ScePspFMatrix4* mdlCurrentClipMatrix();
void mdlSetCurrentClipMatrix(const ScePspFMatrix4* m);

void mdlDrawNow(const ModelData* model, ModelWork* work, const ScePspFMatrix4* world);
void mdlDrawInList(const ModelData* model, ModelWork* work, const ScePspFMatrix4* world);
void mdlDrawPart(const ModelData* model, ModelWork* work, int joint);
void mdlListClose();
int mdlSetupMatrices(const ModelData* model, ModelWork* work, const ScePspFMatrix4* world);
void mdlBuildSkinMatrices(const ModelData* model, ModelWork* work);
void mdlBuildBoneCommands(const ModelData* model);
int mdlIsOutsideView(const ModelData* model, const ModelWork* work, const ScePspFMatrix4* world);
void mdlBatchBegin();
void mdlBatchEnd();

// What the mesh and patch drawing read of the model being drawn.
ScePspFMatrix4* mdlJointOut();       // joint matrices times view
ScePspFMatrix4* mdlSkinOut();
u32 mdlBoneBlock();                  // bone command block, 0 = none
// 1 when the mesh's bounds lie outside the view (rigid meshes only).
int mdlMeshOutsideView(const ModelWork* work, const MeshRecord* mesh);
void mdlMatMul(ScePspFMatrix4* out, const ScePspFMatrix4* a, const ScePspFMatrix4* b);

// Morphs and vertex edits of model blocks.
void mdlApplyMorphs(const ModelData* model, const ModelWork* work);
void mdlMorphCopy(const MeshRecord* mesh);
void mdlTransformMeshUvs(const ModelData* model, const u8* pairs, const ScePspFMatrix4* matrices, int count);
void mdlMoveVertices(const ModelData* model, const s16* from, const s16* to, int count);

// Mesh drawing.
// A material colour on the 0..128 scale as a GE colour word (doubled, clamped).
u32 mdlMaterialColour(const f32* c);
void mdlDrawMeshes(const ModelData* model, ModelWork* work);
void mdlDrawMesh(const ModelData* model, const MeshRecord* mesh, ModelWork* work);
void mdlMeshSetMatrices(const MeshRecord* mesh);
// The mesh's vertex type word, or the one derived from its bones and kind.
u32 mdlMeshVertexType(const ModelData* model, const MeshRecord* mesh);
u32 mdlPatchVertexType(const ModelData* model, const MeshRecord* mesh, bool indexed);
void mdlDrawMeshGeometry(const MeshRecord* mesh, ModelWork* work);
void mdlDrawMeshSecondPass(const MeshRecord* mesh, ModelWork* work);

// Spline patch drawing.
void mdlDrawPatches(const ModelData* model, ModelWork* work);
void mdlPatchesBegin(const ModelWork* work);
void mdlPatchesEnd();
void mdlDrawPatch(const ModelData* model, const MeshRecord* mesh, ModelWork* work);
void mdlPatchSetMatrices(const MeshRecord* mesh);
void mdlDrawPatchGeometry(const MeshRecord* mesh, ModelWork* work);

// Host side: models refused since start-up (no scratch, too large, no list room).
u32 mdlRefusedCount();
