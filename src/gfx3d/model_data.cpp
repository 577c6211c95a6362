/*
 * Checks loaded model blocks and lays out the work area that holds the changeable state of one
 * drawn copy. mdlCheckBlock walks the whole block once, so that later readers can follow its
 * offsets without checks of their own. A caller then sizes a work area with mdlWorkSize or
 * mdlWorkSizeShared, and the matching build function places its arrays and points the header at
 * them. The slot setters look a texture id up in the model's own table and write the override into
 * the work area, leaving the model untouched. mdlFreeWork gives back the matrices allocated along
 * the way.
 */
#include "gfx3d/model_data.h"

#include "console/memory.h"
#include "runtime/heap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

const ScePspFMatrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Must agree with placeArrays: 67 is the 64-byte header plus 3 for rounding up to a multiple of 4.
// With 3 parts, 2 slots and 1 morph target this is (6 + 2 + 67) & ~3 = 72, plus 4, plus 24, so 100
// bytes.
u32 arraysBytes(const ModelData* m) { return ((2 * m->partCount + m->slotCount + 67) & ~3u) + 4 * m->morphTargetCount + 12 * m->slotCount; }

// Places the arrays behind the header; returns the end of the last one.
u32 placeArrays(const ModelData* m, ModelWork* w) {
    std::memset(w, 0, sizeof(ModelWork));
    const u32 base = mem::addrOf(w);
    u32 at = base + sizeof(ModelWork);
    const u32 p = m->partCount, s = m->slotCount, t = m->morphTargetCount;
    w->tag = kMdlWorkTag;
    w->partFlags.addr = at; at += p;
    w->partBytes2.addr = at; at += p;
    w->uvSwitches.addr = at; at += s;
    // The byte arrays may end at an odd address, and the 32-bit arrays that follow need alignment.
    // The address itself is rounded, so the work area must start on a multiple of 4 for
    // arraysBytes to match.
    at = (at + 3) & ~3u;
    w->texOverrides.addr = at; at += 4 * s;
    w->paletteOverrides.addr = at; at += 4 * s;
    w->morphWeights.addr = at; at += 4 * t;
    w->uvMatrices.addr = at; at += 4 * s;
    // Zero means no override, zero morph weight and no texture matrix, so a fresh work area draws
    // the model as stored.
    std::memset(mem::ptr<void>(base + sizeof(ModelWork)), 0, at - base - sizeof(ModelWork));
    // Every part starts visible.
    std::memset(w->partFlags.get(), 1, p);
    w->slotCount = u8(s);
    w->patchDivU = 3;
    w->patchDivV = 3;
    return at;
}

// Compares with the model's own ids, not with overrides, so the same texId keeps finding its slot
// after a replacement. If an id occurs twice, the first slot wins; -1 means no match or a null
// argument.
int firstSlot(const ModelData* m, const ModelWork* w, u32 texId) {
    if (!m || !w) return -1;
    const u32* slots = mdlSlotTable(m);
    for (u32 i = 0; i < m->slotCount; ++i)
        if (slots[i] == texId) return int(i);
    return -1;
}

// [off, off + len) inside [0, size), without overflow.
bool inBlock(u32 size, u64 off, u64 len) { return off <= size && len <= size - off; }

// Runs from all through chain to mesh or patch, and tests a range before reading from it. Along
// the way the spans are collected, and apart compares them at the end, once every record has been
// seen. The lists only grow, so one Checker serves one run.
struct Checker {
    using Span = std::pair<u64, u64>;   // [first, second)
    const u8* b;
    u32 size;
    const ModelData* m;
    // What drawing reads as the block's structure, and the vertex and morph
    // base data it writes (morphs, texture coordinates, moved vertices): a
    // block where they overlap would rewrite its own checked records.
    mutable std::vector<Span> kept{}, written{};

