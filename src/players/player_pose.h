// The match actors' models: their start-up link to the motion controllers,
// the per-frame pose from the controllers (blends, the half-step ease, fewer
// joints for far characters) and the joint position queries.
#pragma once

#include "console/types.h"

struct CharacterRecord;
struct MotionHeader;
struct Skeleton;
struct ModelInstance;

inline constexpr int kPoseJoints = 19;

void pmdInit();
void pmdPoseTask();           // task, priority 8
void pmdPoseAfterFrame();     // end of the character frame task
void pmdBeforePose();
void pmdPoseAll();
void pmdPoseActor(u32 actor);
void pmdRefreshPose(u32 actor);
int pmdJointCountForLevel(int level);   // 0 outside 0-7
// Joints posed for a far flag, hidden byte, detail level and current motion.
int pmdPoseJointCount(u8 far, u8 hidden, u8 level, u16 motion);
// The facing a blend shows at weight w.
u16 pmdBlendFacing(u16 from, u16 to, f32 w);
int pmdCountBones(const Skeleton* s);
void pmdLinkBones(Skeleton* s, int n);
void pmdResetBoneLists(ModelInstance* instance);
// The world position of a joint, stored as the match joint position; nothing
// when the model is not built or the joint is not one of the 19.
void pmdGetJointPos(u32 actor, u32 joint);
// The same read back: 1 with the position in out, 0 when the model is not built.
int pmdGetJointPos(u32 actor, u32 joint, f32 out[3]);
void pmdGetJointOffsetPos(u32 actor, u32 joint, const f32 offset[3]);
void pmdSetMenuModelsActive(int on);
int pmdMenuModelsActive();
// The goalkeeper pose flag the match engine sets (wide camera types).
void pmdSetKeeperPoseFlag(u8 v);

// Starts a skeleton on a motion at a frame, mirrored on request.
void pmdStartSkeleton(Skeleton* s, const MotionHeader* motion, f32 frame, u8 mirror);
