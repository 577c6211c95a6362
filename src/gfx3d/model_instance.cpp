/*
 * Builds model instances and fills their slots: one heap block holds the instance and its slot
 * tables, while work areas, skeletons and curve blocks are separate allocations the slots own.
 * Models are only pointed to, not freed here. Part 0 should be set first, because later parts and
 * the extra slots take their joint matrices from its work area. Skeletons are then built from the
 * part with the most joints, an animation poses their bones, and mdiCopyJointMatrices carries the
 * result into a work area for drawing. mdiDestroy releases the owned blocks and then the instance.
 */
#include "gfx3d/model_instance.h"

#include <cstring>

#include "console/codemap.h"
#include "console/gu.h"
#include "gfx3d/animation.h"
#include "gfx3d/curve_player.h"
#include "runtime/heap.h"

namespace {

// One pair for the whole program, outside any instance, so mdiDestroy does not touch it.
Skeleton* gShared[2];
SkeletonBone* gSharedBones[2];

// The zero fill is relied on: mdiCreate and the skeleton builders write only the fields that start
// as something else. Null when the heap has no room.
void* zeroed(u32 size) {
    void* p = memAllocAlignedAny(16, size);
    if (p) std::memset(p, 0, size);
    return p;
}

// The size and the build call must be the same variant, shared or full, or the builder would lay
// out a work area the block was not sized for.
ModelWork* newWork(const ModelData* model, const ScePspFMatrix4* sharedMatrices) {
    const u32 size = sharedMatrices ? mdlWorkSizeShared(model) : mdlWorkSize(model);
    auto* w = static_cast<ModelWork*>(zeroed(size));
    if (!w) return nullptr;
    if (sharedMatrices) mdlBuildWorkShared(model, w, const_cast<ScePspFMatrix4*>(sharedMatrices));
    else mdlBuildWork(model, w);
    return w;
}

// mdlFreeWork needs the model the work area was built for, so the slot must still name that model
// here; with a null model only the block itself goes. Clearing the pointer makes a second call do
// nothing.
void freeWork(const ModelData* model, Ptr32<ModelWork>& work) {
    if (!work) return;
    if (model) mdlFreeWork(model, work.get());
    memFree(work.get());
    work.set(nullptr);
}

// Null while part 0 has no work area; newWork then falls back to a full work area with matrices of
// its own.
const ScePspFMatrix4* mainMatrices(const ModelInstance* inst) {
    if (!inst->partCount || !inst->parts->work) return nullptr;
    return mdlWorkMatrices(inst->parts->work.get());
}

}  // namespace

// With 1 skeleton, 2 parts, 1 morph, 1 sub and 1 extra: 320 + 8 + 16 + 28 + 20 + 20 = 412 bytes.
// mdiCreate must carve the tables out of exactly this sum.
u32 mdiInstanceSize(int s, int p, int m, int sub, int x) {
    return u32(sizeof(ModelInstance) + sizeof(MdiSkelSlot) * u32(s) + sizeof(MdiPartSlot) * u32(p) +
               sizeof(MdiMorphSlot) * u32(m) + sizeof(MdiSubSlot) * u32(sub) + sizeof(MdiExtraSlot) * u32(x));
}

