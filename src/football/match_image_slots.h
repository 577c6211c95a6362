// The match image slots: the 16 team and official emblems the match screens
// show, attached to one match image set on the emblem cache, filled by the
// match loading and released by the unloading; the two shared image-set files
// of the match presentation; the match ball's textures.
#pragma once

#include "console/types.h"

struct MnTeamImgSet;
struct MnSpriteInfo;
struct TexHandle;

inline constexpr u32 kTimgMatchSlots = 16;
inline constexpr u32 kTimgEmpty = 0xffff;
inline constexpr u32 kTimgGeneratedImage[2] = {0x713e, 0x713f};

struct TimgMatchSlot {
    u32 value;     // team id or emblem id, kTimgEmpty none
    u32 size;      // 1 small, 2 large
    u32 imageId;   // 0 none
};

void timgMatchSlotsReset();
int timgMatchSlotsStep();      // 1 when done
void timgMatchSlotsReleaseReset();
int timgMatchSlotsRelease();   // 1
// The match loading's team-image load state back to its start: both the fill
// and the release run again from their first state.
void timgMatchImagesReset();
void timgSkipEmblemApply(int on);
int timgMatchSetExists();
MnTeamImgSet* timgMatchSet();
void timgMatchSetCreate(int n);
void timgMatchSetFree();
u32 timgMatchSlotImage(u32 key);
u32 timgMatchSlotValue(u32 key);   // kTimgEmpty outside 0-15
// The slot's texture (null when empty or outside 0-15); *texel points at its
// texel corners until the next call.
TexHandle* timgMatchSlotTexture(u32 key, const s16 (**texel)[2], f32* rect);
// The same with the slot's sprite information (four normalised corners);
// *info points at a buffer the next lookup of its kind overwrites.
TexHandle* timgMatchSlotInfo(u32 key, const MnSpriteInfo** info, f32* rect);
TexHandle* timgMatchSetInfoForTeam(int size, u32 team, const MnSpriteInfo** info, f32* rect);
// Team i of the current stage's group; kTimgEmpty past its count or without a record.
u32 timgStageTeam(u32 i);
const TimgMatchSlot* timgMatchSlot(u32 key);   // null outside 0-15

// A club's or user team's edited emblem registered with the cache's generated slot.
int timgRegisterEditedEmblem(u32 team);

void timgSharedResRequest();
int timgSharedResPoll();       // 1 when ready
void timgSharedResRelease();
void timgSharedResReleaseKeep();
// The match loading's names for the shared sets: loaded (or never to load:
// the loader is idle without them), and released once the slots are filled.
int timgImageSetsRegistered();
void timgExtraSetsRelease();

// The match's ball: above 23 it is ball 9; its two texture files go to the ball model.
void timgSetMatchBall(u32 ball);
void timgBallFiles(u32 ball, u32* fileA, u32* fileB);

void timgMatchSlotsResetForTest();