    void keep(u64 off, u64 len) const {
        if (len) kept.emplace_back(off, off + len);
    }
    // Written spans are compared with kept ones but not with each other, so meshes may share
    // vertices.
    bool apart() const {
        std::sort(kept.begin(), kept.end());
        std::vector<Span> merged;
        for (const Span& k : kept) {
            // Joins spans that overlap or touch. Afterwards both starts and ends rise through the
            // list, so looking at the two neighbours of a written span is enough.
            if (!merged.empty() && k.first <= merged.back().second) merged.back().second = std::max(merged.back().second, k.second);
            else merged.push_back(k);
        }
        for (const Span& w : written) {
            // Finds the first kept span that starts after w.first; the one before it starts at or
            // before w.first. With [0, 120) kept, a written [118, 130) fails because 120 > 118,
            // while [120, 130) passes.
            auto it = std::upper_bound(merged.begin(), merged.end(), Span{w.first, ~u64(0)});
            if (it != merged.end() && it->first < w.second) return false;
            if (it != merged.begin() && std::prev(it)->second > w.first) return false;
        }
        return true;
    }

    bool range(u64 off, u64 len) const { return inBlock(size, off, len); }
    // Tests the real address, not just the offset, so the result also depends on where the block
    // was loaded.
    bool align(u64 off, u32 a) const { return (mem::addrOf(b) + off) % a == 0; }
    // An empty array passes with any offset, but one with elements may not have offset 0. The
    // product is taken in 64 bits and cannot wrap for 32-bit counts.
    bool array(u64 off, u64 count, u64 elem, u32 a) const { return count == 0 || (off && range(off, count * elem) && align(off, a)); }

    // Does no range test, so the caller must have passed the same floats through array first.
    bool finiteFloats(u64 off, u64 count) const {
        for (u64 i = 0; i < count; ++i) {
            f32 v;
            std::memcpy(&v, b + off + 4 * i, 4);
            if (!std::isfinite(v)) return false;
        }
        return true;
    }

    bool u16ListBelow(u64 off, u32 count, u32 limit) const {
        if (!array(off, count, 2, 2)) return false;
        for (u32 i = 0; i < count; ++i)
            if (rdU16(b + off + 2 * i) >= limit) return false;
        return true;
    }

    bool meshCommon(u64 at, const MeshRecord& r) const {
        // Each count is limited before the sum is taken, since two large u32 values could wrap to
        // a small total.
        if (r.jointBoneCount > kMdlMaxBones || r.skinBoneCount > kMdlMaxBones) return false;
        if (r.jointBoneCount + r.skinBoneCount > kMdlMaxBones) return false;
        if (r.jointBoneCount == 0 && r.skinBoneCount == 0) return false;
        if (!u16ListBelow(at + r.jointList, r.jointBoneCount, m->jointCount)) return false;
        if (!u16ListBelow(at + r.skinList, r.skinBoneCount, m->skinCount)) return false;
        if (r.bounds && !(range(at + r.bounds, 32) && align(at + r.bounds, 4))) return false;
        if (r.slot >= m->slotCount) return false;
        if (r.part >= m->partCount) return false;
        if (r.texSettings && !range(at + r.texSettings, 24)) return false;
        // A vertex must at least hold its position: three floats are 12 bytes, three s16 are 6.
        if (r.stride < (m->flags & kMdlFloatPositions ? 12 : 6)) return false;
        keep(at, sizeof(MeshRecord));
        keep(at + r.jointList, 2 * u64(r.jointBoneCount));
        keep(at + r.skinList, 2 * u64(r.skinBoneCount));
        if (r.bounds) keep(at + r.bounds, 32);
        if (r.texSettings) keep(at + r.texSettings, 24);
        return true;
    }

