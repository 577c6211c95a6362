// Mesh drawing: materials, lighting, bone or model matrices, textures with
// their levels, the geometry in place or through the mesh's own list, and the
// additive second pass.
#include "console/memory.h"
#include "gfx3d/lights.h"
#include "gfx3d/model_draw.h"
#include "gfx3d/render_state.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"

namespace {

const ScePspFMatrix4 kIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Remembers what has already been sent to the GE, so that a mesh repeating the previous state
// sends nothing again. mdlDrawMeshes resets it for each model. lastSlot is signed so that -1 can
// stand for no texture bound yet.
struct MeshState {
    s32 lastSlot;
    u32 lightingOn;
    u32 matrixMode;   // 0 none sent, 1 identity, 2 a joint matrix
    u32 currentJoint;
    const ModelData* model;
};
MeshState gM{};

// Packs four floats of range 0 to 1 into one word with c[0] in the low byte. Values are clamped
// first and then cut, not rounded: 0.5 becomes 127, and 1.7 becomes 255.
u32 colourUnit(const f32* c) {
    u32 out = 0;
    for (int i = 0; i < 4; ++i) {
        const f32 v = c[i] > 0.0f ? (c[i] < 1.0f ? c[i] : 1.0f) : 0.0f;   // NaN gives 0
        out |= u32(v * 255.0f) << (8 * i);
    }
    return out;
}

// While rs.cullOn is set, the render state decides and the mesh's own flag is ignored.
void cull(const MeshRecord* mesh) {
    const RenderState& rs = rstState();
    if (rs.cullOn ? rs.cullMode : mesh->cull) sceGuEnable(GU_CULL_FACE);
    else sceGuDisable(GU_CULL_FACE);
}

// texSettings is an offset from the mesh record, and 0 means the mesh has none, so the caller's
// fallback counts. Indices 0 and 1 are the wrap modes, 2 and 3 the two filters.
u8 setting(const MeshRecord* mesh, int i, u8 fallback) {
    return mesh->texSettings ? mdlAt(mesh, mesh->texSettings)[i] : fallback;
}

bool tooManyBones(const MeshRecord* mesh) { return mesh->jointBoneCount + mesh->skinBoneCount > kMdlMaxBones; }

// Sends a texture from base level k with `levels` more levels after it.
void sendLevels(const TexImage* tex, int k, int levels) {
    const u8* pixels = reinterpret_cast<const u8*>(tex) + tex->pixelOffset;
    // Level k's size becomes the size of level 0 for the GE. With widthExp 6 and k 1 the first
    // width sent is 32.
    int w = (1 << tex->widthExp) >> k, h = (1 << tex->heightExp) >> k;
    for (int i = 0; i <= levels; ++i) {
        const int level = k + i;
        // levelTable has no entry for level 0, which starts at pixelOffset itself. The entries
        // count units of 16 bytes from there, so an entry of 256 is 4096 bytes in.
        const u8* data = pixels + (level ? 16u * tex->levelTable[level - 1] : 0u);
        // Halving a narrow texture reaches 0 before its other side is done, so each side is held
        // at 1: a 16 by 2 texture goes 16x2, 8x1, 4x1.
        sceGuTexImage(i, w < 1 ? 1 : w, h < 1 ? 1 : h, txmLevelStride(tex, level), data);
        w /= 2;
        h /= 2;
    }
}

void drawGeometry(const MeshRecord* mesh) {
    if (mesh->displayList) {
        const u32 list = mem::addrOf(mdlAt(mesh, mesh->displayList));
        const u32 block = mdlBoneBlock();
        if (!block) {
            sceGuCallList(mem::ptr<void>(list));
            return;
        }
        auto* stub = static_cast<u32*>(sceGuGetMemory(12));
        if (!stub) return;
        // The list's address is carried as a distance from the bone block: top byte in the first
        // word, low 24 bits in the third. The subtraction is unsigned, so a list lying below the
        // block wraps, and adding block gives its address back. The shift in the second word drops
        // the low eight bits of block.
        const u32 d = list - block;
        stub[0] = 0x10000000u | ((d >> 24) & 0xff) << 16;
        stub[1] = 0x13000000u | (block >> 8);
        stub[2] = 0x08000000u | (d & 0xffffff);
        sceGuCallList(stub);
        return;
    }
    // An offset of 0 means no index list. mdlMeshVertexType makes the same test for its index bit,
    // so the two must stay in step.
    const void* indices = mesh->indices ? mdlAt(mesh, mesh->indices) : nullptr;
    sceGuDrawArray(GU_TRIANGLE_STRIP, int(mdlMeshVertexType(gM.model, mesh)), int(mesh->count), indices,
                   mdlAt(mesh, mesh->vertices));
}

// The texture of the mesh's slot with the context's level rules; false when it is not registered.
bool bindSlot(const MeshRecord* mesh, const ModelWork* work) {
    const u32 slot = mesh->slot;
    const u32 own = mdlMeshSlotId(gM.model, mesh);
    // An override of 0 means none. Texture and palette are replaced independently, so a slot can
    // keep its own image and take another palette.
    const u32 texId = work->texOverrides.get()[slot] ? work->texOverrides.get()[slot] : own;
    const u32 palId = work->paletteOverrides.get()[slot] ? work->paletteOverrides.get()[slot] : own;
    const TexImage* tex = txmFind(texId);
    // Nothing has been sent yet and lastSlot is unchanged, so the next mesh with this slot looks
    // the texture up again.
    if (!tex) return false;
    const DrawContext* ctx = mdlCurrentContext();
    int levels = txmExtraLevels(tex);
    int k = 0;
    // Bit 1 asks for one fixed level, whose number sits from bit 4 up. With bits 0x22 and a
    // texture of three extra levels, k is 2 and that level alone is sent, as level 0.
    if (ctx->textureLevelBits & 2) {
        // A base level the texture does not have draws its own levels unchanged.
        k = int(ctx->textureLevelBits >> 4);
        if (k > levels) k = 0;
        else levels = 0;
    }
    sceGuTexMode(tex->format, levels, 0, tex->swizzled);
    sendLevels(tex, k, levels);
    gfxBindClut(tex, palId);
    // The filters are set here and not per mesh, so meshes in a row that share a slot keep the
    // filters of the first one.
    const int minF = setting(mesh, 2, 1), magF = setting(mesh, 3, 1);
    if (ctx->nearestFilter) {
        sceGuTexFilter(levels ? 4 : 0, levels ? 4 : 0);
    } else if (levels) {
        if (ctx->textureLevelBits & 1) {
            const RenderSwitches& sw = rstSwitches();
            sceGuTexLevelMode(sw.levelMode, sw.levelBias);
            if (sw.levelMode == 2) sceGuTexSlope(sw.levelSlope);
            sceGuTexFilter(7, magF);
        } else {
            sceGuTexFilter(6, magF);
        }
    } else {
        sceGuTexFilter(minF, magF);
    }
    gM.lastSlot = s32(slot);
    return true;
}

}  // namespace

