/*
 * Draws models through the GE: it builds joint and skin matrices in scratch memory, culls against
 * the view, and manages the display list and fog around the mesh drawing. mdlDrawNow handles one
 * model from start to end. mdlDrawInList instead leaves the list open and remembers the model as
 * parent, so that mdlDrawPart can hang further models on its joints until mdlListClose. Both paths
 * run mdlSetupMatrices first, then mdlBuildSkinMatrices, which reads its output. The current
 * context, list owner, list mode and world-view matrix are shared state, so calls must not
 * interleave.
 */
#include "gfx3d/model_draw.h"

#include "console/memory.h"
#include "gfx3d/display_core.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/render_state.h"
#include "gfx3d/view.h"
#include "gfx3d/volatile_memory.h"

#include <bit>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

DrawContext gBuiltIn{};
DrawContext gNone{};
// Until mdlDrawContextInit runs this is an empty context without scratch, so every model is
// refused instead of drawn through address 0.
DrawContext* gCurrent = &gNone;
// 0 means no list is held, 1 that mdlDrawNow opened it, 2 that mdlDrawInList did. Each closes only
// its own.
int gListOwner = 0;
// 0 outside a parent, 1 between mdlDrawInList and mdlListClose, 2 while an attached part is drawn.
int gListMode = 0;
ScePspFMatrix4 gClip{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
ScePspFMatrix4 gWorldView{};
ScePspFMatrix4 gParentWorld{};
ModelWork* gParentWork = nullptr;
const ModelData* gParentModel = nullptr;
u32 gBoneBlock = 0;
u32 gRefused = 0;

u32 takeBlock() { return mem::addrOf(gfxVolatileAllocBottom(kMdlScratchBytes)); }

// The box counts as present only if the fourth float of its first corner is not zero.
bool hasBounds(const ModelData* m) { return m->bounds && rdU32(mdlAt(m, m->bounds + 12)) != 0; }

// C = J0 x world x view x projection; corners in model units.
bool outside(const ModelData* m, const ModelWork* w, const ScePspFMatrix4* worldView) {
    // Only the first joint moves the model's box, whatever pose the other joints have.
    ScePspFMatrix4 a, c;
    mdlMatMul(&a, &w->jointMatrices.get()[0], worldView);
    mdlMatMul(&c, &a, vwGetProjectionMatrix());
    return vwPointsOutsideClip(&c, mdlAt<const f32>(m, m->bounds)) != 0;
}

bool fits(const ModelData* m) {
    return gCurrent->jointMatrices && gCurrent->skinMatrices && gCurrent->morphPositions && m->jointCount <= kMdlMaxJoints &&
           m->skinCount <= kMdlMaxSkinBones && m->morphVertexCount <= kMdlMaxMorphVertices && m->jointCount > 0;
}

bool fogWanted() { return !rstSwitches().fogSuppressed && vwGetFogLevel() > 0; }

void fogOn() {
    sceGuFog(-vwGetFogNear(), -vwGetFogFar(), gfxFrameFogColour());
    sceGuEnable(GU_FOG);
}

void drawBody(const ModelData* model, ModelWork* work, bool patches) {
    rstTakeAmbient();
    if (model->morphVertexCount > 0) mdlApplyMorphs(model, work);
    mdlDrawMeshes(model, work);
    if (patches && model->patchCount > 0) mdlDrawPatches(model, work);
}

}  // namespace

void mdlMatMul(ScePspFMatrix4* out, const ScePspFMatrix4* a, const ScePspFMatrix4* b) {
    // The product is built in a local, so out may be the same matrix as a or b.
    ScePspFMatrix4 r;
#if defined(__SSE2__)
    // a row at a time: each lane sums its four products in the same order as one at a time
    const __m128 b0 = _mm_loadu_ps(b->m), b1 = _mm_loadu_ps(b->m + 4), b2 = _mm_loadu_ps(b->m + 8), b3 = _mm_loadu_ps(b->m + 12);
    for (int i = 0; i < 4; ++i) {
        const f32* x = a->m + 4 * i;
        const __m128 s = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(x[0]), b0), _mm_mul_ps(_mm_set1_ps(x[1]), b1)),
                                               _mm_mul_ps(_mm_set1_ps(x[2]), b2)),
                                    _mm_mul_ps(_mm_set1_ps(x[3]), b3));
        _mm_storeu_ps(r.m + 4 * i, s);
    }
#else
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const f32* x = a->m + 4 * i;
            r.m[4 * i + j] = x[0] * b->m[j] + x[1] * b->m[4 + j] + x[2] * b->m[8 + j] + x[3] * b->m[12 + j];
        }
#endif
    *out = r;
}

void mdlScratchAlloc() {
    gBuiltIn.jointMatrices = takeBlock();
    gBuiltIn.skinMatrices = takeBlock();
    gBuiltIn.morphPositions = takeBlock();
}