    bool mesh(u64 at, const MeshRecord& r) const {
        if (!meshCommon(at, r)) return false;
        const u32 verts = mdlMeshVertexCount(&r);
        if (!r.vertices || !range(at + r.vertices, u64(verts) * r.stride) || !align(at + r.vertices, 4)) return false;
        // The limit is the vertex count checked just above, so every index lands inside the vertex
        // array.
        if (r.indices && !u16ListBelow(at + r.indices, r.count, verts)) return false;
        if (r.displayList && (!range(at + r.displayList, 4) || !align(at + r.displayList, 4))) return false;
        if (!array(at + r.morphRanges, r.morphRangeCount, 6, 2)) return false;
        for (u32 i = 0; i < r.morphRangeCount; ++i) {
            const u8* q = b + at + r.morphRanges + 6 * i;
            const u32 first = rdU16(q), vert = rdU16(q + 2), n = rdU16(q + 4);
            // The three values are u16 held in u32, so the sums cannot wrap.
            if (first + n > m->morphVertexCount || vert + n > verts) return false;
        }
        if (r.morphRangeCount && (m->flags & kMdlFloatPositions)) return false;
        written.emplace_back(at + r.vertices, at + r.vertices + u64(verts) * r.stride);
        if (r.indices) keep(at + r.indices, 2 * u64(r.count));
        if (r.displayList) keep(at + r.displayList, 4);
        keep(at + r.morphRanges, 6 * u64(r.morphRangeCount));
        return true;
    }

    bool patch(u64 at, const MeshRecord& r) const {
        if (!meshCommon(at, r)) return false;
        if (!array(at + r.indices, r.count, sizeof(PatchEntry), 4)) return false;
        for (u32 i = 0; i < r.count; ++i) {
            PatchEntry e;
            std::memcpy(&e, b + at + r.indices + 12 * i, sizeof e);
            // Four control points per direction is the least a cubic patch needs. The upper limit
            // keeps the product at 65025 or less.
            if (e.uCount < 4 || e.vCount < 4 || e.uCount > 255 || e.vCount > 255) return false;
            const u32 points = u32(e.uCount) * u32(e.vCount);
            if (r.vertices) {
                // No u16 can reach 0x10000, so this call tests just the range and alignment of the
                // list.
                if (!u16ListBelow(at + e.offset, points, 0x10000)) return false;
                u32 hi = 0;
                for (u32 k = 0; k < points; ++k) hi = std::max<u32>(hi, rdU16(b + at + e.offset + 2 * k));
                // The shared vertex array has no count of its own here, so its extent comes from
                // the highest index used. With hi = 15 and a stride of 6 it must hold 16 * 6 = 96
                // bytes.
                if (!range(at + r.vertices, u64(hi + 1) * r.stride) || !align(at + r.vertices, 4)) return false;
                keep(at + e.offset, 2 * u64(points));
                written.emplace_back(at + r.vertices, at + r.vertices + u64(hi + 1) * r.stride);
            } else if (!range(at + e.offset, u64(points) * r.stride) || !align(at + e.offset, 4)) {
                return false;
            } else {
                written.emplace_back(at + e.offset, at + e.offset + u64(points) * r.stride);
            }
        }
        keep(at + r.indices, 12 * u64(r.count));
        return true;
    }

    bool chain(u32 first, u32 count, bool patches) const {
        u64 at = first;
        for (u32 i = 0; i < count; ++i) {
            if (!range(at, sizeof(MeshRecord)) || !align(at, 4)) return false;
            MeshRecord r;
            std::memcpy(&r, b + at, sizeof r);
            if (!(patches ? patch(at, r) : mesh(at, r))) return false;
            // A link shorter than a record would make the next one overlap this one, and 0 would
            // repeat it. The last record's size is not used to go on, so it may hold anything.
            if (i + 1 < count && r.size < sizeof(MeshRecord)) return false;
            at += r.size;
        }
        return true;
    }

