// Team image sets: per-screen emblem sets on the menus' emblem image cache.
// Teams show the emblem their record names (edited club and user team
// emblems included).
//
// Key forms of the wrappers: Emblem (an emblem id clamped to the valid range),
// EmblemRaw (an emblem id used unchanged), Team (a team id turned into an
// emblem id by the set's class). Sizes: 1 small, 2 large. A lookup's out, when
// not null, points at that wrapper's own buffer until its next call: 48 bytes
// of sprite information or 16 of texel corners. A null set is passed on to
// the cache, which ignores it.
#pragma once

#include "console/types.h"

struct MnTeamImgSet;
struct MnSpriteInfo;
struct TexHandle;

void timgCacheInit();
MnTeamImgSet* timgSetCreate(int slots);
void timgSetFree(MnTeamImgSet* set);
int timgSetCount(const MnTeamImgSet* set);   // attached images; 0 for null
int timgSetClassOf(MnTeamImgSet* set, int setClass);   // returns setClass
void timgNoop(MnTeamImgSet* set, u32 value);
s32 timgEmblemClamp(s32 emblemId);
s32 timgEmblemIdForSet(const MnTeamImgSet* set, u32 team);
// The key form T: a team's emblem for a set of the class (1 the club form).
s32 timgTeamEmblemId(int setClass, u32 team);
// The cache's generated emblem: base emblem id 0-459, design 0-11, two 4-byte colour sets.
int timgSetEditedEmblem(s32 base, int design, const u8* colours8);   // 1 when taken

// Image ids; 0 when not attached.
u32 timgGetIdForEmblem(MnTeamImgSet* set, int size, s32 emblemId, const MnSpriteInfo** info, f32* rect);
u32 timgGetIdForEmblemRaw(MnTeamImgSet* set, int size, s32 emblemId, const MnSpriteInfo** info, f32* rect);
u32 timgGetIdForTeam(MnTeamImgSet* set, int size, u32 team, const MnSpriteInfo** info, f32* rect);

// Textures; null when not attached.
TexHandle* timgGetTexForEmblem(MnTeamImgSet* set, int size, s32 emblemId, const s16 (**texel)[2], f32* rect);
TexHandle* timgGetTexForEmblemRaw(MnTeamImgSet* set, int size, s32 emblemId, const s16 (**texel)[2], f32* rect);
TexHandle* timgGetTexForTeam(MnTeamImgSet* set, int size, u32 team, const s16 (**texel)[2], f32* rect);
TexHandle* timgGetTexForImage(MnTeamImgSet* set, u32 imageId, const s16 (**texel)[2], f32* rect);
TexHandle* timgGetInfoForEmblem(MnTeamImgSet* set, int size, s32 emblemId, const MnSpriteInfo** info, f32* rect);
TexHandle* timgGetInfoForEmblemRaw(MnTeamImgSet* set, int size, s32 emblemId, const MnSpriteInfo** info,
                                   f32* rect);
TexHandle* timgGetInfoForTeam(MnTeamImgSet* set, int size, u32 team, const MnSpriteInfo** info, f32* rect);
TexHandle* timgGetInfoForImage(MnTeamImgSet* set, u32 imageId, const MnSpriteInfo** info, f32* rect);

// Attach: 1 when an image id came back. Detach: the remaining reference count.
int timgAttachEmblem(MnTeamImgSet* set, int size, s32 emblemId);
int timgAttach(MnTeamImgSet* set, int size, s32 emblemId);
int timgAttachTeam(MnTeamImgSet* set, int size, u32 team);
int timgDetachEmblem(MnTeamImgSet* set, int size, s32 emblemId);
int timgDetach(MnTeamImgSet* set, int size, s32 emblemId);
int timgDetachTeam(MnTeamImgSet* set, int size, u32 team);
// With a non-zero image id that image is released, else the key's slot.
int timgDetachOrHandle(MnTeamImgSet* set, int size, s32 emblemId, u32 imageId);
int timgDetachTeamOrHandle(MnTeamImgSet* set, int size, u32 team, u32 imageId);
