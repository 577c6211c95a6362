// Team image sets: per-screen emblem sets on the menus' emblem image cache.
// Teams show the emblem their record names (edited club and user team
// emblems included).
#pragma once

#include "console/types.h"

struct MnTeamImgSet;
struct MnSpriteInfo;
struct TexHandle;

void timgCacheInit();
MnTeamImgSet* timgSetCreate(int slots);
void timgSetFree(MnTeamImgSet* set);
int timgAttach(MnTeamImgSet* set, int sizeClass, s32 emblemId);
void timgDetach(MnTeamImgSet* set, int sizeClass, s32 emblemId);
int timgAttachTeam(MnTeamImgSet* set, int sizeClass, u32 team);
s32 timgEmblemIdForSet(const MnTeamImgSet* set, u32 team);
// The key form T: a team's emblem for a set of the class (1 the club form).
s32 timgTeamEmblemId(int setClass, u32 team);
s32 timgClampEmblemId(const MnTeamImgSet* set, u32 number);
// The attached picture's texture; *texel points at its texel corners until the next call.
TexHandle* timgFindEmblem(MnTeamImgSet* set, int sizeClass, s32 emblemId, const s16 (**texel)[2], f32* rect);
TexHandle* timgFindTeam(MnTeamImgSet* set, int sizeClass, u32 team, const s16 (**texel)[2], f32* rect);
TexHandle* timgFindImage(MnTeamImgSet* set, u32 imageId, const s16 (**texel)[2], f32* rect);
// The same with the picture's sprite information; *info points at the
// wrapper's own buffer until that wrapper's next call.
TexHandle* timgGetInfoForEmblemRaw(MnTeamImgSet* set, int sizeClass, s32 emblemId, const MnSpriteInfo** info,
                                   f32* rect);
TexHandle* timgGetInfoForTeam(MnTeamImgSet* set, int sizeClass, u32 team, const MnSpriteInfo** info, f32* rect);
TexHandle* timgGetInfoForImage(MnTeamImgSet* set, u32 imageId, const MnSpriteInfo** info, f32* rect);
