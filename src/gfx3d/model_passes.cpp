/*
 * Keeps model instances in four linked lists, called layers, and poses and draws them through
 * tasks. mdiPoseTask has to run before the drawing tasks, because they read the world and joint
 * matrices it leaves in each instance. mdiDrawLayer walks one list, blends the lights, and hands
 * each enabled instance to drawInstance, which draws either a main part with its attachments or a
 * set of loose slots. The ground shadows are drawn after layer 0 but belong to the instances of
 * layer 1, which come later and so cover them. The lists link instances through their own next
 * field and do not own them.
 */
#include "gfx3d/model_passes.h"

#include <cmath>
#include <cstring>

#include "console/codemap.h"
#include "console/gu.h"
#include "console/memory.h"
#include "gfx3d/animation.h"
#include "gfx3d/display_core.h"
#include "gfx3d/lights.h"
#include "gfx3d/model_draw.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/render_state.h"
#include "gfx3d/view.h"
#include "gfx3d/volatile_memory.h"
#include "runtime/model_draw.h"
#include "runtime/sys_utils.h"

namespace {

// 3D is on from start-up until a mode switches it.
int g3dOn = 1;
// Gates posing, while g3dOn gates drawing, so one can be stopped without the other.
int gSwitchB = 1;
int gMatchValue = 0;
// List heads. New instances go in at the front, so a layer draws the latest addition first.
ModelInstance* gLayers[4];
u16 gShadowTex;
u32 gShadowReserve;

constexpr f32 kPi = 3.14159265f;

// The pose and drawing tasks all return at once unless this holds.
bool memoryHeld() { return gfxGetVolatileState() == 2; }

void applyLights(const ModelInstance* inst) {
    LightPresetSet* set = lgtPresetSet(inst->lightPresetSet);
    if (!set) return;
    // Weight of definition 0 against definition 1: at 1 the first counts alone, at 0 the second,
    // and at 0.25 the result is a quarter of the first plus three quarters of the second.
    const f32 b = inst->lightBlend;
    const u32 n = set->count < 3 ? set->count : 3;
    for (u32 i = 0; i < n; ++i) {
        const LightPresetDef& s0 = set->defs[i][0];
        const LightPresetDef& s1 = set->defs[i][1];
        f32 v[4], c[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = b * s0.vector[k] + (1 - b) * s1.vector[k];
            c[k] = b * s0.colour[k] + (1 - b) * s1.colour[k];
        }
        // Kinds 4 and 5 are placed relative to the instance, so its position is added. The fourth
        // component is carried over unshifted.
        const f32 p[4] = {v[0] + inst->position.x, v[1] + inst->position.y, v[2] + inst->position.z, v[3]};
        // The kind is not blended. Definition 0 decides it for both.
        switch (s0.kind) {
        case 1: lgtSetKind1(int(i), v, c); break;
        case 2: {
            const f32 up[4] = {0, 1, 0, 0};
            lgtSetKind1Half(int(i), up, c);
            break;
        }
        case 3: {
            // Here the vector comes from definition 0 unblended, and just the colour is blended.
            // The stored direction is stretched by 1000 afterwards, so the record has to be set
            // first.
            lgtSetKind4(int(i), s0.vector, c);
            if (LightRecord* r = lgtRecord(int(i)))
                for (int k = 0; k < 3; ++k) r->direction[k] *= 1000;
            break;
        }
        case 4: lgtSetKind1(int(i), p, c); break;
        case 5: {
            // The colour fades with the light's distance from the world origin. The 1 under the
            // root keeps d at 1 or more, so there is no division by zero: p = (2, 2, 0) gives d =
            // 3 and a third of the colour.
            const f32 d = std::sqrt(1 + p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            const f32 cc[4] = {c[0] / d, c[1] / d, c[2] / d, c[3] / d};
            lgtSetKind1(int(i), p, cc);
            break;
        }
        default: break;
        }
    }
    f32 a[3];
    for (int k = 0; k < 3; ++k) a[k] = b * set->ambient[0][k] + (1 - b) * set->ambient[1][k];
    vwSetAmbientColor(a[0], a[1], a[2]);
}

// Joint i+1 (mode 1) or i+4 (mode 2) built on joint i of the main part.
void attachJoint(ModelInstance* inst, const MdiSubSlot& s) {
    const MdiPartSlot* main = inst->mainPart.get();
    ScePspFMatrix4* m = main->work ? mdlWorkMatrices(main->work.get()) : nullptr;
    if (!m) return;
    const int i = s.part, to = s.attach == 1 ? i + 1 : i + 4;
    // The target joint must exist in the model, or the write below would land past the matrices.
    if (to >= mdlJointCount(main->model.get())) return;
    const f32 a = s.attach == 1 ? 1.22173f : kPi / 2, tx = s.attach == 1 ? 30.0f : 207.0f;
    const f32 c = std::cos(a), sn = std::sin(a);
    // A turn about z and a shift along x, both in the space of joint i: 70 degrees and 30 units
    // for mode 1, 90 degrees and 207 units otherwise.
    ScePspFMatrix4 l{{c, sn, 0, 0, -sn, c, 0, 0, 0, 0, 1, 0, tx, 0, 0, 1}};
    mdlMatMul(&m[to], &l, &m[i]);
}

void drawSub(const MdiSubSlot& s) {
    if (s.cull) rstSetCulling(1, 1);   // every mesh of the sub-model culls its back faces
    int part = s.part;
    // The same shift as in attachJoint, so that the sub-model is drawn on the joint built there.
    // Part 3 with mode 2 uses 7 in both places.
    if (s.attach == 1) part += 1;
    else if (s.attach == 2) part += 4;
    const ModelData* model = s.model.get();
    ModelWork* w = s.work.get();
    if (s.pass == 1) {
        rstSetDepthOffset(2);
        mdlDrawPart(model, w, part);
    } else if (s.pass == 2) {
        // Two passes over the same part: meshes with texture 101 go first without a depth offset,
        // then all the others with one.
        mdlDrawOnlyTex(101);
        mdlDrawPart(model, w, part);
        mdlDrawAllExceptTex(101);
        rstSetDepthOffset(2);
        mdlDrawPart(model, w, part);
    } else {
        mdlDrawPart(model, w, part);
    }
    // These resets run whichever pass was taken, so the next sub-model starts from neutral state.
    mdlTexFilterOff();
    rstSetDepthOffset(0);
    rstSetCulling(0, 0);
}

void drawInstance(ModelInstance* inst) {
    const ScePspFMatrix4* world = reinterpret_cast<const ScePspFMatrix4*>(&inst->world);
    if (inst->preDraw) codemap::call<void, u32>(inst->preDraw, inst->preArg);
    MdiPartSlot* main = inst->mainPart.get();
    if (main && main->model && main->work) {
        inst->drawnPart = inst->mainPart;
        // Only the first shown sub-model with an attachment gets its joint built. This has to
        // precede mdlDrawInList, since it changes the main part's matrices in place.
        for (int i = 0; i < inst->subCount; ++i) {
            const MdiSubSlot& s = inst->subs.get()[i];
            if (s.shown && s.attach) {
                attachJoint(inst, s);
                break;
            }
        }
        // The main part is drawn first with the world matrix. The morph and sub parts go into the
        // same list until mdlListClose.
        mdlDrawInList(main->model.get(), main->work.get(), world);
        for (int i = 0; i < inst->morphCount; ++i) {
            const MdiMorphSlot& m = inst->morphs.get()[i];
            if (m.shown && m.model && m.work) mdlDrawPart(m.model.get(), m.work.get(), m.part);
        }
        for (int i = 0; i < inst->subCount; ++i) {
            const MdiSubSlot& s = inst->subs.get()[i];
            if (s.shown && s.model && s.work) drawSub(s);
        }
        mdlListClose();
    } else {
        // A slot without a matrix of its own stands at the instance's local matrix.
        const ScePspFMatrix4* local = reinterpret_cast<const ScePspFMatrix4*>(&inst->local);
        ScePspFMatrix4 m;
        for (int i = 0; i < inst->morphCount; ++i) {
            const MdiMorphSlot& s = inst->morphs.get()[i];
            if (!s.shown || !s.model || !s.work) continue;
            // The slot's matrix applies first and the world matrix second, since vectors are rows
            // here. m is reused from slot to slot.
            mdlMatMul(&m, s.matrix ? s.matrix.get() : local, world);
            mdlDrawNow(s.model.get(), s.work.get(), &m);
        }
        for (int i = 0; i < inst->subCount; ++i) {
            const MdiSubSlot& s = inst->subs.get()[i];
            if (!s.shown || !s.model || !s.work) continue;
            mdlMatMul(&m, s.matrix ? s.matrix.get() : local, world);
            mdlDrawNow(s.model.get(), s.work.get(), &m);
        }
    }
    // Runs in both branches, so a preDraw hook can count on its counterpart even when nothing was
    // drawn.
    if (inst->postDraw) codemap::call<void, u32>(inst->postDraw, inst->postArg);
}

void drawShadows() {
    const f32 base = lgtShadowStrength();
    for (ModelInstance* inst = gLayers[1]; inst; inst = inst->next.get()) {
        if (!inst->enabled || !inst->shadowSlot) continue;
        const MdiExtraSlot& slot = *inst->shadowSlot.get();
        if (!slot.param) continue;
        auto* block = reinterpret_cast<MeshBlock*>(static_cast<std::uintptr_t>(slot.param));
        // The block's own address is checked first, because the second test already reads a field
        // from it. The four vertices are checked as they are written below.
        if (!mem::contains(slot.param, sizeof(MeshBlock)) || !mem::contains(block->vertices, 4 * sizeof(MeshVertex)))
            continue;
        f32 strength = base * inst->shadowFactor1 * inst->shadowFactor2;
        // Written as a negation so that a NaN strength is skipped as well as zero and negative
        // ones.
        if (!(strength > 0)) continue;
        const Mat4& w = inst->world;
        f32 x, z;
        const MdiPartSlot* main = inst->mainPart.get();
        const ScePspFMatrix4* joints = (main && main->work) ? mdlWorkMatrices(main->work.get()) : nullptr;
        if (joints) {
            // The shadow follows joint 0: its translation is taken through the world matrix, so an
            // animation that moves the body takes the shadow along.
            const f32* t = &joints[0].m[12];
            x = t[0] * w.m[0][0] + t[1] * w.m[1][0] + t[2] * w.m[2][0] + w.m[3][0];
            z = t[0] * w.m[0][2] + t[1] * w.m[1][2] + t[2] * w.m[2][2] + w.m[3][2];
        } else {
            x = w.m[3][0];
            z = w.m[3][2];
            // Without joints the instance's height scales the strength: y = -100 halves it, and
            // from y = -160 downward it stays at a fifth.
            f32 k = 1 + w.m[3][1] / 200;
            strength *= k > 0.2f ? k : 0.2f;
        }
        const f32 h = slot.paramF;
        auto* v = reinterpret_cast<MeshVertex*>(static_cast<std::uintptr_t>(block->vertices));
        // h is half the side of a square around (x, z). Corners go row by row, as a strip needs
        // them. y is not written, so the block's own height remains.
        const f32 xs[4] = {x - h, x + h, x - h, x + h}, zs[4] = {z - h, z - h, z + h, z + h};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i];
            v[i].z = zs[i];
        }
        block->colour[3] = strength < 1 ? u8(255 * strength) : 255;
        mdrDrawMesh(block);
    }
}

