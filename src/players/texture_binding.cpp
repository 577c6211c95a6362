/*
 * Points a character's model instance at its pictures, palettes and UV settings. Each bind
 * function takes fixed texture ids of the model and gives them ids worked out from such things as
 * the character's index, kit slot, side, options or appearance; several first build the palette
 * they then bind. A character without an instance is left as it is, and the binds that use a kit
 * slot need it to be 0 or more. The ground-shadow meshes and the boot stamp are shared by the
 * characters rather than kept in each.
 */
#include "players/texture_binding.h"

#include "console/memory.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/texture_manager.h"
#include "players/body_cache.h"
#include "players/character_light.h"
#include "players/character_palettes.h"
#include "players/character_record.h"
#include "players/kit_cache_calls.h"
#include "players/model_data_cache.h"
#include "runtime/model_draw.h"

#include <initializer_list>

namespace {

constexpr u32 kBlank = 9101;

ModelInstance* inst(CharacterRecord* c) { return c ? c->instance.get() : nullptr; }
u32 tone(CharacterRecord* c) { return u32(chrSkinToneIndex(c)); }

void partUvOff(ModelInstance* in, int slot, u32 texId) {
    if (slot >= in->partCount) return;
    MdiPartSlot& p = in->parts.get()[slot];
    if (p.model.get()) mdlSetSlotUvOn(p.model.get(), p.work.get(), texId, 0);
}

// The ground-shadow meshes of the light modes, in console memory; their
// vertices are placed each frame by the shadow pass.
struct ShadowMeshes {
    MeshBlock block[3];
    MeshVertex a[4], b[24], c[4];
};

void quad(MeshVertex* v, f32 u0, f32 v0, f32 u1, f32 v1) {
    const f32 uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    for (int i = 0; i < 4; ++i) v[i] = MeshVertex{0, 0, 0, 0, 0, 0, 0, uv[i][0], uv[i][1]};
}

// Each call writes the vertices anew with zeroed positions, so the shadow pass must place them
// after it.
const ShadowMeshes* shadowMeshes() {
    static ShadowMeshes* m = mem::staticRecord<ShadowMeshes>();
    if (!m) return nullptr;
    quad(m->a, 0.5f, 0, 0, 0.5f);
    for (int i = 0; i < 6; ++i) quad(m->b + 4 * i, 0.5f, 0, 1, 0.5f);
    quad(m->c, 0.15f, 0.5f, 0.85f, 1);
    const MeshVertex* verts[3] = {m->a, m->b, m->c};
    const u16 counts[3] = {1, 5, 1};
    for (int i = 0; i < 3; ++i) m->block[i] = MeshBlock{0x24, counts[i], {0xff, 0xff, 0xff, 0xff}, mem::addrOf(verts[i]), 0};
    return m;
}

// The shared boot texture that carries the stamp of 1310, so it is stamped once.
u32* bootStamp() {
    static u32* s = mem::staticRecord<u32>();
    return s;
}

}  // namespace

void chrSetModelPalette(CharacterRecord* c, u32 texId, u32 paletteId) {
    if (ModelInstance* in = inst(c)) mdiSetPalette(in, texId, paletteId);
}
void chrSetModelTexture(CharacterRecord* c, u32 texId, u32 newId) {
    if (ModelInstance* in = inst(c)) mdiSetTextureAndPalette(in, texId, newId);
}

// Gives null, with half untouched, when there is no light set, no mesh memory or a mode outside 0
// to 4. Mode 2, for example, gives the six-quad mesh and 40.
const void* chrGroundShadowMesh(f32* half) {
    const LightSet* set = chrCurrentLightSet();
    const ShadowMeshes* m = shadowMeshes();
    if (!set || !m) return nullptr;
    int mesh;
    f32 h;
    switch (set->mode) {
    case 0: mesh = 0, h = 70; break;
    case 1: case 2: case 4: mesh = 1, h = 40; break;
    case 3: mesh = 2, h = 60; break;
    default: return nullptr;
    }
    if (half) *half = h;
    return &m->block[mesh];
}

void chrSetupGroundShadows(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    f32 half = 0;
    const void* mesh = chrGroundShadowMesh(&half);
    if (!in || !mesh) return;
    for (int i = 0; i < in->extraCount; ++i) {
        mdiSetExtra(in, i, nullptr);
        mdiSetExtraParams(in, i, mesh, half);
    }
}

void chrBindTex101(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    mdiSetTexture(in, 101, 1000);
    for (int i = 3; i <= 5 && i < in->partCount; ++i) mdiSetPartTexture(in, i, 101, 1004);
    // options[12] counts only for a kind other than 0: tone 2 then gives palette 1022, otherwise
    // 1012.
    mdiSetPalette(in, 101, (c->kind != 0 && c->options[12] ? 1020 : 1010) + tone(c));
}

