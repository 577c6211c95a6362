#include "players/kit_scene_kinds.h"

#include "console/log.h"
#include "console/memory.h"
#include "football/database.h"
#include "football/kits.h"
#include "football/match_conditions.h"
#include "football/match_team_data.h"
#include "football/teams.h"
#include "gfx3d/lights.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/texture_manager.h"
#include "players/character_record.h"
#include "players/kit_cache.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/reloc_block.h"
#include "stadium/scene_instances.h"
#include "stadium/scene_kinds.h"
#include "console/codemap.h"
#include "stadium/scene_settings.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

namespace {

constexpr f32 kPi = std::numbers::pi_v<f32>;

constexpr f32 kPitchEnds[10][2] = {{2816.0f, 2022.4f},  {3174.4f, 1177.6f},  {3174.4f, 742.4f},  {3174.4f, 870.4f},
                                   {2918.4f, 1996.8f},  {2816.0f, -2022.4f}, {3174.4f, -1177.6f}, {3174.4f, -742.4f},
                                   {3174.4f, -870.4f}, {2918.4f, -1996.8f}};

constexpr s32 kKeepHeap = 14;

// The models of kinds 37 and 38 and their textures, loaded with the match.
struct KindModels {
    u32 block;      // the relocated model block; 0 none
    u32 textures;   // the texture set; 0 none
};
KindModels* gModels = nullptr;
KindModels& M() {
    if (!gModels) gModels = mem::staticRecord<KindModels>();
    return *gModels;
}

u32 word(const void* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

void setModels(u32 kind, u32 models, u32 count) {
    SceneObjectKind* k = stsObjectKind(kind);
    if (!k) return;
    k->models = models;
    k->modelCount = count;
}

}  // namespace

// Runs on the loader's thread: keeps a block whose every entry is a sound model.
void chrSceneKindModelsOnLoaded(const FileLoadResult* r) {
    if (!r->data) return;
    void* block = mem::ptr<void>(r->data);
    bool ok = r->size >= 8 && fileRelocateBlock(block, r->size) != 0 && word(block) >= kSceneKindModels;
    const u32 base = r->data;
    for (u32 i = 0; ok && i < kSceneKindModels; ++i) {
        const u32 e = word(mem::ptr<u8>(word(static_cast<u8*>(block) + 4)) + 4 * i);
        ok = e >= base && e - base < r->size && mdlCheckBlock(mem::ptr<void>(e), r->size - (e - base));
    }
    if (!ok) {
        logf("scene: kind model block 0x%08x is damaged; dropped", r->fileId);
        memFree(block);
        return;
    }
    M().block = r->data;
}

void chrSceneKindModelsRequest() {
    KindModels& m = M();
    // on the keep heap, beside the language's font: the current heap's room
    // is what the pause panels' texts need
    FileLoadOptions o{};
    o.readHeap = o.targetHeap = memHeapExists(kKeepHeap) ? kKeepHeap : 0;
    if (!m.block) fileLoadEx(kSceneKindModelFile, chrSceneKindModelsOnLoaded, nullptr, 0, &o);
    if (!m.textures) {
        const u32 where = mem::addrOf(&m.textures);
        fileLoadEx(kSceneKindTextureFile, fileOnTextureSet, &where, 4, &o);
    }
}

int chrSceneKindModelsInstall() {
    const KindModels& m = M();
    if (!m.block) return 0;
    const u32 table = word(mem::ptr<u8>(m.block) + 4);
    setModels(37, table, kShirtModels);
    setModels(38, table + 4 * kShirtModels, kPitchEndModels);
    return 1;
}

void chrReleaseSceneKindModels() {
    KindModels& m = M();
    // the objects go first: their instances draw the models
    stsReleaseKindObjects();
    setModels(37, 0, 0);
    setModels(38, 0, 0);
    if (m.block) memFree(mem::ptr<void>(m.block));
    if (m.textures) {
        txmUnregisterSet(mem::ptr<void>(m.textures));
        memFree(mem::ptr<void>(m.textures));
    }
    m = {};
}

u8 chrShirtModelOfTeam(u32 team) {
    if (team >= 328) return 1;
    // clubs wear models 1, 4 and 5 in turn; the national sides 280-327 model 1,
    // a few of them the collar model 19
    if (team >= 280) return team % 16 == 0 ? 19 : 1;
    static constexpr u8 kClub[3] = {5, 4, 1};
    return kClub[team % 3];
}

void chrSceneSilhouetteSetup(SceneKindObject* object, const u8* args) {
    if (!object) return;
    u32 a = args ? args[1] : 2;
    if (a == 255) a = 1;
    a %= 23;
    const CharacterRecord* c = chrByIndex(a);
    ModelInstance* in = stsCopyInstance(c ? c->instance.get() : nullptr);
    object->instance.set(in);
    object->cleared = 0;
    if (!in) return;
    mdiBuildSkeletons(in, nullptr);
    for (int p = 0; p <= 42; ++p) mdiSetPartVisibility(in, p, 0x20000000u);
    mdiSetPartVisibility(in, 0, 0x20011111u);
    mdiSetPartVisibility(in, 3, 0x20011111u);
    for (int p : {20, 32, 37}) mdiSetPartVisibility(in, p, 0x20000011u);
    mdiSetPartVisibility(in, 2, 0x20011100u);
    mdiSetPartVisibility(in, 30, 0x20000001u);
    mdiSetPartVisibility(in, 7, 0x20001111u);
    if (in->partCount > 1) in->drawnPart.set(in->parts.get() + 1);
    for (int i = 0; i < 3 && i < in->morphCount; ++i) in->morphs.get()[i].shown = 0;
    if (in->subCount > 0) {
        in->subs.get()[0].shown = 1;
        mdiSetSubPart(in, 0, 16);
        in->subs.get()[0].attach = 0;
    }
    if (in->extraCount > 1 && in->partCount > 1) {
        in->shadowSlot.set(in->extras.get() + 1);
        in->extras.get()[1].unusedWord = mem::addrOf(in->parts.get()[1].work.get());
    }
    for (u32 t : {101u, 100u, 104u, 113u, 114u, 111u, 102u, 115u, 118u, 103u, 149u}) mdiSetTextureAndPalette(in, t, 9102);
    mdiSetPreDraw(in, chrSceneSilhouettePreDraw, 0);
    in->enabled = 0;
}

void chrSceneSilhouettePreDraw(u32) { lgtAllOff(); }

void chrSceneShirtSetup(SceneKindObject* object, const u8* args) {
    ModelInstance* in = object ? object->instance.get() : nullptr;
    if (!in) return;
    const u32 side = args ? args[0] : 0;
    const CharacterRecord* two = chrByIndex(2);
    const u32 first = two && two->side == side ? 2 : 13;
    const KitCompositionEntry* e = nullptr;
    for (u32 c = first; c <= first + 10 && !e; ++c) e = chrKitTexEntryOf(chrByIndex(c));
    const u8 style = dbSideKitNumberStyle(side);
    txmClutCopyEntriesById(36060, 0, 36065 + (style & 15), 0, 8);
    txmClutCopyEntriesById(36060, 8, 36065 + (style >> 4), 0, 8);
    // without a composed kit among the eleven the shirt keeps its own texture
    if (e) {
        mdiSetTextureAndPalette(in, 104, KIT_TEX_EIGHTH_DRAW + e->slot);
        mdiSetPalette(in, 104, KIT_TEX_EIGHTH_DRAW + e->slot);
    }
    mdiSetTextureAndPalette(in, 36061, 10200);
}

u8 chrSceneShirtVariant(const u8* args) {
    const u32 side = args ? args[0] : 0;
    const u8 special = tkitSpecialKit(side);
    const int cold = cndIsCold() ? 1 : 0;
    if (special >= 1 && special <= 3) return u8(26 + 2 * special + cold);
    if (special > 3) return u8(side);
    TeamId team = mtdSideTeamId(int(side));
    if (team == 371 || team == 372) team = dbBaseTeamId(team);
    return u8(chrShirtModelOfTeam(team) + 7 * cold);
}

void chrScenePitchEndSetup(SceneKindObject* object, const u8* args) {
    ModelInstance* in = object ? object->instance.get() : nullptr;
    if (!in) return;
    const u32 side = args ? args[0] : 0;
    mdiSetPalette(in, 36033, 36041);
    mdiSetPalette(in, 36036, 36053);
    const u32 k = object->placement % 10;
    ScenePlacement p{{kPitchEnds[k][0], 0.0f, kPitchEnds[k][1], 0.0f}, {kPi, 3.0f * kPi / 4.0f, 0.0f, 0.0f}};
    if (side == 1) {
        p.position[0] = -p.position[0];
        const f32 twoPi = 2.0f * kPi;
        f32 f = (kPi + p.angles[1]) / twoPi;
        f -= std::floor(f);
        if (f > 0.5f) f -= 1.0f;
        p.angles[1] = twoPi * f;
    }
    stsPlaceObject(object, &p, 0, 0);
}

u8 chrScenePitchEndVariant(const u8*) { return stsIsRainOnPitch() ? 1 : 0; }

void chrInstallSceneKinds() {
    const u32 silhouette = codemap::resident(&chrSceneSilhouetteSetup), shirt = codemap::resident(&chrSceneShirtSetup);
    const u32 pitchEnd = codemap::resident(&chrScenePitchEndSetup);
    stsSetObjectKind(36, SceneObjectKind{0, silhouette, 0, 0, 0});
    stsSetObjectKind(37, SceneObjectKind{0, shirt, codemap::resident(&chrSceneShirtVariant), 0, 0});
    stsSetObjectKind(38, SceneObjectKind{0, pitchEnd, codemap::resident(&chrScenePitchEndVariant), 0, 0});
}