ModelInstance* mdiCreate(int s, int p, int m, int sub, int x) {
    // The counts are stored in bytes, so 255 is the largest that survives the cast.
    if (s < 0 || p < 0 || m < 0 || sub < 0 || x < 0 || s > 255 || p > 255 || m > 255 || sub > 255 || x > 255)
        return nullptr;
    auto* inst = static_cast<ModelInstance*>(zeroed(mdiInstanceSize(s, p, m, sub, x)));
    if (!inst) return nullptr;
    inst->skelCount = u8(s);
    inst->partCount = u8(p);
    inst->morphCount = u8(m);
    inst->subCount = u8(sub);
    inst->extraCount = u8(x);
    u8* at = reinterpret_cast<u8*>(inst + 1);
    // Hands out the next n slots behind the instance and moves on. A table with no slots keeps the
    // null pointer from the zero fill, so its address cannot be mistaken for the table that
    // follows.
    auto take = [&](auto& field, int n, u32 each) {
        using T = std::remove_reference_t<decltype(*field.get())>;
        if (n) field.set(reinterpret_cast<T*>(at));
        at += each * u32(n);
    };
    take(inst->skelSlots, s, sizeof(MdiSkelSlot));
    // One past the last skeleton slot; valid only here, before the next take moves the cursor.
    if (s) inst->skelEnd.set(reinterpret_cast<MdiSkelSlot*>(at));
    take(inst->parts, p, sizeof(MdiPartSlot));
    take(inst->morphs, m, sizeof(MdiMorphSlot));
    take(inst->subs, sub, sizeof(MdiSubSlot));
    take(inst->extras, x, sizeof(MdiExtraSlot));
    // These point at slots, not at what the slots hold, so they stay right when a model or
    // skeleton is replaced. Without slots of that kind they are null.
    inst->curSkel = inst->skelSlots;
    inst->posedSkel = inst->skelSlots;
    inst->mainPart = inst->parts;
    inst->drawnPart = inst->parts;
    inst->shadowSlot = inst->extras;
    inst->rotation = Quat{0, 0, 0, 1};
    // The rest of both matrices is already zero, so the diagonal alone makes them identity.
    for (int i = 0; i < 4; ++i) inst->local.m[i][i] = inst->world.m[i][i] = 1;
    inst->position = Vec4{0, 0, 0, 1};
    inst->euler = Vec4{0, 0, 0, 1};
    inst->lightBlend = 1.0f;
    inst->shadowFactor1 = inst->shadowFactor2 = 1.0f;
    return inst;
}

// The instance is not unlinked from a layer here, so take it out with mdiRemoveFromLayer first.
// The free calls check their index against the counts, which is why the counts are zeroed only
// after the loops.
void mdiDestroy(ModelInstance* inst) {
    if (!inst) return;
    for (int i = 0; i < inst->partCount; ++i) mdiFreePart(inst, i);
    mdiFreeSkeletons(inst);
    for (int i = 0; i < inst->subCount; ++i) mdiFreeSub(inst, i);
    for (int i = 0; i < inst->morphCount; ++i) mdiFreeMorph(inst, i);
    for (int i = 0; i < inst->extraCount; ++i) {
        mdiFreeExtra(inst, i);
        mdiClearExtraParam(inst, i);
    }
    inst->skelCount = inst->partCount = inst->morphCount = inst->subCount = inst->extraCount = 0;
    inst->skelSlots.set(nullptr);
    inst->parts.set(nullptr);
    inst->morphs.set(nullptr);
    inst->subs.set(nullptr);
    inst->extras.set(nullptr);
    memFree(inst);
}

// Overwrites the work pointer without freeing it. To replace a model call mdiFreePart first, while
// the slot still names the old one. A null model leaves the work area in place.
void mdiSetPart(ModelInstance* inst, int i, const ModelData* model) {
    if (!inst || i < 0 || i >= inst->partCount) return;
    MdiPartSlot& s = inst->parts.get()[i];
    s.model.set(model);
    if (!model) return;
    s.work.set(newWork(model, i == 0 ? nullptr : mainMatrices(inst)));
}

void mdiFreePart(ModelInstance* inst, int i) {
    if (!inst || i < 0 || i >= inst->partCount) return;
    MdiPartSlot& s = inst->parts.get()[i];
    freeWork(s.model.get(), s.work);
}

// Each part slot reads the lowest bit of its own group of four: bits 0x10 shows the part in slot 1
// and hides it in slot 0. 32 bits cover slots 0 to 7. Models with too few parts are skipped.
void mdiSetPartVisibility(ModelInstance* inst, int part, u32 bits) {
    for (int i = 0; i < inst->partCount; ++i) {
        MdiPartSlot& s = inst->parts.get()[i];
        if (s.model && s.work && mdlPartCount(s.model.get()) > part)
            mdlSetPartVisible(s.work.get(), part, int((bits >> (4 * i)) & 1));
    }
}