// Material floats count 127.5 as full, so they are doubled: 64 gives 128, and 200 would give 400
// and is held at 255. The clamp comes before the cast because converting an out-of-range float to
// an integer is undefined.
u32 mdlMaterialColour(const f32* c) {
    u32 out = 0;
    for (int i = 0; i < 4; ++i) {
        const f32 v = 2.0f * c[i];
        out |= u32(v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f) << (8 * i);   // NaN gives 0
    }
    return out;
}

// A type stored in the record wins. Otherwise it is built from the record, and mdlTransformMeshUvs
// takes the same bits apart to find the texture coordinates.
u32 mdlMeshVertexType(const ModelData* model, const MeshRecord* mesh) {
    if (mesh->vertexType) return mesh->vertexType;
    u32 t = 0x42;
    if (mesh->indices) t |= 0x1000;
    if (mesh->shading == 6) t |= 0x1C;
    const u32 n = mesh->jointBoneCount + mesh->skinBoneCount;
    // One bone needs no weights, since its matrix is sent as the model matrix. For more, n - 1
    // goes in from bit 14: three bones add 0x8400.
    if (n >= 2 && n <= 8) t |= 0x400 | (n - 1) << 14;
    t |= model->flags & kMdlFloatPositions ? 0x180 : 0x100;
    return t;
}

