// Least forms of the team image wrappers the stage emblems call, until the
// team image sets are built in full: the class of a set, and the image id and
// detach of a team's emblem (size 1 small, 2 large; key form T).
#pragma once

#include "console/types.h"

struct MnTeamImgSet;

int timgSetClassOf(MnTeamImgSet* set, int sizeClass);   // returns sizeClass
u32 timgGetIdForTeam(MnTeamImgSet* set, int size, u32 team);   // 0 when not attached
int timgDetachTeam(MnTeamImgSet* set, int size, u32 team);     // remaining references
u32 timgGetIdForEmblemRaw(MnTeamImgSet* set, int size, s32 emblem);   // 0 when not attached
int timgDetachHandle(MnTeamImgSet* set, u32 imageId);
// The cache's generated emblem: base emblem id 0-459, design 0-11, two 4-byte colour sets.
int timgSetEditedEmblem(s32 base, int design, const u8* colours8);   // 1 when taken
