#include "football/team_image_wrappers.h"

#include "football/team_images.h"
#include "menu/emblem_cache.h"

int timgSetClassOf(MnTeamImgSet* set, int sizeClass) {
    mnTeamImgSetSetClass(set, sizeClass);
    return sizeClass;
}

u32 timgGetIdForTeam(MnTeamImgSet* set, int size, u32 team) {
    return mnTeamImgGetId(set, timgEmblemIdForSet(set, team), mnTeamImgIsLarge(size), nullptr, nullptr);
}

int timgDetachTeam(MnTeamImgSet* set, int size, u32 team) {
    return mnTeamImgDetach(set, timgEmblemIdForSet(set, team), mnTeamImgIsLarge(size));
}

u32 timgGetIdForEmblemRaw(MnTeamImgSet* set, int size, s32 emblem) {
    return mnTeamImgGetId(set, emblem, mnTeamImgIsLarge(size), nullptr, nullptr);
}

int timgDetachHandle(MnTeamImgSet* set, u32 imageId) { return mnTeamImgDetachHandle(set, imageId); }

int timgSetEditedEmblem(s32 base, int design, const u8* colours8) { return mnTeamImgSetEdit(base, design, colours8); }
