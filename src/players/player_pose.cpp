/*
 * Poses the actors' skeletons from their motion controllers and answers joint queries from the
 * result. The pose task, or the after-frame call when drawing follows the update, runs one pass
 * over the actors. That pass steps the face, poses the body and then saves the controller's state
 * for the next frame's comparison. Posing picks a joint count, relinks the bone lists to that
 * length and plays or blends motions into the current skeleton. Position queries pass their result
 * through the match's shared joint position, so each one overwrites the last. pmdInit must come
 * first, as it ties each controller to its character record.
 */
#include "players/player_pose.h"
#include "players/expressions.h"
#include "players/motion.h"

#include "console/memory.h"
#include "gfx3d/animation.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/volatile_memory.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "matchview/match_camera.h"
#include "overlays/game/game_models.h"
#include "players/ball_model.h"
#include "players/character_levels.h"
#include "players/character_record.h"
#include "players/extra_pose.h"
#include "players/model_hooks.h"
#include "runtime/sys_utils.h"

#include <cmath>
#include <cstring>

namespace {

constexpr s8 kJointsByLevel[8] = {19, 19, 17, 17, 11, 7, 1, 0};
constexpr u16 kKeepSeven[18] = {782, 766, 79, 90, 89, 392, 99, 92, 727, 726, 552, 28, 710, 910, 693, 36, 73, 188};
constexpr u16 kNeverReduced[3] = {710, 590, 291};

u32 gMenuModels = 0;
u8 gKeeperFlag = 0;

template <std::size_t N>
bool listed(const u16 (&list)[N], u16 m) {
    for (u16 v : list)
        if (v == m) return true;
    return false;
}

CharacterRecord* characterOf(const MotionController* m) {
    return m && m->character ? mem::ptr<CharacterRecord>(m->character) : nullptr;
}

const void* skeletalBlock(const MotionHeader* m) {
    if (!m) return nullptr;
    // The 16-bit value at byte 24 is an offset from the header's own start, and 0 means there is
    // no skeletal block. It is copied out bytewise, so the header needs no particular alignment.
    u16 off = 0;
    std::memcpy(&off, reinterpret_cast<const u8*>(m) + 24, 2);
    return off ? reinterpret_cast<const u8*>(m) + off : nullptr;
}

// The low bit is not part of the class: bytes 46 and 47 both give 23.
u8 motionClass(const MotionHeader* h) { return h ? u8(h->classByte >> 1) : 0; }

bool poseSwitchOn() { return mdiGet3dSwitchB() && mdiGetMatchValue(); }

// The bones a skeleton of the instance has: its main model's joints.
int boneLimit(const ModelInstance* in) {
    const MdiPartSlot* main = in ? in->mainPart.get() : nullptr;
    const ModelData* m = main ? main->model.get() : nullptr;
    return m ? mdlJointCount(m) : 0;
}

// Links n bones, never more than the skeleton has.
void linkWithin(const ModelInstance* in, Skeleton* s, int n) {
    // Without a model the limit is 0 and the list is left as it is, since linking could run past
    // the bones.
    const int limit = boneLimit(in);
    if (limit > 0) pmdLinkBones(s, n < limit ? n : limit);
}

Skeleton* slotSkeleton(ModelInstance* in, int i) {
    if (!in || i < 0 || i >= in->skelCount) return nullptr;
    return in->skelSlots.get()[i].skeleton.get();
}

// The joint's posed matrix, each row scaled by the joint's scale row.
bool scaledJoint(const CharacterRecord* c, u32 joint, Mat4* J) {
    const ModelInstance* in = c->instance.get();
    const MdiSkelSlot* slot = in ? in->posedSkel.get() : nullptr;
    const Skeleton* s = slot ? slot->skeleton.get() : nullptr;
    // The joint number is checked against the model as well as the fixed maximum, because a model
    // may have fewer joints.
    if (!s || !s->bones || joint >= u32(kPoseJoints) || s32(joint) >= boneLimit(in)) return false;
    *J = s->bones[joint].matrix;
    if (const Vec4* rows = in->jointScales.get()) {
        const f32 k[4] = {rows[joint].x, rows[joint].y, rows[joint].z, rows[joint].w};
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) J->m[r][col] *= k[r];
    }
    // Row 3 was scaled too, so the corner is set back to 1 to keep the matrix usable for
    // positions.
    J->m[3][3] = 1.0f;
    return true;
}

