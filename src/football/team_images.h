// Team image sets: per-screen emblem sets on the menus' emblem image cache.
// Least forms of the database's team image functions until the saves land:
// clubs 67..201 show emblems 0..134 of the built-in sets, national teams
// 0..66 emblems 144..210, every other team none.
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