void mdlDrawMeshes(const ModelData* model, ModelWork* work) {
    gM = MeshState{};
    gM.lastSlot = -1;
    gM.model = model;
    mdlBuildBoneCommands(model);
    const RenderSwitches& sw = rstSwitches();
    sceGuDepthOffset(sw.depthOffset);
    // Stencil mode draws flat in one colour, so no lights are sent and lightingOn keeps the 0 from
    // the reset.
    if (sw.stencilMode) {
        sceGuDisable(GU_LIGHTING);
        sceGuAmbientColor(sw.stencilColour);
    } else {
        lgtSend();
        gM.lightingOn = 1;
    }
    rstSend();
    const RenderState& rs = rstState();
    if (rs.cullOn) {
        if (rs.cullMode) sceGuEnable(GU_CULL_FACE);
        else sceGuDisable(GU_CULL_FACE);
    }
    const u8* parts = work->partFlags.get();
    const MeshRecord* r = mdlFirstMesh(model);
    for (u32 i = 0; i < model->meshCount; ++i, r = mdlNextMesh(r)) {
        if (!parts[r->part]) continue;
        if (mdlMeshOutsideView(work, r)) continue;
        // The two filters compare the slot's own id, before texOverrides applies. A filter of 0 is
        // off.
        const u32 id = mdlMeshSlotId(model, r);
        if (sw.onlyTex && id != sw.onlyTex) continue;
        if (sw.exceptTex && id == sw.exceptTex) continue;
        mdlDrawMesh(model, r, work);
    }
    sceGuDisable(GU_BLEND);
    sceGuDisable(GU_LIGHTING);
    sceGuDisable(GU_ALPHA_TEST);
    sceGuTexScale(1, 1);
    sceGuTexOffset(0, 0);
    if (sw.stencilMode) {
        sceGuEnable(GU_TEXTURE_2D);
        sceGuDisable(GU_STENCIL_TEST);
    }
    if (sw.clipPlanes) sceGuDisable(GU_CLIP_PLANES);
    sceGuOffset(1808, 1912);
}

void mdlDrawMesh(const ModelData* model, const MeshRecord* mesh, ModelWork* work) {
    // The GE holds eight bone matrices: a mesh asking for more is not drawn.
    if (tooManyBones(mesh)) return;
    gM.model = model;
    // This also copies morphed positions into the vertices, so it has to come before the geometry
    // is drawn.
    mdlMeshSetMatrices(mesh);
    const bool stencil = rstSwitches().stencilMode;
    bool uv = false;
    if (!stencil) {
        if (!mesh->displayList) {
            sceGuMaterial(GU_AMBIENT, mdlMaterialColour(mesh->ambient));
            sceGuMaterial(GU_DIFFUSE, mdlMaterialColour(mesh->diffuse));
            sceGuMaterial(GU_SPECULAR, mdlMaterialColour(mesh->specular));
        }
        if (mdlSlotUvOn(work, int(mesh->slot))) {
            const f32* m = mdlSlotUvMatrix(work, int(mesh->slot))->m;
            // 16-bit texture coordinates read as value / 32768, and scale 8 with offset -8 puts
            // 32768 at 0 and 36864 at 1. The slot matrix is folded into that: m0 * (8t - 8) + m12
            // equals 8 * m0 * t + (m12 - 8 * m0). Its rotation terms are not used.
            sceGuTexScale(8 * m[0], 8 * m[5]);
            sceGuTexOffset(m[12] - 8 * m[0], m[13] - 8 * m[5]);
            uv = true;
        }
    }
    if (mesh->shading == 1 || mesh->shading == 6) {
        if (gM.lightingOn) {
            sceGuDisable(GU_LIGHTING);
            sceGuMaterial(GU_AMBIENT, 0xFFFFFFFF);
            gM.lightingOn = 0;
        }
    } else if (!gM.lightingOn) {
        sceGuEnable(GU_LIGHTING);
        gM.lightingOn = 1;
    }
    if (!mesh->noDraw) {
        mdlDrawMeshGeometry(mesh, work);
        if (rstSwitches().secondPassTex && mesh->secondPassWeight > 0.0f) mdlDrawMeshSecondPass(mesh, work);
    }
    // Puts back the plain mapping, or the next mesh without a slot matrix would inherit this one.
    if (uv) {
        sceGuTexScale(8, 8);
        sceGuTexOffset(-8, -8);
    }
}