// Undoes the one-fifth scale and mirrored x of model space: an actor x of 100 is -20 there and
// comes back as 100.
void storeJoint(f32 x, f32 y, f32 z) {
    mchSetJointPosX(-5.0f * x);
    mchSetJointPosY(5.0f * y);
    mchSetJointPosZ(5.0f * z);
}

}  // namespace

void pmdInit() {
    mdiInit();
    pmdBallResetState();
    chrResetList();
    MatchActor* all = mchActors();
    for (int i = 0; i < kActorCount; ++i) {
        MatchActor& a = all[i];
        a.id = u8(i);
        MotionController* m = a.controller.get();
        CharacterRecord* c = chrCreate(u32(i));
        if (c) c->kept = 1;
        if (m) {
            m->character = mem::addrOf(c);
            m->header.set(nullptr);
        }
        a.engineWord = 0;
    }
}

void pmdPoseTask() {
    if (!mdiGet3dSwitchB() || gfxGetVolatileState() != 2 || !mdiGetMatchValue()) return;
    // When drawing follows the update, pmdPoseAfterFrame does the posing instead; the thresholds
    // below are still refreshed here.
    if (!mchIsDrawAfterUpdate()) {
        pmdBeforePose();
        pmdPoseAll();
    }
    f32* t = mem::ptr<f32>(chrDetailThresholds());
    const bool wide = mchIsPoseOverride() != 0;
    t[2] = wide ? 2.0f : 1.6f;
    t[3] = wide ? 3.0f : 2.4f;
    t[4] = wide ? 10.0f : 4.0f;
    chrSetFarReference(pmdBallInstance());
}

void pmdPoseAfterFrame() {
    if (mchIsDrawAfterUpdate() != 1) return;
    pmdBeforePose();
    pmdPoseAll();
}

void pmdBeforePose() {}

void pmdPoseAll() {
    const u8 type = mcmSettings()->cameraType;
    const bool w = type == 3 || type == 11;
    const bool drawAfter = mchIsDrawAfterUpdate() != 0;
    for (u32 A = 0; A < u32(kActorCount); ++A) {
        MatchActor* a = mchActor(A);
        MotionController* M = a->controller.get();
        if (!M) continue;
        CharacterRecord* C = characterOf(M);
        ModelInstance* I = C ? C->instance.get() : nullptr;
        // In this mode far is cleared before posing, so pmdPoseActor works with the full joint
        // count. The lists are relinked in full because an earlier reduced pose may have cut them
        // short.
        if (!drawAfter && C) {
            C->far = 0;
            C->options[41] = u8(kJointsByLevel[0]);
            if (I)
                for (int i = 0; i < I->skelCount; ++i) linkWithin(I, slotSkeleton(I, i), kJointsByLevel[0]);
        }
        if (C) mchGetActorPos(a, C->position);
        if (M->active && I) {
            const MotionHeader* h = M->header.get();
            if (mchIsPoseOverride()) {
                // the face follows the motion without the states' random idle choices
                chrApplyExpression(C, h, s32(M->frame), M->variant);
                // The override pose carries no facing of its own here, and pmdGetJointPos likewise
                // takes 0 as the facing in this mode.
                C->facing = 0;
                M->poseFlipped = 0;
                if (I->skelCount) I->curSkel.set(&I->skelSlots.get()[I->curSkelIndex % I->skelCount]);
                gmoPoseOverrideActor(A, I);
            } else {
                // Net frame mode skips the face step, but the body is still posed.
                if (!sysGetNetFrameMode()) chrCounterStateStep(C, h, s32(M->frame), M->variant);
                if (I->skelCount >= 1) pmdPoseActor(A);
                else C->facing = s16(a->facing);
            }
            u8 special = 0;
            if (h) {
                const u8 k = motionClass(h);
                // Set for motion class 23 or the top bit of byte12. Camera types 3 and 11 add
                // class 21, and kind 0 characters while the keeper flag is up. Without a header it
                // stays 0.
                special = (k == 23 || (h->byte12 & 0x80) || (w && (k == 21 || (C->kind == 0 && gKeeperFlag)))) ? 1 : 0;
            }
            C->options[2] = special;
        }
        // Saved only after posing, because pmdPoseActor compares savedMotion with the current
        // motion to notice a change. Saving earlier would hide each change from it.
        M->savedFrame = M->frame;
        M->savedVariant = M->variant;
        M->savedAngle = a->facing;
        M->savedMotion = M->motion;
        M->setByte = 0;
    }
}