void mdlScratchRelease() {
    // A zeroed address makes fits refuse models until mdlScratchAlloc runs again.
    for (u32* block : {&gBuiltIn.jointMatrices, &gBuiltIn.skinMatrices, &gBuiltIn.morphPositions}) {
        if (*block) std::memset(mem::ptr<void>(*block), 0, kMdlScratchBytes);
        *block = 0;
    }
}

void mdlDrawContextInit() {
    gBuiltIn.textureLevelBits = 1;
    gBuiltIn.nearestFilter = 0;
    gCurrent = &gBuiltIn;
}

const DrawContext* mdlCurrentContext() { return gCurrent; }
void rstSetMipMode(u32 bits) { gCurrent->textureLevelBits = bits; }
void rstSetNearestFilter(u32 on) { gCurrent->nearestFilter = on; }

int mdlListOwner() { return gListOwner; }
void mdlSetListOwner(int owner) { gListOwner = owner; }
int mdlListMode() { return gListMode; }

const ScePspFMatrix4* mdlCurrentClipMatrix() { return &gClip; }
void mdlSetCurrentClipMatrix(const ScePspFMatrix4* m) {
    if (m) gClip = *m;
}

ScePspFMatrix4* mdlJointOut() { return mem::ptr<ScePspFMatrix4>(gCurrent->jointMatrices); }
ScePspFMatrix4* mdlSkinOut() { return mem::ptr<ScePspFMatrix4>(gCurrent->skinMatrices); }
u32 mdlBoneBlock() { return gBoneBlock; }
u32 mdlRefusedCount() { return gRefused; }

// Returns 1 when the model must not be drawn, whether refused or outside the view; only a refusal
// is counted. It leaves gWorldView set for mdlMeshOutsideView, which must therefore run for the
// same model.
int mdlSetupMatrices(const ModelData* model, ModelWork* work, const ScePspFMatrix4* world) {
    // Without scratch, or past what it holds, the model is not drawn.
    if (!fits(model)) {
        ++gRefused;
        return 1;
    }
    mdlMatMul(&gWorldView, world, vwGetViewMatrix());
    if (hasBounds(model) && outside(model, work, &gWorldView)) return 1;
    const bool scaled = !(model->flags & kMdlFloatPositions);
    ScePspFMatrix4* out = mdlJointOut();
    const ScePspFMatrix4* in = work->jointMatrices.get();
    for (u32 j = 0; j < model->jointCount; ++j) {
        // Scales a copy, so the pose in the work area stays in model units for culling and for
        // attached parts.
        ScePspFMatrix4 s = in[j];
        if (scaled)
            for (int k = 0; k < 12; ++k) s.m[k] *= 2048.0f;
        mdlMatMul(&out[j], &s, &gWorldView);
    }
    return 0;
}

// Must follow mdlSetupMatrices, whose joint matrices it multiplies by.
void mdlBuildSkinMatrices(const ModelData* model, ModelWork*) {
    const bool scaled = !(model->flags & kMdlFloatPositions);
    const ScePspFMatrix4* bones = mdlAt<const ScePspFMatrix4>(model, model->skinMatrices);
    const u8* links = mdlAt(model, model->skinLinks);
    ScePspFMatrix4* out = mdlJointOut();
    ScePspFMatrix4* skin = mdlSkinOut();
    for (u32 b = 0; b < model->skinCount; ++b) {
        const s16 j = s16(rdU16(links + 4 * b + 2));
        ScePspFMatrix4 bm = bones[b];
        // The joint rows already carry the factor 2048, so the bone's translation is divided by it
        // first. An offset of 4 becomes 4 / 2048 and comes out of the product as 4 again, while
        // the rotation rows keep the factor.
        if (scaled)
            for (int k = 12; k < 15; ++k) bm.m[k] /= 2048.0f;
        mdlMatMul(&skin[b], &bm, &out[j]);
        if (scaled) skin[b].m[15] = 1.0f;
    }
}

void mdlBuildBoneCommands(const ModelData* model) {
    // Cleared first, so an early return leaves no address from an earlier model.
    gBoneBlock = 0;
    if (!(model->flags & kMdlBoneCommands) || (model->jointCount <= 1 && model->skinCount == 0)) return;
    const u32 n = model->jointCount + model->skinCount;
    // The memory comes out of the open display list. The extra 256 bytes cover the rounding up to
    // a 256-byte boundary, which skips 255 at most.
    void* mem = sceGuGetMemory(int(n * 64 + 256));
    if (!mem) return;
    const u32 block = (mem::addrOf(mem) + 255) & ~255u;
    u32* w = mem::ptr<u32>(block);
    auto slot = [&](const ScePspFMatrix4& m) {
        // Each of the 12 words carries the top 24 bits of a float: 1.0f is 0x3F800000 and gives
        // 0x2B3F8000.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) *w++ = 0x2B000000u | (std::bit_cast<u32>(m.m[4 * r + c]) >> 8);
        *w = 0x0B000000u;
        // The pointer stands on word 12, so this step makes each slot 16 words, or 64 bytes. Skin
        // bone b therefore starts at 64 * (jointCount + b).
        w += 4;
    };
    for (u32 j = 0; j < model->jointCount; ++j) slot(mdlJointOut()[j]);
    for (u32 b = 0; b < model->skinCount; ++b) slot(mdlSkinOut()[b]);
    gBoneBlock = block & 0x0FFFFFFFu;
}

