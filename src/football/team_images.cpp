#include "football/team_images.h"

#include "menu/emblem_cache.h"

void timgCacheInit() { mnTeamImgCacheInit(); }

MnTeamImgSet* timgSetCreate(int slots) { return mnTeamImgSetNew(slots); }
void timgSetFree(MnTeamImgSet* set) { mnTeamImgSetFree(set); }
int timgSetCount(const MnTeamImgSet* set) { return set ? mnTeamImgSetCount(set) : 0; }

int timgSetClassOf(MnTeamImgSet* set, int setClass) {
    mnTeamImgSetSetClass(set, setClass);
    return setClass;
}

void timgNoop(MnTeamImgSet*, u32) {}

int timgSetEditedEmblem(s32 base, int design, const u8* colours8) { return mnTeamImgSetEdit(base, design, colours8); }

// The team's emblem as its record names it, edited emblems of clubs and user
// teams included; sets of class 1 take the club form.
s32 timgEmblemIdForSet(const MnTeamImgSet* set, u32 team) { return timgTeamEmblemId(mnTeamImgSetClass(set), team); }