MeshBlock quadBlock() {
    MeshBlock b{};
    b.flags = 4 | MESH_UV;
    b.count = 1;
    return b;
}

}  // namespace

int mdiIs3dOn() { return g3dOn; }
// Sets both switches. To stop or start posing alone, call mdiSet3dSwitchB afterwards.
void mdiSet3dOn(int v) {
    g3dOn = v;
    gSwitchB = v;
}
void mdiSet3dSwitchB(int v) { gSwitchB = v; }
int mdiGet3dSwitchB() { return gSwitchB; }
void mdiClear3dSwitches() { g3dOn = gSwitchB = gMatchValue = 0; }
void mdiSetMatchValue(int v) { gMatchValue = v; }
// Outside a net session this is 1, so gMatchValue can hold back posing only within one.
int mdiGetMatchValue() { return sysIsNetSession() ? gMatchValue : 1; }

void mdiInit() {
    mdiClear3dSwitches();
    // start-up: no instance is in a layer yet
    for (ModelInstance*& head : gLayers) head = nullptr;
    anmSetTimeBase(60);
    const MeshBlock q = quadBlock();
    // Room for 30 quads like this one plus 320 bytes. mdiLayer0Task passes the sum to
    // mdrBeginList.
    gShadowReserve = 320 + 30 * mdrMeshSize(&q);
}