void chrBindTex102(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    // the head palette copies the body skin's palette for body kind 0 as well
    chrBuildHeadPalette(c);
    for (u32 t : {102u, 115u, 118u}) {
        mdiSetTexture(in, t, 1200);
        mdiSetPalette(in, t, 9200 + c->index);
    }
    if (const BodyEntry* b = chrBodyRef(c->index)) {
        mdiSetTextureAndPalette(in, 100, 2100 + b->slot);
        mdiSetMorphTexture(in, 0, 100, 2100 + b->slot);
    }
    if (in->partCount) {
        MdiPartSlot& p = in->parts.get()[0];
        if (p.model.get()) {
            mdlSetSlotUvOn(p.model.get(), p.work.get(), 102, 1);
            // Holds the console address of this slot's UV matrix; without a model in part 0 the
            // field keeps its former value.
            c->eyeUvMatrix = mem::addrOf(mdlSlotUvMatrixFor(p.model.get(), p.work.get(), 102));
        }
    }
}

void chrBindTex103(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    chrBuildFacialHairRange(c, 9200 + c->index);
    mdiSetTexture(in, 103, 1200);
    const int f = c->appearance[7];
    if (f == 0) {
        mdiSetTextureAndPalette(in, 103, kBlank);
        return;
    }
    mdiSetPalette(in, 103, 9200 + c->index);
    mdiSetUvOn(in, 103, 1);
    // the pictures lie in cells of 23/256 by 0.328125, 11 to a row; the low two bits choose the opacity
    const int cell = (f - 1) >> 2;
    // A value of 50 gives cell 12, column 1 of row 1, so the offsets are 0.08984375 and 0.328125;
    // values 1 to 4 share cell 0.
    mdiSetUvOffset(in, 103, f32(cell % 11) * 0.08984375f, f32(cell / 11) * 0.328125f);
}

void chrBindTex104(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    const int s = chrKitTexSlotOf(c);
    // no kit block or no composition entry: the model keeps its own kit
    if (!in || !c->kitBlock || s < 0) return;
    for (u32 t : {104u, 107u, 108u}) {
        mdiSetTextureAndPalette(in, t, 4045 + u32(s));
        mdiSetPartTexture(in, 1, t, 4025 + u32(s));
        mdiSetPartTexture(in, 0, t, 4000 + u32(s));
    }
    const u8 type = chrKitTexModelTypeOf(c);
    // These palettes replace the ones the loop just set for 107 and 108, so they must come after
    // it.
    if (type == 1 || type == 2) {
        mdiSetPalette(in, 107, 4230 + u32(s));
        mdiSetPalette(in, 108, 4220);
    }
    mdiSetTextureAndPalette(in, 123, 4005 + chrKitTexVariantOf(c));
    mdiSetPalette(in, 1050, 1051);
    for (int i = 0; i < 2; ++i) mdiSetPartTextureAndPalette(in, i, 130, 4040 + u32(s));
    mdiSetUvOn(in, 130, 0);
}

void chrBindTex106(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    const int s = chrKitTexSlotOf(c);
    if (!in || s < 0) return;
    const u32 n = c->index;
    const u32 palettes[3][2] = {{106, 9490}, {110, 9500}, {109, 9600}};
    for (const auto& p : palettes) {
        mdiSetTexture(in, p[0], 9489);
        mdiSetPalette(in, p[0], p[1] + u32(s));
        mdiSetUvOn(in, p[0], 1);
        mdiSetUvScale(in, p[0], 8, 4);
        // The atlas is 8 cells wide and 4 high: index 13 lies in column 5 of row 1, at 0.625 and
        // 0.25.
        mdiSetUvOffset(in, p[0], 0.125f * f32(n & 7), 0.25f * f32(n >> 3));
    }
    for (int slot = 0; slot < 2; ++slot)
        for (const auto& p : palettes) {
            // Parts 0 and 1 show the character's own number picture whole, so the atlas cell is
            // switched off for them.
            mdiSetPartTexture(in, slot, p[0], 9400 + n);
            partUvOff(in, slot, p[0]);
        }
    const u8 number = c->options[0];
    // Number 12 shifts the texture by 0.125, numbers 1 and 7 by -0.125, and the rest below 10 not
    // at all.
    if (number == 1 || number == 7 || number >= 10) {
        mdiSetUvOn(in, 129, 1);
        mdiSetUvOffset(in, 129, 0, number >= 10 ? 0.125f : -0.125f);
    } else {
        mdiSetUvOn(in, 129, 0);
    }
    mdiSetPalette(in, 129, 9490 + u32(s));
}

void chrBindTex111(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    const u32 skin = 9150 + c->index;
    chrBuildSkinPalette(c, skin);
    mdiSetTexture(in, 113, 1100);
    mdiSetPalette(in, 113, skin);
    if (const PlayerModelEntry* m = chrModelDataRef(c->index))
        for (u32 t : {114u, 111u}) {
            mdiSetTexture(in, t, 1400 + m->slot);
            mdiSetPalette(in, t, 1450 + m->slot);
        }
    chrBlendSkinEntry(c, chrModelDataByte(c));
    mdiSetPalette(in, 117, skin);
}

