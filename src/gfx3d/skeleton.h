// Skeletons: skeletal animation blocks, key sampling and the bone pose.
#pragma once

#include "console/types.h"
#include "runtime/geometry.h"

struct SkeletonBone {
    Mat4 matrix;
    Vec4 localTrans;
    Quat localRot;
    Quat worldRot;
    Vec4 worldPos;
    Quat key0Rot, key1Rot;
    Vec4 key0Trans, key1Trans;
    f32 rotInterval, rotSince;
    f32 transInterval, transSince;  // transInterval 0: no translation key this frame
    Quat prevLocalRot;
    Quat mirrorOffset;
    u8 selfMirror;
    u8 mirroredThisPass;
    u8 boneFlags;  // 0x80: no parent
    SkeletonBone* next;
    SkeletonBone* parent;
    SkeletonBone* mirrorPartner;
};

struct Skeleton {
    SkeletonBone* bones;
    const u8* animation;
    f32 time;
    f32 speed;
    f32 length;
    f32 resumeTime;
    u8 firstUpdate;
    u8 poseFlags;
    u8 blending;
    u8 mirrorRequest;
};

enum : u8 {
    kSklLocalValid = 0x01,
    kSklWorldValid = 0x02,
    kSklMatricesValid = 0x04,
    kSklMirrored = 0x08,
    kSklMirrorRequested = 0x40,
    kSklKeysInterpolated = 0x80,
};

// Block flags.
enum : u32 { kSkaCompressed = 2, kSkaNoRotations = 8 };
inline u32 sklBlockKind(u32 flags) { return flags >> 28; }

// Skeletal blocks carry no tag: the loaders check entry table, key data and
// tracks against the block size for the skeleton's bone count.
int sklCheckBlock(const void* block, u32 size, u32 boneCount);

void sklReset(Skeleton* s);
void sklSetBones(Skeleton* s, SkeletonBone* first);
int sklSetAnimation(Skeleton* s, const void* block, f32 time);
int sklPlay(Skeleton* s, int loop);
void sklSampleKeys(Skeleton* s, const void* block, f32 t);
void sklSampleShared(Skeleton* s, const u8* block, int entry, f32 t);
void sklSampleTracks(Skeleton* s, const u8* block, int entry, f32 t);
void sklInterpolate(Skeleton* s);
int sklKindInterpolatesTrans(const void* block);
f32 sklAnimLength(const void* block);
f32 sklTimeCode(u16 c);
// Owner's blend into another play: current local pose to the block's pose at
// resumeTime over blendLength, then play continues there.
void sklStartBlend(Skeleton* s, const void* block, f32 resumeTime, f32 blendLength);

void sklApplyPose(Skeleton* s);
void sklBuildMatrices(Skeleton* s);
void sklEnsureWorld(Skeleton* s);
void sklEnsureLocal(Skeleton* s);
void sklSetPoseMatrices(Skeleton* s, const Mat4* matrices);
void sklSetBindPose(SkeletonBone* first, const Mat4* matrices);
void sklBuildLinks(Skeleton* s, const u8* mirrorMap);
void sklSyncMirror(Skeleton* s);
void sklMirror(Skeleton* s);
void sklMirrorBones(SkeletonBone* first);
void sklBlend(Skeleton* dst, Skeleton* a, Skeleton* b, f32 w);
