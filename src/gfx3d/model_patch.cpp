// Spline patch meshes: grids of control points the GE tessellates itself,
// drawn unlit with a white ambient material.
#include "console/memory.h"
#include "gfx3d/lights.h"
#include "gfx3d/model_draw.h"
#include "gfx3d/render_state.h"
#include "gfx3d/texture_manager.h"

#include <cstring>

namespace {

const ScePspFMatrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Kept apart from the state of the ordinary meshes. lastSlot is -1 until a patch has sent its
// texture.
struct PatchState {
    s32 lastSlot;
    const ModelData* model;
};
PatchState gP{};

u8 setting(const MeshRecord* mesh, int i, u8 fallback) {
    // Patches read their settings from byte 16 on, so filter index 3 is byte 19.
    return mesh->texSettings ? mdlAt(mesh, mesh->texSettings)[16 + i] : fallback;
}

int edge(s8 startClosed, s8 endClosed) {
    const bool s = startClosed & 1, e = endClosed & 1;
    // Bit 0 of the result is set when the start is open, bit 1 when the end is. Closed start and
    // open end gives 2, both open gives 3.
    return s ? (e ? 0 : 2) : (e ? 1 : 3);
}

}  // namespace

u32 mdlPatchVertexType(const ModelData* model, const MeshRecord* mesh, bool indexed) {
    if (mesh->vertexType) return mesh->vertexType;
    // Patches drawn from their own points have no index list to read.
    u32 t = indexed ? 0x1002 : 0x0002;
    if (mesh->shading == 6) t |= 0x1C;
    const u32 n = mesh->jointBoneCount + mesh->skinBoneCount;
    // The same weight bits as for ordinary meshes: with three bones and an index list, 16-bit
    // positions and no shading 6, the type is 0x9502.
    if (n >= 2 && n <= 8) t |= 0x400 | (n - 1) << 14;
    t |= model->flags & kMdlFloatPositions ? 0x180 : 0x100;
    return t;
}

void mdlDrawPatches(const ModelData* model, ModelWork* work) {
    // Forgets the previous model's texture, since the same slot number may mean another texture
    // here.
    gP.lastSlot = -1;
    gP.model = model;
    lgtSendAll();
    mdlPatchesBegin(work);
    const u8* parts = work->partFlags.get();
    const MeshRecord* r = mdlAt<const MeshRecord>(model, model->patches);
    for (u32 i = 0; i < model->patchCount; ++i, r = mdlNextMesh(r)) {
        // Hidden parts are tested first, which spares them the view test.
        if (!parts[r->part] || mdlMeshOutsideView(work, r)) continue;
        mdlDrawPatch(model, r, work);
    }
    mdlPatchesEnd();
}

void mdlPatchesBegin(const ModelWork* work) {
    const RenderState& rs = rstState();
    const RenderSwitches& sw = rstSwitches();
    sceGuShadeModel(1);
    sceGuFrontFace(1);
    sceGuTexMapMode(0, 0, 0);
    sceGuTexOffset(0, 0);
    sceGuTexScale(1, 1);
    sceGuDisable(GU_BLEND);
    // Alpha, depth and mapping state are all sent here, so patches do not depend on what the mesh
    // pass left behind.
    if (rs.alphaTestOn) {
        sceGuAlphaFunc(int(rs.alphaFunc), int(rs.alphaRef), int(rs.alphaMask));
        sceGuEnable(GU_ALPHA_TEST);
    } else {
        sceGuDisable(GU_ALPHA_TEST);
    }
    if (rs.depthTestOn) {
        sceGuDepthFunc(int(rs.depthFunc));
        sceGuEnable(GU_DEPTH_TEST);
    } else {
        sceGuDisable(GU_DEPTH_TEST);
    }
    sceGuDepthMask(int(rs.depthMask));
    // Stencil mode needs the shape without its texture. mdlPatchesEnd turns texturing on again, so
    // the two calls have to be paired.
    if (sw.stencilMode) sceGuDisable(GU_TEXTURE_2D);
    if (sw.clipPlanes) sceGuEnable(GU_CLIP_PLANES);
    sceGuEnable(GU_PATCH_FACE);
    sceGuPatchPrim(GU_TRIANGLE_STRIP);
    // The subdivision comes from the work, so two instances of one model can be tessellated
    // differently. mdlPatchesEnd sets it back to 3 by 3.
    sceGuPatchDivide(work->patchDivU, work->patchDivV);
}

void mdlPatchesEnd() {
    sceGuDisable(GU_BLEND);
    sceGuDisable(GU_LIGHTING);
    for (int i = 0; i < 4; ++i) sceGuDisable(GU_LIGHT0 + i);
    sceGuDisable(GU_ALPHA_TEST);
    sceGuTexScale(1, 1);
    sceGuTexOffset(0, 0);
    const RenderSwitches& sw = rstSwitches();
    if (sw.stencilMode) {
        sceGuEnable(GU_TEXTURE_2D);
        sceGuDisable(GU_STENCIL_TEST);
    }
    if (sw.clipPlanes) sceGuDisable(GU_CLIP_PLANES);
    sceGuDisable(GU_PATCH_FACE);
    sceGuPatchDivide(3, 3);
}

