/*
 * Takes the match ball from a chosen variant to a drawn model. pmdBallSetVariant and
 * pmdBallSetFiles record the choice, pmdBallLoad queues the two files, pmdBallOnLoaded checks the
 * model block and stores its address, and pmdBallBuild makes the ball and marker instances. After
 * that pmdBallFrameTask places them, projects the ball and picks its detail and size from the
 * resulting depth. The shared state is one BallWork record, made on first use, plus the ball
 * instance's address in the match's BallState. pmdBallRelease undoes load and build but keeps the
 * choice.
 */
#include "players/ball_model.h"

#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/camera.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "match/match_actors.h"
#include "players/character_light.h"
#include "players/shared_data.h"
#include "players/texture_binding.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/reloc_block.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

constexpr u32 kBallTexture = 140;

struct BallWork {
    BallModelData data;
    u32 marker;             // the landing marker instance
    u32 fileIds[2];         // what files points at
    u32 blockSize;
    f32 screenX, screenY, depth;
};
BallWork* gWork = nullptr;

BallWork& W() {
    if (!gWork) {
        gWork = mem::staticRecord<BallWork>();
        pmdBallResetState();
    }
    return *gWork;
}

void freeTexture() {
    if (TexImage* t = txmFind(kBallTexture)) {
        txmUnregister(t);
        memFree(t);
    }
}