void chrBindTex112(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    mdiSetUvOn(in, 112, 1);
    mdiSetUvOffset(in, 112, 0, 0);
    mdiSetUvScale(in, 112, 0.5f, 1);
    chrBuildBootPalette(c);
    const u8 flag = chrBootFlag(chrBootModelIndex(c), 0);
    if (flag == 0) {
        // the stamp changes the shared texture for everyone: once is enough
        TexImage* boots = txmFind(1300);
        u32* stamped = bootStamp();
        // The test is by address, so a boot texture loaded at a new place gets the stamp again.
        if (boots && stamped && *stamped != mem::addrOf(boots)) {
            if (const TexImage* stamp = txmFind(1310)) txmBlitIndexed(boots, stamp, 0, 0, 0);
            *stamped = mem::addrOf(boots);
        }
        mdiSetPalette(in, 112, 1310);
    } else {
        mdiSetPalette(in, 112, flag <= 2 ? 9350 + c->index : 1311);
    }
    mdiSetTexture(in, 112, 1300);
    if (in->partCount > 3)
        for (int i = 3; i <= 4; ++i) mdiSetPartTexture(in, i, 112, 1303);
}

// Needed when the boot texture is loaded again at the same address, which the address test in
// chrBindTex112 would take as stamped.
void chrResetBootStamp() {
    if (u32* s = bootStamp()) *s = 0;
}

void chrBindTex121(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    const int s = chrKitTexSlotOf(c);
    if (!in || s < 0) return;
    mdiSetPalette(in, 121, 9340 + u32(s));
    for (int slot = 0; slot < 2; ++slot) {
        mdiSetPartTexture(in, slot, 121, 9250 + c->index);
        partUvOff(in, slot, 121);
    }
}

void chrBindTex124(CharacterRecord* c) {
    ModelInstance* in = inst(c);
    if (!in) return;
    const u32 a = c->side ? 9944 : 9940;
    // With no sheet registered for the side, both layers go blank rather than point at an absent
    // id.
    if (!txmFind(a)) {
        mdiSetTextureAndPalette(in, 124, kBlank);
        mdiSetTextureAndPalette(in, 125, kBlank);
        return;
    }
    mdiSetTextureAndPalette(in, 124, a);
    mdiSetTextureAndPalette(in, 125, a);
    // 125 shows the same pixels as 124, through the palette of the holder next to the sheet.
    mdiSetPalette(in, 125, a + 1);
    // Kind 0 stays with the first pair's palettes; other kinds move to the second pair's, 9942 and
    // 9943 on side 0.
    if (c->kind == 0 || !txmFind(a + 2)) return;
    mdiSetPalette(in, 124, a + 2);
    mdiSetPalette(in, 125, a + 3);
    if (c->kind != 1) return;
    // Kind 1 also swaps the picture of parts 2 to 4 for the half-size sheet in 124 and the small
    // holder in 125.
    for (int i = 2; i <= 4; ++i) {
        mdiSetPartTexture(in, i, 124, a + 2);
        mdiSetPartTexture(in, i, 125, a + 3);
    }
}

void chrBindNameNumber(CharacterRecord* c) {
    if (!c || c->modelState != 2 || !inst(c) || !c->kitBlock) return;
    chrUpdateNumberTexture(c);
    chrUpdateNameTexture(c);
}

void chrSetTex1050Palette(CharacterRecord* c, int level) {
    // Two levels share a palette: 5 gives 1053, below 0 gives 1051, and 8 and up give 1055.
    int k = level / 2;
    if (k < 0) k = 0;
    chrSetModelPalette(c, 1050, k >= 5 ? 1055 : 1051 + u32(k));
}

void chrSetKitPartVariant(CharacterRecord* c, int value) {
    ModelInstance* in = inst(c);
    if (!in || c->options[15]) return;
    // Parts 7 and 8 swap the low mask bits, so one of them has them at a time; above 2 it is part
    // 8.
    const bool lng = value > 2;
    mdiSetPartVisibility(in, 7, lng ? 0x20000000u : 0x20001111u);
    mdiSetPartVisibility(in, 8, lng ? 0x20001111u : 0x20000000u);
    // For this kit type parts 18 and 19 divide the same bits: 19 takes 0x0011 from 18 when the
    // value is above 2.
    if (c->kitBlock && mem::ptr<const u8>(c->kitBlock)[25] == 2) {
        mdiSetPartVisibility(in, 18, lng ? 0x20001100u : 0x20001111u);
        mdiSetPartVisibility(in, 19, lng ? 0x20000011u : 0x20000000u);
    }
}