void pmdPoseActor(u32 actor) {
    if (actor >= u32(kActorCount) || !poseSwitchOn()) return;
    MatchActor* a = mchActor(actor);
    MotionController* M = a->controller.get();
    CharacterRecord* C = characterOf(M);
    ModelInstance* I = C ? C->instance.get() : nullptr;
    if (!C || !I || C->modelState != 2 || !I->skelCount) return;
    // Read before option 41 is overwritten below; the half-way blend needs the count of the
    // previous pose.
    const int prev = C->options[41];
    const u8 far = listed(kNeverReduced, M->motion) ? 0 : C->far;
    const int n = pmdPoseJointCount(far, C->hidden, C->detailLevel, M->motion);
    M->poseFlipped = 0;
    const int idx = I->curSkelIndex < I->skelCount ? I->curSkelIndex : 0;
    I->curSkel.set(&I->skelSlots.get()[idx]);
    Skeleton* S = slotSkeleton(I, idx);
    // The partner skeleton for blending: the other of the first two slots, or the same one when
    // the instance has a single slot.
    Skeleton* O = slotSkeleton(I, I->skelCount > 1 ? (idx == 0 ? 1 : 0) : idx);
    Skeleton* T = mdiGetSharedSkeleton(0);
    C->far = far;
    C->options[41] = u8(n);
    if (!S || !O) return;
    const bool net = sysIsNetSession() != 0;
    // Blending runs when no refresh is pending; a net session counts as fresh regardless.
    const bool fresh = C->refresh == 0 || net;
    const MotionHeader* h = M->header.get();
    const bool blend = M->blendFrames != 0 && fresh && T;
    if (blend) {
        linkWithin(I, S, n);
        linkWithin(I, O, n);
        linkWithin(I, T, n);
        // The shared skeleton plays the new motion and the partner the previous one, then both are
        // mixed into S. T is only scratch space, as other actors use it too. The mirror requests
        // are cleared once both motions have played.
        pmdStartSkeleton(T, h, M->frame, M->variant);
        sklPlay(T, 0);
        pmdStartSkeleton(O, motGetHeader(M->prevMotion), M->prevFrame, M->prevVariant);
        sklPlay(O, 0);
        O->animation = T->animation;
        S->mirrorRequest = O->mirrorRequest = T->mirrorRequest = 0;
        sklBlend(S, O, T, M->blendWeight);
    } else if (!net && prev == n && M->savedMotion != M->motion && M->motionChanged && C->refresh != 1) {
        // The motion changed with no blend frames, so the new pose is mixed half and half with
        // what S already holds, softening the jump. This needs an unchanged joint count, or the
        // two poses would cover different bones.
        linkWithin(I, S, n);
        linkWithin(I, O, n);
        pmdStartSkeleton(O, h, M->frame, M->variant);
        sklPlay(O, 0);
        S->animation = O->animation;
        S->mirrorRequest = O->mirrorRequest = 0;
        sklBlend(S, S, O, 0.5f);
    } else {
        linkWithin(I, S, n);
        linkWithin(I, O, n);
        pmdStartSkeleton(S, h, M->frame, M->variant);
        sklPlay(S, 0);
        // Both inputs are S, so this copies the new pose into the partner slot and leaves the two
        // slots alike.
        if (C->refresh || net) sklBlend(O, S, S, 0.0f);
    }
    C->facing = s16(a->facing);
    if (blend && M->prevAngle != a->facing && M->blendWeight != 0.0f)
        C->facing = s16(pmdBlendFacing(M->prevAngle, a->facing, M->blendWeight));
    M->setByte = 1;
}