// Clears param, so mdiSetExtraParams has to come after this call.
void mdiSetExtra(ModelInstance* inst, int i, const ModelData* model) {
    if (!inst || i < 0 || i >= inst->extraCount) return;
    MdiExtraSlot& s = inst->extras.get()[i];
    s.model.set(model);
    s.param = 0;
    if (model) s.work.set(newWork(model, mainMatrices(inst)));
}

void mdiFreeExtra(ModelInstance* inst, int i) {
    if (!inst || i < 0 || i >= inst->extraCount) return;
    MdiExtraSlot& s = inst->extras.get()[i];
    freeWork(s.model.get(), s.work);
}

// Only the low 32 bits of the pointer are kept, so p must be an address that fits in them.
void mdiSetExtraParams(ModelInstance* inst, int i, const void* p, f32 v) {
    if (!inst || i < 0 || i >= inst->extraCount) return;
    inst->extras.get()[i].param = u32(reinterpret_cast<std::uintptr_t>(p));
    inst->extras.get()[i].paramF = v;
}

void mdiClearExtraParam(ModelInstance* inst, int i) {
    if (!inst || i < 0 || i >= inst->extraCount) return;
    inst->extras.get()[i].param = 0;
}

// Gets matrices of its own, not those of part 0, and follows the instance's local matrix until
// mdiSetSubMatrix points it elsewhere. That call must come later, since this one resets the
// pointer.
void mdiSetSub(ModelInstance* inst, int i, const ModelData* model) {
    if (!inst || i < 0 || i >= inst->subCount) return;
    MdiSubSlot& s = inst->subs.get()[i];
    s.model.set(model);
    s.matrix.set(reinterpret_cast<const ScePspFMatrix4*>(&inst->local));
    if (model) s.work.set(newWork(model, nullptr));
}

void mdiFreeSub(ModelInstance* inst, int i) {
    if (!inst || i < 0 || i >= inst->subCount) return;
    MdiSubSlot& s = inst->subs.get()[i];
    freeWork(s.model.get(), s.work);
}

void mdiSetSubPart(ModelInstance* inst, int i, int part) {
    if (inst && i >= 0 && i < inst->subCount) inst->subs.get()[i].part = u8(part);
}
void mdiSetSubMatrix(ModelInstance* inst, int i, const ScePspFMatrix4* m) {
    if (inst && i >= 0 && i < inst->subCount) inst->subs.get()[i].matrix.set(m);
}
// A model with a single part has the flag forced to 0, so the model must be in the slot before
// this is called.
void mdiSetSubCull(ModelInstance* inst, int i, int on) {
    if (!inst || i < 0 || i >= inst->subCount) return;
    MdiSubSlot& s = inst->subs.get()[i];
    s.cull = (s.model && mdlPartCount(s.model.get()) == 1) ? 0 : u8(on);
}
void mdiSetSubPartVisible(ModelInstance* inst, int i, int part, int flag) {
    if (!inst || i < 0 || i >= inst->subCount) return;
    MdiSubSlot& s = inst->subs.get()[i];
    if (s.work) mdlSetPartVisible(s.work.get(), part, flag);
}

// The curve block gets one entry count from the model's morph count, so a different model needs
// mdiFreeMorph first and a new block.
void mdiSetMorph(ModelInstance* inst, int i, const ModelData* model) {
    if (!inst || i < 0 || i >= inst->morphCount) return;
    MdiMorphSlot& s = inst->morphs.get()[i];
    s.model.set(model);
    s.matrix.set(reinterpret_cast<const ScePspFMatrix4*>(&inst->local));
    if (!model) return;
    s.work.set(newWork(model, nullptr));
    s.curves.set(crvAlloc(mdlMorphCount(model)));
}

void mdiFreeMorph(ModelInstance* inst, int i) {
    if (!inst || i < 0 || i >= inst->morphCount) return;
    MdiMorphSlot& s = inst->morphs.get()[i];
    freeWork(s.model.get(), s.work);
    if (s.curves) crvFree(s.curves.get());
    s.curves.set(nullptr);
}