void mdlDrawPatch(const ModelData* model, const MeshRecord* mesh, ModelWork* work) {
    if (mesh->jointBoneCount + mesh->skinBoneCount > kMdlMaxBones) return;
    gP.model = model;
    mdlPatchSetMatrices(mesh);
    if (!rstSwitches().stencilMode) {
        sceGuMaterial(GU_AMBIENT, mdlMaterialColour(mesh->ambient));
        sceGuMaterial(GU_DIFFUSE, mdlMaterialColour(mesh->diffuse));
        sceGuMaterial(GU_SPECULAR, mdlMaterialColour(mesh->specular));
    }
    sceGuDisable(GU_LIGHTING);
    // Must come after the materials above: it replaces the mesh's ambient colour, which is what an
    // unlit surface shows.
    sceGuMaterial(GU_AMBIENT, 0xFFFFFFFF);
    if (!mesh->noDraw) mdlDrawPatchGeometry(mesh, work);
}

void mdlPatchSetMatrices(const MeshRecord* mesh) {
    const u16* joints = mdlAt<const u16>(mesh, mesh->jointList);
    if (mesh->jointBoneCount == 1 && mesh->skinBoneCount == 0) {
        // A single joint moves the whole patch as its model matrix. Nothing is remembered between
        // patches, so it is sent for each one.
        sceGuSetMatrix(GU_MODEL, &mdlJointOut()[rdU16(joints)]);
        return;
    }
    sceGuSetMatrix(GU_MODEL, &kIdentity);
    const u16* skins = mdlAt<const u16>(mesh, mesh->skinList);
    // Joints fill the first bone numbers and skins continue after them, in the order the weights
    // expect.
    for (u32 i = 0; i < mesh->jointBoneCount; ++i) sceGuBoneMatrix(i, &mdlJointOut()[rdU16(joints + i)]);
    for (u32 k = 0; k < mesh->skinBoneCount; ++k)
        sceGuBoneMatrix(mesh->jointBoneCount + k, &mdlSkinOut()[rdU16(skins + k)]);
}

void mdlDrawPatchGeometry(const MeshRecord* mesh, ModelWork* work) {
    const RenderState& rs = rstState();
    if (rs.cullOn ? rs.cullMode : mesh->cull) sceGuEnable(GU_CULL_FACE);
    else sceGuDisable(GU_CULL_FACE);
    int levels = setting(mesh, 4, 0);
    if (!rstSwitches().stencilMode) {
        const u32 slot = mesh->slot, own = mdlMeshSlotId(gP.model, mesh);
        const u32 texId = work->texOverrides.get()[slot] ? work->texOverrides.get()[slot] : own;
        const u32 palId = work->paletteOverrides.get()[slot] ? work->paletteOverrides.get()[slot] : own;
        const TexImage* tex = txmFind(texId);
        if (!tex) return;
        // More levels than the texture has would sample levels never sent.
        if (levels > txmExtraLevels(tex)) levels = txmExtraLevels(tex);
        // Sent for each patch, even when the slot is unchanged, because two patches sharing a
        // texture may ask for different level counts.
        sceGuTexMode(tex->format, levels, 0, tex->swizzled);
        if (s32(slot) != gP.lastSlot) {
            const u8* pixels = reinterpret_cast<const u8*>(tex) + tex->pixelOffset;
            int w = 1 << tex->widthExp, h = 1 << tex->heightExp;
            // Sends every level the texture has, not just those this patch uses. A later patch on
            // the same slot may want more and does not send them again.
            for (int k = 0; k <= txmExtraLevels(tex); ++k) {
                sceGuTexImage(k, w, h, txmLevelStride(tex, k), pixels + (k ? 16u * tex->levelTable[k - 1] : 0u));
                w /= 2;
                h /= 2;
                if (k == 0) gfxBindClut(tex, palId);
            }
            gP.lastSlot = s32(slot);
        }
    }
    // Blending is on for each patch with the current render state's function, and mdlPatchesEnd
    // turns it off.
    sceGuBlendFunc(int(rs.blendOp), int(rs.blendSrc), int(rs.blendDst), rs.blendFixA, rs.blendFixB);
    sceGuEnable(GU_BLEND);
    sceGuTexFunc(0, 1);
    sceGuTexMapMode(0, 0, 0);
    sceGuTexWrap(setting(mesh, 0, 0), setting(mesh, 1, 0));
    if (levels > 0) sceGuTexFilter(mdlCurrentContext()->textureLevelBits ? 7 : 6, setting(mesh, 3, 1));
    else sceGuTexFilter(setting(mesh, 2, 1), setting(mesh, 3, 1));
    // Two layouts: with shared vertices, an entry's offset leads to indices into them. Without, it
    // leads to the patch's own control points.
    const bool shared = mesh->vertices != 0;
    const u32 type = mdlPatchVertexType(gP.model, mesh, shared);
    // For patches the indices field leads to a table of PatchEntry, and count is the number of
    // entries, not of vertices.
    const auto* table = mdlAt<const PatchEntry>(mesh, mesh->indices);
    for (u32 i = 0; i < mesh->count; ++i) {
        PatchEntry e;
        // Copied out so that the table may lie at an address not aligned for the struct.
        std::memcpy(&e, &table[i], sizeof e);
        // mdlPatchesBegin left scale 1 and offset 0. The 16-bit coordinates need 8 and -8, which
        // puts 32768 at 0.
        sceGuTexScale(8, 8);
        sceGuTexOffset(-8, -8);
        const void* own = mdlAt(mesh, e.offset);
        // The type and the two pointers both follow from shared: a null index pointer must go with
        // a type that lacks the index bit.
        sceGuDrawSpline(int(type), e.uCount, e.vCount, edge(e.uStartClosed, e.uEndClosed), edge(e.vStartClosed, e.vEndClosed),
                        shared ? own : nullptr, shared ? mdlAt(mesh, mesh->vertices) : own);
    }
}