void pmdRefreshPose(u32 actor) { pmdPoseActor(actor); }

int pmdPoseJointCount(u8 far, u8 hidden, u8 level, u16 motion) {
    // Only a far value of exactly 1 reduces the skeleton, and the never-reduced motions ignore
    // even that.
    if (listed(kNeverReduced, motion) || far != 1) return kPoseJoints;
    // Hidden comes before the motion list, so a hidden far actor gets one joint even for a motion
    // that otherwise keeps seven.
    if (hidden) return 1;
    const int n = kJointsByLevel[level & 7];
    // At level 6 the table gives 1, which a listed motion raises to 7; level 4 gives 11 and stays.
    return n < 7 && listed(kKeepSeven, motion) ? 7 : n;
}

// The difference is taken the short way round, as a signed 16-bit angle.
u16 pmdBlendFacing(u16 from, u16 to, f32 w) {
    // From 65000 to 500 the difference wraps to 1036, so a weight of 0.5 gives 65518 rather than a
    // turn back through the whole circle.
    const s16 d = s16(u16(to - from));
    return u16(from + s32(w * f32(d)));
}

int pmdJointCountForLevel(int level) { return level >= 0 && level < 8 ? kJointsByLevel[level] : 0; }

int pmdCountBones(const Skeleton* s) {
    int n = 0;
    // The cap of 256 ends the walk even if the links form a loop.
    for (const SkeletonBone* b = s && s->bones ? s->bones : nullptr; b && n < 256; b = b->next) ++n;
    return n;
}

// Bone k links to k+1 below n - 1; bone n - 1 ends the list.
void pmdLinkBones(Skeleton* s, int n) {
    if (!s || !s->bones) return;
    // At least one bone stays in the list, which matters for level 7, whose table entry is 0. The
    // upper bound is the caller's duty; linkWithin applies it.
    if (n < 1) n = 1;
    for (int k = 0; k < n - 1; ++k) s->bones[k].next = &s->bones[k + 1];
    s->bones[n - 1].next = nullptr;
}

void pmdResetBoneLists(ModelInstance* instance) {
    if (!instance) return;
    for (int i = 0; i < instance->skelCount; ++i) linkWithin(instance, slotSkeleton(instance, i), kJointsByLevel[0]);
}

void pmdGetJointPos(u32 actor, u32 joint) {
    if (actor >= u32(kActorCount)) return;
    MatchActor* a = mchActor(actor);
    const CharacterRecord* C = characterOf(a->controller.get());
    // On an early return the shared joint position keeps its former value.
    if (!C || C->modelState != 2 || joint >= u32(kPoseJoints)) return;
    f32 p[4];
    mchGetActorPos(a, p);
    // A far actor may have only part of its skeleton posed, so each joint answers with the actor's
    // own position.
    if (C->far == 1) {
        mchSetJointPosX(p[0]);
        mchSetJointPosY(p[1]);
        mchSetJointPosZ(p[2]);
        return;
    }
    Mat4 J;
    if (!scaledJoint(C, joint, &J)) return;
    // A quarter turn is added to the facing and the sum wraps as a signed 16-bit angle: 0xC000
    // becomes 0 and needs no rotation, while facing 0 becomes 16384 and turns by minus 90 degrees.
    const s16 an = s16(u16((mchIsPoseOverride() ? 0 : a->facing) + 0x4000));
    const f32 e = -f32(an) * 2.0f * 3.14159265f / 65536.0f;
    Mat4 R{};
    R.m[0][0] = std::cos(e), R.m[0][2] = -std::sin(e);
    R.m[1][1] = 1.0f;
    R.m[2][0] = std::sin(e), R.m[2][2] = std::cos(e);
    // The actor's position goes into row 3, scaled to model units with x mirrored, which
    // storeJoint reverses after the multiplication.
    R.m[3][0] = -0.2f * p[0], R.m[3][1] = 0.2f * p[1], R.m[3][2] = 0.2f * p[2], R.m[3][3] = 1.0f;
    Mat4 W;
    geoMatMul(&W, &J, &R);
    storeJoint(W.m[3][0], W.m[3][1], W.m[3][2]);
}