    bool all() const {
        // The header must lie inside the block before mdlIsModel or any later line reads a field
        // of it.
        if (!range(0, sizeof(ModelData)) || !align(0, 4) || !mdlIsModel(m)) return false;
        if (m->jointCount > kMdlMaxJoints || m->skinCount > kMdlMaxSkinBones) return false;
        if (m->morphVertexCount > kMdlMaxMorphVertices || m->slotCount > 255 || m->partCount > 255) return false;
        // The joint limit tested above keeps 16 * jointCount small, and finiteFloats runs only
        // once array has passed.
        if (m->jointMatrices && !(array(m->jointMatrices, m->jointCount, 64, 4) && finiteFloats(m->jointMatrices, 16 * m->jointCount))) return false;
        if (!array(m->jointParents, m->jointCount, 2, 2)) return false;
        if (!array(m->skinLinks, m->skinCount, 4, 2) || !array(m->skinMatrices, m->skinCount, 64, 4)) return false;
        if (m->skinCount && !finiteFloats(m->skinMatrices, 16 * m->skinCount)) return false;
        for (u32 i = 0; i < m->skinCount; ++i) {
            const s16 j = s16(rdU16(b + m->skinLinks + 4 * i + 2));
            if (j < 0 || u32(j) >= m->jointCount) return false;
        }
        if (!array(m->slots, m->slotCount, 4, 4)) return false;
        if (!array(m->morphBase, m->morphVertexCount, 6, 2)) return false;
        if (m->morphVertexCount == 0 && m->morphTargetCount) return false;
        if (m->morphTargetCount > 255 || !array(m->morphTargets, m->morphTargetCount, 8, 4)) return false;
        for (u32 t = 0; t < m->morphTargetCount; ++t) {
            const s32 n = s32(rdU32(b + m->morphTargets + 8 * t));
            const u32 off = rdU32(b + m->morphTargets + 8 * t + 4);
            if (n < 0 || !array(off, u32(n), 8, 2)) return false;
            // The fourth s16 of a delta, at byte 6, is the morph vertex it moves.
            for (s32 k = 0; k < n; ++k)
                if (rdU16(b + off + 8 * k + 6) >= m->morphVertexCount) return false;
        }
        if (m->bounds && !(range(m->bounds, 128) && align(m->bounds, 4))) return false;
        if (m->meshCount > 4096 || m->patchCount > 4096) return false;
        // Drawing needs at least one joint; mdlSetupMatrices refuses a model without any.
        if (m->jointCount == 0 && (m->meshCount || m->patchCount)) return false;
        keep(0, sizeof(ModelData));
        if (m->morphVertexCount) written.emplace_back(m->morphBase, m->morphBase + 6 * u64(m->morphVertexCount));
        keep(m->jointParents, 2 * u64(m->jointCount));
        keep(m->skinLinks, 4 * u64(m->skinCount));
        keep(m->slots, 4 * u64(m->slotCount));
        keep(m->morphTargets, 8 * u64(m->morphTargetCount));
        for (u32 t = 0; t < m->morphTargetCount; ++t)
            keep(rdU32(b + m->morphTargets + 8 * t + 4), 8 * u64(rdU32(b + m->morphTargets + 8 * t)));
        return chain(m->meshes, m->meshCount, false) && chain(m->patches, m->patchCount, true) && apart();
    }
};

}  // namespace

// Only the upper half counts, so 0xffff0003 passes, while the work tag 0xfffe0003 does not.
int mdlIsModel(const ModelData* model) { return model && (model->tag >> 16) == 0xffff ? 1 : 0; }
int mdlPartCount(const ModelData* model) { return int(model->partCount); }
int mdlMorphCount(const ModelData* model) { return int(model->morphTargetCount); }
int mdlJointCount(const ModelData* model) { return int(model->jointCount); }
const s16* mdlJointTable(const ModelData* model) { return mdlAt<const s16>(model, model->jointParents); }

int mdlUsesTexture(const ModelData* model, u32 texId) {
    const u32* slots = mdlSlotTable(model);
    for (u32 i = 0; i < model->slotCount; ++i)
        if (slots[i] == texId) return 1;
    return 0;
}

int mdlCheckBlock(const void* block, u32 size) {
    if (!block) return 0;
    const Checker c{static_cast<const u8*>(block), size, static_cast<const ModelData*>(block)};
    return c.all() ? 1 : 0;
}

// The arrays are rounded up to 64 bytes and the joint matrices follow. In the example of 100 bytes
// of arrays with 2 joints this is 128 + 128 = 256.
u32 mdlWorkSize(const ModelData* model) { return ((arraysBytes(model) + 63) & ~63u) + 64 * model->jointCount; }
u32 mdlWorkSizeShared(const ModelData* model) { return arraysBytes(model) + 4; }