u32 mdiShadowReserve() { return gShadowReserve; }
void mdiSetShadowTexture(u16 id) { gShadowTex = id; }

void mdiAddToLayer(ModelInstance* inst, int layer) {
    // A bad layer number changes nothing: an instance already in a list stays there.
    if (!inst || layer < 0 || layer > 3) return;
    if (inst->inList) mdiRemoveFromLayer(inst);  // one list at a time
    inst->inList = 1;
    inst->layer = u8(layer);
    inst->next.set(gLayers[layer]);
    gLayers[layer] = inst;
}

void mdiRemoveFromLayer(ModelInstance* inst) {
    if (!inst || !inst->inList || inst->layer > 3) return;
    ModelInstance* prev = nullptr;
    for (ModelInstance* p = gLayers[inst->layer]; p; prev = p, p = p->next.get()) {
        if (p != inst) continue;
        if (prev) prev->next = inst->next;
        else gLayers[inst->layer] = inst->next.get();
        break;
    }
    inst->inList = 0;
    // Must follow the unlinking above, which still reads next. A walk standing on this instance
    // ends there, which matters to hooks called from drawInstance.
    inst->next.set(nullptr);
}

ModelInstance* mdiLayerHead(int layer) { return (layer >= 0 && layer < 4) ? gLayers[layer] : nullptr; }