int pmdGetJointPos(u32 actor, u32 joint, f32 out[3]) {
    if (actor >= u32(kActorCount) || joint >= u32(kPoseJoints)) return 0;
    const CharacterRecord* C = characterOf(mchActor(actor)->controller.get());
    if (!C || C->modelState != 2 || !C->instance.get()) return 0;
    pmdGetJointPos(actor, joint);
    out[0] = mchGetJointPosX();
    out[1] = mchGetJointPosY();
    out[2] = mchGetJointPosZ();
    return 1;
}

int pmdGetJointMatrix(u32 actor, u32 joint, f32 out[16]) {
    if (actor >= u32(kActorCount) || !out) return 0;
    const CharacterRecord* C = characterOf(mchActor(actor)->controller.get());
    Mat4 J;
    if (!C || C->modelState != 2 || !scaledJoint(C, joint, &J)) return 0;
    // The result stays in model space: the joint scales are in it, but neither the actor's facing
    // nor his place on the pitch.
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) out[r * 4 + col] = J.m[r][col];
    return 1;
}

void pmdGetJointOffsetPos(u32 actor, u32 joint, const f32 offset[3]) {
    if (actor >= u32(kActorCount)) return;
    const CharacterRecord* C = characterOf(mchActor(actor)->controller.get());
    if (!C || C->modelState != 2 || joint >= u32(kPoseJoints)) return;
    // A far actor answers from joint 0, which stays linked at any reduced joint count.
    if (C->far == 1) joint = 0;
    Mat4 J;
    if (!scaledJoint(C, joint, &J)) return;
    Mat4 W;
    geoMatMul(&W, &J, &C->instance.get()->world);
    // The offset is in the joint's own axes, so it is carried through the joint and world
    // matrices. One unit becomes 160 here and 800 after storeJoint, if the matrices add no scale.
    const f32 v[4] = {160.0f * offset[0], 160.0f * offset[1], 160.0f * offset[2], 1.0f};
    f32 r[3];
    for (int col = 0; col < 3; ++col) r[col] = v[0] * W.m[0][col] + v[1] * W.m[1][col] + v[2] * W.m[2][col] + v[3] * W.m[3][col];
    storeJoint(r[0], r[1], r[2]);
}

void pmdSetMenuModelsActive(int on) { gMenuModels = on ? 1 : 0; }
int pmdMenuModelsActive() { return int(gMenuModels); }
void pmdSetKeeperPoseFlag(u8 v) { gKeeperFlag = v; }

void pmdStartSkeleton(Skeleton* s, const MotionHeader* motion, f32 frame, u8 mirror) {
    if (!s) return;
    // Without a skeletal block the skeleton keeps its current animation, but the mirror request is
    // still updated.
    if (const void* block = skeletalBlock(motion)) sklSetAnimation(s, block, anmFramesToTime(frame));
    s->mirrorRequest = mirror ? 1 : 0;
}

void pmdJointPosOrBody(const MatchActor* a, u32 joint, f32 out[3]) {
    // The fallback takes only x and z from the actor; its own height is replaced by the constant.
    if (pmdGetJointPos(a->id, joint, out)) return;
    out[0] = a->pos[0];
    out[1] = joint == 16 ? -140.0f : -28.0f;
    out[2] = a->pos[2];
}