void mdiSetMorphPart(ModelInstance* inst, int i, int part) {
    if (inst && i >= 0 && i < inst->morphCount) inst->morphs.get()[i].part = u8(part);
}
void mdiSetMorphMatrix(ModelInstance* inst, int i, const ScePspFMatrix4* m) {
    if (inst && i >= 0 && i < inst->morphCount) inst->morphs.get()[i].matrix.set(m);
}

// The caller provides bones for at least one joint, since n below 1 is raised to 1. List order is
// joint order, which mdiCopyJointMatrices depends on.
void mdiBuildSkeleton(Skeleton* s, SkeletonBone* bones, const s16* parents, const u8* mirrorMap, int n, ModelWork* work) {
    if (n < 1) n = 1;
    for (int j = 0; j < n; ++j) {
        bones[j].next = j + 1 < n ? &bones[j + 1] : nullptr;
        // With parents {-1, 0, 5} joint 1 hangs under joint 0, while joint 2 becomes a root
        // because 5 is not before it. Without a table every joint is a root.
        const s16 p = parents ? parents[j] : s16(-1);
        // a parent must come earlier in the list
        bones[j].parent = (p >= 0 && p < j) ? &bones[p] : nullptr;
    }
    sklReset(s);
    sklSetBones(s, bones);
    const ScePspFMatrix4* m = work ? mdlWorkMatrices(work) : nullptr;
    // Bind pose and first pose come from the same matrices, so the skeleton starts at rest in the
    // state the work area holds at this moment.
    if (m) {
        sklSetBindPose(bones, reinterpret_cast<const Mat4*>(m));
        sklSetPoseMatrices(s, reinterpret_cast<const Mat4*>(m));
    }
    if (mirrorMap) sklBuildLinks(s, mirrorMap);
}

Skeleton* mdiSkeleton(const ModelInstance* inst, int slot) {
    if (!inst || slot < 0 || slot >= inst->skelCount) return nullptr;
    return inst->skelSlots.get()[slot].skeleton.get();
}

void mdiFreeSkeletons(ModelInstance* inst) {
    for (int i = 0; i < inst->skelCount; ++i) {
        MdiSkelSlot& s = inst->skelSlots.get()[i];
        if (s.skeleton) memFree(s.skeleton.get());
        if (s.bones) memFree(s.bones.get());
        s.skeleton.set(nullptr);
        s.bones.set(nullptr);
    }
}

// Every skeleton slot gets the same hierarchy. If no part has joints, the call returns before
// freeing and the old skeletons stay.
void mdiBuildSkeletons(ModelInstance* inst, const u8* mirrorMap) {
    if (!inst || !inst->skelCount) return;
    int best = -1, joints = 0;
    for (int i = 0; i < inst->partCount; ++i) {
        const MdiPartSlot& p = inst->parts.get()[i];
        // The strict comparison keeps the first of equals: joint counts 20, 31, 31 choose slot 1.
        if (p.model && mdlJointCount(p.model.get()) > joints) {
            joints = mdlJointCount(p.model.get());
            best = i;
        }
    }
    if (best < 0) return;
    const MdiPartSlot& part = inst->parts.get()[best];
    for (int i = 0; i < inst->skelCount; ++i) {
        MdiSkelSlot& s = inst->skelSlots.get()[i];
        // From here on, pointers handed out earlier by mdiSkeleton for this slot are dead.
        if (s.skeleton) memFree(s.skeleton.get());
        if (s.bones) memFree(s.bones.get());
        auto* skl = static_cast<Skeleton*>(zeroed(sizeof(Skeleton)));
        auto* bones = static_cast<SkeletonBone*>(zeroed(u32(sizeof(SkeletonBone) * u32(joints))));
        // A half-built pair is dropped and the slot left empty; the other slots are still tried,
        // and mdiSetAnimation passes over empty ones.
        if (!skl || !bones) {
            memFree(skl);
            memFree(bones);
            s.skeleton.set(nullptr);
            s.bones.set(nullptr);
            continue;
        }
        s.skeleton.set(skl);
        s.bones.set(bones);
        mdiBuildSkeleton(skl, bones, mdlJointTable(part.model.get()), mirrorMap, joints, part.work.get());
    }
}

