#include "football/team_images.h"

#include "menu/emblem_cache.h"

namespace {
s16 gTexel[4][2];
MnSpriteInfo gRawInfo, gTeamInfo, gImageInfo;
int sizeOf(int sizeClass) { return mnTeamImgIsLarge(sizeClass); }

TexHandle* handOut(TexHandle* t, const MnSpriteInfo* buffer, const MnSpriteInfo** info) {
    if (t && info) *info = buffer;
    return t;
}
}  // namespace

void timgCacheInit() { mnTeamImgCacheInit(); }

MnTeamImgSet* timgSetCreate(int slots) { return mnTeamImgSetNew(slots); }
void timgSetFree(MnTeamImgSet* set) { mnTeamImgSetFree(set); }

int timgAttach(MnTeamImgSet* set, int sizeClass, s32 id) { return mnTeamImgAttach(set, id, sizeOf(sizeClass)) ? 1 : 0; }
void timgDetach(MnTeamImgSet* set, int sizeClass, s32 id) { mnTeamImgDetach(set, id, sizeOf(sizeClass)); }

// The team's emblem as its record names it, edited emblems of clubs and user
// teams included; sets of class 1 take the club form.
s32 timgEmblemIdForSet(const MnTeamImgSet* set, u32 team) { return timgTeamEmblemId(mnTeamImgSetClass(set), team); }

int timgAttachTeam(MnTeamImgSet* set, int sizeClass, u32 team) {
    return timgAttach(set, sizeClass, timgEmblemIdForSet(set, team));
}

s32 timgClampEmblemId(const MnTeamImgSet*, u32 number) {
    if (number < 144) return s32(number);
    return number == 0xffff ? 101 : kEmblemNone;
}

TexHandle* timgFindEmblem(MnTeamImgSet* set, int sizeClass, s32 id, const s16 (**texel)[2], f32* rect) {
    TexHandle* t = mnTeamImgGetTex(set, id, sizeOf(sizeClass), gTexel, rect);
    if (t && texel) *texel = gTexel;
    return t;
}

TexHandle* timgFindTeam(MnTeamImgSet* set, int sizeClass, u32 team, const s16 (**texel)[2], f32* rect) {
    return timgFindEmblem(set, sizeClass, timgEmblemIdForSet(set, team), texel, rect);
}

TexHandle* timgFindImage(MnTeamImgSet* set, u32 imageId, const s16 (**texel)[2], f32* rect) {
    TexHandle* t = mnTeamImgGetTexByHandle(set, imageId, gTexel, rect);
    if (t && texel) *texel = gTexel;
    return t;
}

TexHandle* timgGetInfoForEmblemRaw(MnTeamImgSet* set, int sizeClass, s32 id, const MnSpriteInfo** info, f32* rect) {
    return handOut(mnTeamImgGetInfo(set, id, sizeOf(sizeClass), &gRawInfo, rect), &gRawInfo, info);
}

TexHandle* timgGetInfoForTeam(MnTeamImgSet* set, int sizeClass, u32 team, const MnSpriteInfo** info, f32* rect) {
    return handOut(mnTeamImgGetInfo(set, timgEmblemIdForSet(set, team), sizeOf(sizeClass), &gTeamInfo, rect),
                   &gTeamInfo, info);
}

TexHandle* timgGetInfoForImage(MnTeamImgSet* set, u32 imageId, const MnSpriteInfo** info, f32* rect) {
    return handOut(mnTeamImgGetInfoByHandle(set, imageId, &gImageInfo, rect), &gImageInfo, info);
}