void mdlBuildWork(const ModelData* model, ModelWork* work) {
    const u32 end = placeArrays(model, work);
    const u32 base = mem::addrOf(work);
    // Rounds the distance from base, not the address, so the matrices are 64-byte aligned only if
    // the work area is.
    work->jointMatrices.addr = base + ((end - base + 63) & ~63u);
    // Without matrices in the model this area keeps its old contents, and the caller has to fill
    // it before drawing.
    if (model->jointMatrices)
        std::memcpy(work->jointMatrices.get(), mdlAt(model, model->jointMatrices), 64 * model->jointCount);
}

// The matrices stay the caller's: they must hold one entry per joint and outlive the work area's
// use.
void mdlBuildWorkShared(const ModelData* model, ModelWork* work, ScePspFMatrix4* matrices) {
    placeArrays(model, work);
    work->jointMatrices.set(matrices);
}

// Frees the texture matrices made by mdlSlotUvMatrixFor, not the work area itself. The pointers
// are zeroed, so a second call finds nothing to free.
void mdlFreeWork(const ModelData* model, ModelWork* work) {
    if (!model || !work) return;
    for (u32 i = 0; i < model->slotCount && i < work->slotCount; ++i) {
        work->uvSwitches.get()[i] = 0;
        Ptr32<ScePspFMatrix4>& m = work->uvMatrices.get()[i];
        if (m) memFree(m.get());
        m.addr = 0;
    }
}

ScePspFMatrix4* mdlWorkMatrices(const ModelWork* work) { return work->jointMatrices.get(); }

// The part number is not checked here or in mdlPartVisible; it must be below the model's part
// count.
void mdlSetPartVisible(ModelWork* work, int part, int flag) { work->partFlags.get()[part] = u8(flag); }
int mdlPartVisible(const ModelWork* work, int part) { return work->partFlags.get()[part]; }

void mdlSetSlotTexture(const ModelData* model, ModelWork* work, u32 texId, u32 newTexId) {
    const int s = firstSlot(model, work, texId);
    if (s >= 0) work->texOverrides.get()[s] = newTexId;
}

void mdlSetSlotPalette(const ModelData* model, ModelWork* work, u32 texId, u32 paletteId) {
    const int s = firstSlot(model, work, texId);
    if (s >= 0) work->paletteOverrides.get()[s] = paletteId;
}

void mdlSetSlotTextureAndPalette(const ModelData* model, ModelWork* work, u32 texId, u32 id) {
    const int s = firstSlot(model, work, texId);
    if (s < 0) return;
    work->texOverrides.get()[s] = id;
    work->paletteOverrides.get()[s] = id;
}

// Allocates the matrix on first use, as identity, and returns the same one afterwards. The work
// area owns it until mdlFreeWork. Null means an unknown texture id or a failed allocation. The
// slot's switch is separate and is set with mdlSetSlotUvOn.
ScePspFMatrix4* mdlSlotUvMatrixFor(const ModelData* model, ModelWork* work, u32 texId) {
    const int s = firstSlot(model, work, texId);
    if (s < 0) return nullptr;
    Ptr32<ScePspFMatrix4>& m = work->uvMatrices.get()[s];
    if (!m) {
        auto* fresh = static_cast<ScePspFMatrix4*>(memAllocAlignedAny(64, sizeof(ScePspFMatrix4)));
        if (!fresh) return nullptr;
        *fresh = kIdentity;
        m.set(fresh);
    }
    return m.get();
}

void mdlSetSlotUvOn(const ModelData* model, ModelWork* work, u32 texId, int on) {
    const int s = firstSlot(model, work, texId);
    if (s >= 0) work->uvSwitches.get()[s] = u8(on);
}

// A slot without its own matrix shares the constant identity, so the result is never null. The
// slot number must be in range.
const ScePspFMatrix4* mdlSlotUvMatrix(const ModelWork* work, int slot) {
    const Ptr32<ScePspFMatrix4>* mats = work->uvMatrices.get();
    return mats && mats[slot] ? mats[slot].get() : &kIdentity;
}

int mdlSlotUvOn(const ModelWork* work, int slot) { return work->uvSwitches ? work->uvSwitches.get()[slot] : 0; }