int mdlMeshOutsideView(const ModelWork* work, const MeshRecord* mesh) {
    // A box can be tested only when a single joint moves the whole mesh; anything else counts as
    // visible.
    if (!mesh->bounds || mesh->jointBoneCount != 1 || mesh->skinBoneCount != 0) return 0;
    const u16 j = rdU16(mdlAt(mesh, mesh->jointList));
    ScePspFMatrix4 a, c;
    mdlMatMul(&a, &work->jointMatrices.get()[j], &gWorldView);
    mdlMatMul(&c, &a, vwGetProjectionMatrix());
    // The test below takes only the box, so the matrix is made current first.
    mdlSetCurrentClipMatrix(&c);
    return vwBoxOutsideClip(mdlAt<const f32>(mesh, mesh->bounds));
}

// Uses its own world-view matrix and leaves gWorldView alone, so it can be asked at any time, even
// between setup and drawing.
int mdlIsOutsideView(const ModelData* model, const ModelWork* work, const ScePspFMatrix4* world) {
    if (!work || !work->jointMatrices.get()) return 1;   // no pose yet: nothing would be drawn
    if (!hasBounds(model)) return 0;
    ScePspFMatrix4 wv;
    mdlMatMul(&wv, world, vwGetViewMatrix());
    return outside(model, work, &wv) ? 1 : 0;
}

void mdlDrawNow(const ModelData* model, ModelWork* work, const ScePspFMatrix4* world) {
    if (!mdlIsModel(model) || !work || !world) return;
    if (mdlSetupMatrices(model, work, world)) return;
    mdlBuildSkinMatrices(model, work);
    // A list that is already held is drawn into and left open; one opened here is closed at the
    // end.
    if (gListOwner == 0) {
        gfxListBegin(0);
        if (!gfxListBuffer().openList) {
            ++gRefused;
            return;
        }
        gListOwner = 1;
    }
    // An attached part draws inside its parent's fog. Switching fog off after it would also take
    // it from the parts that follow.
    const bool fog = gListMode != 2 && fogWanted();
    if (fog) fogOn();
    drawBody(model, work, true);
    if (fog) sceGuDisable(GU_FOG);
    if (gListOwner == 1) {
        gfxListEnd();
        gListOwner = 0;
    }
}

// On success the list and fog stay on until mdlListClose. The model and work area must live until
// the last mdlDrawPart, because only their pointers are kept. Patches are left out on this path.
void mdlDrawInList(const ModelData* model, ModelWork* work, const ScePspFMatrix4* world) {
    if (!mdlIsModel(model) || !work || !world) return;
    if (mdlSetupMatrices(model, work, world)) return;
    gListMode = 1;
    gParentWorld = *world;
    gParentWork = work;
    gParentModel = model;
    mdlBuildSkinMatrices(model, work);
    if (gListOwner == 0) {
        gfxListBegin(0);
        if (!gfxListBuffer().openList) {
            ++gRefused;
            return;
        }
        gListOwner = 2;
    }
    if (fogWanted()) fogOn();
    drawBody(model, work, false);
}

void mdlDrawPart(const ModelData* model, ModelWork* work, int joint) {
    if (gListMode == 0 || !gParentWork) return;
    if (joint < 0 || u32(joint) >= gParentModel->jointCount) return;
    ScePspFMatrix4 attached;
    // Takes the joint from the parent's work area, since each mdlDrawNow overwrites the scratch
    // matrices. It also has no factor of 2048 in it.
    mdlMatMul(&attached, &gParentWork->jointMatrices.get()[joint], &gParentWorld);
    gListMode = 2;
    mdlDrawNow(model, work, &attached);
    gListMode = 1;
}

void mdlListClose() {
    if (gListMode == 0) return;
    // Fog is asked for again here, so the fog settings must not change between opening and
    // closing.
    if (fogWanted()) sceGuDisable(GU_FOG);
    // A list that was already held before mdlDrawInList stays open for its owner.
    if (gListOwner == 2) {
        gfxListEnd();
        gListOwner = 0;
    }
    gListMode = 0;
}

void mdlBatchBegin() {}
void mdlBatchEnd() {}