void mdlMeshSetMatrices(const MeshRecord* mesh) {
    mdlMorphCopy(mesh);
    const u16* joints = mdlAt<const u16>(mesh, mesh->jointList);
    // A mesh on a single joint is moved whole by the model matrix. Meshes in a row on the same
    // joint send it once.
    if (mesh->jointBoneCount == 1 && mesh->skinBoneCount == 0) {
        const u32 j = rdU16(joints);
        if (gM.matrixMode != 2 || gM.currentJoint != j) {
            sceGuSetMatrix(GU_MODEL, &mdlJointOut()[j]);
            gM.matrixMode = 2;
            gM.currentJoint = j;
        }
        return;
    }
    // With several bones the bone matrices do all the placing, so the model matrix has to be
    // identity or the vertices would be moved twice.
    if (gM.matrixMode != 1) {
        sceGuSetMatrix(GU_MODEL, &kIdentity);
        gM.matrixMode = 1;
    }
    if (mesh->displayList || tooManyBones(mesh)) return;
    const u16* skins = mdlAt<const u16>(mesh, mesh->skinList);
    // Joints take the first bone numbers and skins follow: with 2 joints and 3 skins, the joints
    // are bones 0 and 1, the skins 2 to 4. Vertex weights rely on this order.
    for (u32 i = 0; i < mesh->jointBoneCount; ++i) sceGuBoneMatrix(i, &mdlJointOut()[rdU16(joints + i)]);
    for (u32 k = 0; k < mesh->skinBoneCount; ++k)
        sceGuBoneMatrix(mesh->jointBoneCount + k, &mdlSkinOut()[rdU16(skins + k)]);
}

void mdlDrawMeshGeometry(const MeshRecord* mesh, ModelWork* work) {
    cull(mesh);
    // Stencil mode needs no texture. Otherwise a mesh whose texture is not registered is left out,
    // rather than drawn with the previous one.
    if (!rstSwitches().stencilMode && s32(mesh->slot) != gM.lastSlot) {
        if (!bindSlot(mesh, work)) return;
    }
    sceGuTexWrap(setting(mesh, 0, 0), setting(mesh, 1, 0));
    drawGeometry(mesh);
}

void mdlDrawMeshSecondPass(const MeshRecord* mesh, ModelWork*) {
    cull(mesh);
    const u32 id = rstSwitches().secondPassTex;
    if (gM.lastSlot != s32(id)) {
        if (!gfxBindTexture(id, id)) return;
        gM.lastSlot = s32(id);   // the next mesh's slot differs, so it binds its own texture again
    }
    static const ScePspFVector3 kU{1, 0, 0}, kV{0, 1, 0};
    // Lights 2 and 3 serve here as the two axes of the environment mapping. sceGuTexMapMode below
    // names them by number, so both places must agree.
    sceGuLight(2, GU_DIRECTIONAL, GU_DIFFUSE, &kU);
    sceGuLight(3, GU_DIRECTIONAL, GU_DIFFUSE, &kV);
    sceGuTexFilter(1, 1);
    sceGuTexWrap(1, 1);
    sceGuTexScale(1, 1);
    sceGuTexMapMode(2, 2, 3);
    f32 spec[4];
    for (int i = 0; i < 4; ++i) spec[i] = mesh->specular[i];
    sceGuColor(colourUnit(spec));
    sceGuBlendFunc(0, 10, 10, 0xFFFFFF, 0xFFFFFF);
    sceGuEnable(GU_BLEND);
    drawGeometry(mesh);
    // The mapping above used scale 1. Meshes that follow expect 8 and -8 for their 16-bit
    // coordinates.
    sceGuTexScale(8, 8);
    sceGuTexOffset(-8, -8);
    const RenderState& rs = rstState();
    sceGuBlendFunc(int(rs.blendOp), int(rs.blendSrc), int(rs.blendDst), rs.blendFixA, rs.blendFixB);
    sceGuTexMapMode(0, 0, 0);
}