u32 ballWord(const void* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Runs on the loader's thread: relocates a two-entry block and keeps it only
// when its models pass the model check.
void pmdBallOnLoaded(const FileLoadResult* r) {
    // The caller data is the address of BallModelData::model, put there by pmdBallLoad; the result
    // is written through it, 0 when nothing arrived or the block was dropped.
    u32 where = ballWord(r->callerData);
    if (!where || !mem::contains(where, 4)) return;
    u32 keep = 0;
    if (r->data) {
        void* block = mem::ptr<void>(r->data);
        bool ok = r->size >= 8;
        // A first word below 3 is an entry count, so the table and its entries must be turned into
        // addresses; anything larger is taken as a bare model.
        if (ok && ballWord(block) < 3) ok = fileRelocateBlock(block, r->size) != 0;
        const void *m0, *m1;
        if (ok && pmdBallModels(block, r->size, &m0, &m1)) {
            keep = r->data;
            W().blockSize = r->size;
        } else {
            logf("ball: model block 0x%08x is damaged; dropped", r->fileId);
            memFree(block);
        }
    }
    std::memcpy(mem::ptr<void>(where), &keep, 4);
}

namespace {

ModelInstance* inst(u32 a) { return a ? mem::ptr<ModelInstance>(a) : nullptr; }


}  // namespace

// A relocated block's entries are absolute addresses; each model must lie in
// the block and pass the model check on what is left of it.
int pmdBallModels(const void* block, u32 size, const void** m0, const void** m1) {
    if (!block || size < 8) return 0;
    const u32 base = mem::addrOf(block);
    const u32 first = ballWord(block);
    if (first >= 3) {
        if (!mdlCheckBlock(block, size)) return 0;
        *m0 = *m1 = block;
        return 1;
    }
    const s32 count = s32(first);
    const u32 table = ballWord(static_cast<const u8*>(block) + 4);
    // first is below 3 here, so only a count of 2 gets through. size is at least 8, so size - 8
    // cannot wrap, and the test leaves room for the two 4-byte entries.
    if (count < 2 || table < base || table - base > size - 8) return 0;
    u32 e[2];
    std::memcpy(e, mem::ptr<void>(table), 8);
    // Each model is checked against what follows it: in a 1000-byte block a model at offset 400
    // may use 600 bytes. An empty first entry borrows the second, which must exist.
    for (u32 v : e)
        if (v && (v < base || v - base >= size || !mdlCheckBlock(mem::ptr<void>(v), size - (v - base)))) return 0;
    if (!e[1]) return 0;
    *m0 = mem::ptr<void>(e[0] ? e[0] : e[1]);
    *m1 = mem::ptr<void>(e[1]);
    return 1;
}

// Clears addresses without freeing what they point to, so a loaded or built ball needs
// pmdBallRelease first.
void pmdBallResetState() {
    if (!gWork) gWork = mem::staticRecord<BallWork>();
    std::memset(gWork, 0, sizeof *gWork);
    gWork->data.loadedVariant = -1;
    gWork->data.variant = 9;
}

BallModelData* pmdBallData() { return &W().data; }
void pmdBallSetVariant(u8 v) { W().data.variant = v; }
void pmdBallSetFiles(u32 modelFile, u32 textureFile) {
    BallWork& w = W();
    w.fileIds[0] = modelFile;
    w.fileIds[1] = textureFile;
    w.data.files = mem::addrOf(w.fileIds);
}
u8 pmdBallVariant() { return W().data.variant; }
void pmdBallFiles(u32* modelFile, u32* textureFile) {
    const BallWork& w = W();
    const bool set = w.data.files != 0;
    if (modelFile) *modelFile = set ? w.fileIds[0] : 0;
    if (textureFile) *textureFile = set ? w.fileIds[1] : 0;
}

void pmdBallLoad() {
    BallModelData& d = W().data;
    if (d.model && d.loadedVariant == s32(d.variant)) return;
    if (d.model) {
        memFree(mem::ptr<void>(d.model));
        d.model = 0;
        freeTexture();
    }
    d.loadedVariant = d.variant;
    if (!d.files || !mem::contains(d.files, 8)) return;
    const u32* f = mem::ptr<u32>(d.files);
    const u32 where = mem::addrOf(&d.model);
    fileLoad(f[0], pmdBallOnLoaded, &where, 4);
    fileLoad(f[1], fileOnTexture, nullptr, 0);
}

void pmdBallBuild() {
    BallState* b = balGet();
    BallModelData& d = W().data;
    // Does nothing when a ball is already built or the block has not arrived, so it can be called
    // again until it takes.
    if (b->drawable || !d.model) return;
    const void *p0 = nullptr, *p1 = nullptr;
    if (!pmdBallModels(mem::ptr<void>(d.model), W().blockSize, &p0, &p1)) return;
    ModelInstance* in = mdiCreate(0, 0, 0, 2, 2);
    if (!in) return;
    in->rotByQuat = 1;
    const LightSet* set = chrCurrentLightSet();
    in->curSkelIndex = set && set->mode == 0 ? 1 : 0;
    mdiSetPreDraw(in, pmdBallPreDraw, 0);
    const auto* m0 = static_cast<const ModelData*>(p0);
    const auto* m1 = static_cast<const ModelData*>(p1);
    mdiSetSub(in, 0, m0);
    mdiSetSub(in, 1, m1);
    mdiSetExtra(in, 0, m1);
    in->subs.get()[0].shown = 1;
    in->subs.get()[1].shown = 0;
    mdiSetPreDraw(in, pmdBallPreDraw, 0);
    mdiSetExtra(in, 1, mem::ptr<ModelData>(chrSharedModel(0)));
    in->shadowSlot = in->extras;
    in->extras.get()[0].unusedWord = in->subs.get()[0].work.addr;
    in->extras.get()[1].unusedWord = in->subs.get()[0].work.addr;
    mdiSetExtraParams(in, 0, chrGroundShadowMesh(nullptr), 15.0f);
    mdiAddToLayer(in, 1);
    in->enabled = 1;
    b->drawable = mem::addrOf(in);
    if (ModelInstance* old = inst(W().marker)) {
        mdiRemoveFromLayer(old);
        mdiDestroy(old);
    }
    ModelInstance* mk = mdiCreate(0, 0, 0, 1, 0);
    W().marker = mk ? mem::addrOf(mk) : 0;
    if (mk) {
        mdiSetSub(mk, 0, mem::ptr<ModelData>(chrSharedModel(1)));
        mk->subs.get()[0].shown = 1;
        mdiAddToLayer(mk, 0);
        mk->enabled = 1;
    }
    logf("ball: variant %u built", unsigned(d.variant));
}

void pmdBallRelease() {
    BallState* b = balGet();
    for (u32* a : {&b->drawable, &W().marker}) {
        if (ModelInstance* in = inst(*a)) {
            mdiRemoveFromLayer(in);
            mdiDestroy(in);
        }
        *a = 0;
    }
    BallModelData& d = W().data;
    if (d.model) memFree(mem::ptr<void>(d.model));
    d.model = 0;
    // With no model and -1 here, the next pmdBallLoad asks for the files again, even for the same
    // variant.
    d.loadedVariant = -1;
    freeTexture();
}

ModelInstance* pmdBallInstance() { return inst(balGet()->drawable); }
ModelInstance* pmdBallMarker() { return inst(W().marker); }

void pmdBallFrameTask() {
    ModelInstance* in = pmdBallInstance();
    if (!mdiGet3dSwitchB() || !in) return;
    f32 p[3];
    mchGetBallPos(p);
    const f32 l = chrGetShadeFlag() ? 0.5f : 0.0f;
    in->lightBlend = l;
    const f32 floor = chrGetShadeFloor();
    // l is 0 or 0.5, so a floor of 0.3 gives 0.3 with the shade flag clear and 0.5 with it set.
    in->shadowFactor1 = l < floor ? floor : l > 1.0f ? 1.0f : l;
    const LightSet* set = chrCurrentLightSet();
    in->shadowFactor2 = set ? set->rampNearValue : 0.0f;
    in->lightPresetSet = 0;
    // Match coordinates are scaled by 0.2 with x mirrored: (10, 5, 20) becomes (-2, 1, 4).
    in->position = Vec4{-0.2f * p[0], 0.2f * p[1], 0.2f * p[2], 1.0f};
    if (ModelInstance* mk = pmdBallMarker()) {
        const MatchRunState* r = mchRun();
        if (r->landingX == 32767) {
            mk->enabled = 0;
        } else {
            mk->enabled = 1;
            mk->position = Vec4{-0.2f * f32(r->landingX), 0.0f, 0.2f * f32(r->landingZ), 1.0f};
        }
    }
    // Runs after the position is set, which it projects, and before the enlargement, which needs
    // its depth.
    pmdBallProject();
    pmdBallEnlarge(in, W().depth);
}

void pmdBallEnlarge(ModelInstance* in, f32 d) {
    const f32 t = d < 2.0f ? 1.0f : 1.0f + 0.5f * std::fmin((d - 2.0f) / 2.5f, 1.0f);
    Mat4 m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    if (t != 1.0f)
        for (int i = 0; i < 3; ++i) m.m[i][i] = 1.6f * t;
    in->local = m;
}

void pmdBallSetDetail(ModelInstance* in, f32 d) {
    const bool nearBall = d < 0.55f;
    in->subs.get()[0].shown = nearBall ? 1 : 0;
    in->subs.get()[1].shown = nearBall ? 0 : 1;
}

static f32 floor16(f32 v) { return std::floor(v * 16.0f) / 16.0f; }

void pmdBallProject() {
    ModelInstance* in = pmdBallInstance();
    if (!in) return;
    const f32 focal = camGetFocal();
    const f32 r = focal != 0.0f ? 1.0f / focal : 0.0f;
    const ScePspFMatrix4* sv = vwGetScreenViewMatrix();
    Mat4 S;
    std::memcpy(&S, sv, sizeof S);
    const f32 v[4] = {in->position.x, in->position.y, in->position.z, 1.0f};
    f32 q[4];
    for (int c = 0; c < 4; ++c) q[c] = v[0] * S.m[0][c] + v[1] * S.m[1][c] + v[2] * S.m[2][c] + v[3] * S.m[3][c];
    if (q[3] != 0.0f)
        for (int c = 0; c < 3; ++c) q[c] /= q[3];
    for (f32& c : q) c = floor16(c);
    // The depth measure is w over the focal length, so w = 10 with focal length 2 gives 5, and a
    // longer focal length counts as nearer. All four values, w included, were rounded down to
    // sixteenths above; a zero focal length gives depth 0.
    const f32 d = q[3] * r;
    pmdBallSetDetail(in, d);
    W().screenX = q[0];
    W().screenY = q[1];
    W().depth = d;
}

// A far ball was enlarged by 1.6 x t; it is drawn at 0.63 of that.
void pmdBallPreDraw(u32) {
    ModelInstance* in = pmdBallInstance();
    // A 1 in the corner marks a ball that was not enlarged. With the switch at 0 the frame task
    // does not rebuild the matrix, so scaling here would shrink it further at each draw.
    if (!in || in->local.m[0][0] == 1.0f || mdiGet3dSwitchB() != 1) return;
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c) in->local.m[i][c] *= 0.63f;
}

void pmdBallSetShown(int on) {
    if (ModelInstance* in = pmdBallInstance()) in->enabled = u8(on);
}

f32 pmdBallScreenX() { return W().screenX; }
f32 pmdBallScreenY() { return W().screenY; }
f32 pmdBallDepth() { return W().depth; }