void mdiBuildSharedSkeletons(const Mat4* m, int n, const s16* parents, const u8* mirrorMap) {
    if (n < 1) n = 1;
    for (int i = 0; i < 2; ++i) {
        // A rebuild leaves the previous pair alone: whoever took its pointers may still pose it.
        gShared[i] = static_cast<Skeleton*>(zeroed(sizeof(Skeleton)));
        gSharedBones[i] = static_cast<SkeletonBone*>(zeroed(u32(sizeof(SkeletonBone) * u32(n))));
        if (!gShared[i] || !gSharedBones[i]) continue;
        for (int j = 0; j < n; ++j) {
            gSharedBones[i][j].next = j + 1 < n ? &gSharedBones[i][j + 1] : nullptr;
            const s16 p = parents ? parents[j] : s16(-1);
            gSharedBones[i][j].parent = (p >= 0 && p < j) ? &gSharedBones[i][p] : nullptr;
        }
        sklReset(gShared[i]);
        sklSetBones(gShared[i], gSharedBones[i]);
        if (m) {
            sklSetBindPose(gSharedBones[i], m);
            sklSetPoseMatrices(gShared[i], m);
        }
        if (mirrorMap) sklBuildLinks(gShared[i], mirrorMap);
    }
}

// Null before the first build. After a rebuild this gives the new pair, while pointers fetched
// earlier still mean the old one.
Skeleton* mdiGetSharedSkeleton(int i) { return (i == 0 || i == 1) ? gShared[i] : nullptr; }

// Sets and poses every skeleton of the instance at once, with time passed on unconverted.
void mdiSetAnimation(ModelInstance* inst, const void* block, f32 time) {
    for (int i = 0; i < inst->skelCount; ++i) {
        Skeleton* s = inst->skelSlots.get()[i].skeleton.get();
        if (!s) continue;
        sklSetAnimation(s, block, time);
        sklApplyPose(s);
    }
}

// Takes frames, not time, and reaches only the current skeleton. The pose is not applied here, so
// the bones keep their matrices until sklApplyPose runs.
void mdiSetAnimationScaled(ModelInstance* inst, const void* block, f32 frames) {
    if (!inst->curSkel || !inst->curSkel->skeleton) return;
    sklSetAnimation(inst->curSkel->skeleton.get(), block, anmFramesToTime(frames));
}

// Stops at the shorter of the bone list and the model's joint count, so a skeleton built from a
// larger part can drive a smaller model.
void mdiCopyJointMatrices(Skeleton* s, ModelWork* work, const ModelData* model, const Vec4* scales) {
    if (!s || !work || !model) return;
    ScePspFMatrix4* out = mdlWorkMatrices(work);
    if (!out) return;
    const int n = mdlJointCount(model);
    int j = 0;
    for (SkeletonBone* b = s->bones; b && j < n; b = b->next, ++j) {
        // Scaling works on a copy; scaling the bone itself would build up with every call.
        Mat4 m = b->matrix;
        if (scales) {
            // Component r scales the whole of row r: (2, 1, 1, 1) doubles row 0 only. The fourth
            // component scales row 3, so it must be 1 to leave that row alone; the corner is put
            // back to 1 afterwards.
            const f32* sc = &scales[j].x;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) m.m[r][c] *= sc[r];
            m.m[3][3] = 1.0f;
        }
        std::memcpy(&out[j], &m, 64);
    }
}

void mdiSetPreDraw(ModelInstance* inst, void (*fn)(u32), u32 arg) {
    // Kept as a 32-bit code address, with 0 meaning no callback.
    inst->preDraw = fn ? codemap::resident(fn) : 0;
    inst->preArg = arg;
}
void mdiSetPostDraw(ModelInstance* inst, void (*fn)(u32), u32 arg) {
    inst->postDraw = fn ? codemap::resident(fn) : 0;
    inst->postArg = arg;
}