void mdiBuildWorldMatrix(ModelInstance* inst) {
    Mat4& w = inst->world;
    if (inst->rotByQuat) {
        geoQuatToMatrix(&w, &inst->rotation);
    } else {
        const f32 ax = inst->euler.x, ay = inst->euler.y, az = inst->euler.z;
        const f32 cy = std::cos(ay), sy = std::sin(ay);
        Mat4 ry{{{cy, 0, -sy, 0}, {0, 1, 0, 0}, {sy, 0, cy, 0}, {0, 0, 0, 1}}};
        // With x and z at 0 their matrices are identity and the product is just ry, so the other
        // sines and multiplications are saved.
        if (ax == 0 && az == 0) {
            w = ry;
        } else {
            const f32 cx = std::cos(ax), sx = std::sin(ax), cz = std::cos(az), sz = std::sin(az);
            Mat4 rx{{{1, 0, 0, 0}, {0, cx, sx, 0}, {0, -sx, cx, 0}, {0, 0, 0, 1}}};
            Mat4 rz{{{cz, sz, 0, 0}, {-sz, cz, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
            ScePspFMatrix4 a, b, c, r;
            std::memcpy(&a, &rz, 64);
            std::memcpy(&b, &rx, 64);
            std::memcpy(&c, &ry, 64);
            ScePspFMatrix4 t;
            // Rows are axes and vectors multiply from the left, so the turn about z applies first,
            // then x, then y. Changing the order changes the pose whenever two angles are set.
            mdlMatMul(&t, &a, &b);
            mdlMatMul(&r, &t, &c);
            std::memcpy(&w, &r, 64);
        }
    }
    // Written last, because either way of making the rotation fills the whole matrix, including
    // this row.
    w.m[3][0] = inst->position.x;
    w.m[3][1] = inst->position.y;
    w.m[3][2] = inst->position.z;
    w.m[3][3] = 1.0f;
}

void mdiPoseTask() {
    if (!memoryHeld() || !gSwitchB || !mdiGetMatchValue()) return;
    for (ModelInstance* layer : gLayers) {
        for (ModelInstance* inst = layer; inst; inst = inst->next.get()) {
            const bool posable = inst->mainPart && inst->skelCount && inst->curSkel && inst->curSkel->skeleton;
            // A disabled instance still has its skeleton posed, but its world matrix and joint
            // matrices are left as they were.
            if (!inst->enabled) {
                if (posable) {
                    inst->posedSkel = inst->curSkel;
                    sklApplyPose(inst->curSkel->skeleton.get());
                }
                continue;
            }
            mdiBuildWorldMatrix(inst);
            if (!posable) continue;
            inst->posedSkel = inst->curSkel;
            Skeleton* s = inst->curSkel->skeleton.get();
            sklApplyPose(s);
            const MdiPartSlot& main = *inst->mainPart.get();
            // Needs the pose just applied, and puts the joints into the work that drawInstance
            // draws from.
            mdiCopyJointMatrices(s, main.work.get(), main.model.get(), inst->jointScales.get());
        }
    }
}

void mdiDrawLayer(int layer) {
    if (layer < 0 || layer > 3) return;
    vwGetScreenViewMatrix();
    f32 lastBlend = -10;
    bool open = false;
    for (ModelInstance* inst = gLayers[layer]; inst; inst = inst->next.get()) {
        if (!inst->enabled) continue;
        // The list is opened at the first enabled instance, so a layer with none opens nothing,
        // and the closing calls below stay paired.
        if (!open) {
            gfxListBeginLayer();
            mdlBatchBegin();
            open = true;
        }
        if (inst->lightBlend != lastBlend) {
            applyLights(inst);
            lastBlend = inst->lightBlend;
        }
        drawInstance(inst);
    }
    if (open) {
        mdlBatchEnd();
        gfxListEndLayer();
    }
}

void mdiLayer0Task() {
    if (!memoryHeld() || !g3dOn) return;
    const bool net = sysIsNetSession();
    rstSetCulling(0, 0);
    rstSetAlphaTestPs2(0x1001);
    rstSetDepthTestPs2(0x30000);
    if (net) rstSetNearestFilter(1);
    mdiDrawLayer(0);
    // mdiDrawLayer has closed its list, or never opened one, so the shadows need a layer of their
    // own.
    gfxListBeginLayer();
    mdrBeginList(int(gShadowReserve));
    mdrResetState();
    mdrSetDepthTest(0x30000);
    mdrSetAlphaTest(13);
    mdrApplyState();
    mdrBindTex(gShadowTex);
    rstSetAlphaTestPs2(0x1000);
    rstSetDepthTestPs2(0x30000);
    drawShadows();
    mdrEndList();
    // The shadow state would otherwise carry over into the tasks that draw later.
    rstStencilModeOff();
    rstBlendDefaults();
    rstDepthDefaults();
    if (net) rstSetNearestFilter(0);
    gfxListEndLayer();
}

void mdiDrawTask() {
    if (!memoryHeld() || !g3dOn) return;
    const bool net = sysIsNetSession();
    rstSetCulling(0, 0);
    rstDepthDefaults();
    if (net) rstSetNearestFilter(1);
    rstSetAlphaTestPs2(13);
    // Layer 2 goes after layer 1 under the same state, with the alpha and depth settings made once
    // for both.
    mdiDrawLayer(1);
    mdiDrawLayer(2);
    if (net) rstSetNearestFilter(0);
}
