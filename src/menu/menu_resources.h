// Menu resource lists, the standard menu parts, the menu font sets and the
// boot start-ups of the toolkit.
#pragma once

#include "console/types.h"

enum : u32 {
    MN_RES_FONT = 0, MN_RES_TEXFILE = 1, MN_RES_IMAGESET = 2, MN_RES_MSGFILE = 3, MN_RES_LAYOUT = 4,
    MN_RES_SPRITEANIM = 5,
};

struct MnResEntry {
    u32 type;
    u32 id;
    s8 keepHeap;
    u8 pad[3];
};
static_assert(sizeof(MnResEntry) == 12);

struct MnResListJob {
    const MnResEntry* list;
    s32 count;
    s32 step;   // 0 start, 1 waiting, 2 done
};

void mnResListLoad(const MnResEntry* list, int count);
int mnResListIsLoaded(const MnResEntry* list, int count);
void mnResListFree(const MnResEntry* list, int count);
void mnResListStart(const MnResEntry* list, int count);
int mnResListPoll(const MnResEntry* list, int count);
void mnResListRelease(const MnResEntry* list, int count);
void mnResListLoadBoot();
void mnResListLoadCommon();
MnResListJob* mnResListJobNew(const MnResEntry* list, int count);
int mnResListJobStep(MnResListJob* job);
void mnResListJobFree(MnResListJob* job);
const MnResEntry* mnResBootList(int* count);
const MnResEntry* mnResCommonList(int* count);
int mnResUseCount(u32 type, u32 id);   // lists that hold the resource now
void mnResUsesReset();

int mnFontSetSwitch(int set);
int mnFontSetApply(int set, int makeCurrent);
int mnFontSetGet();
void mnFontSetForget();   // tests: back to no set

void mnPartsInit();
void mnPartsTerm();
int mnPartsReady();

void mnBootInitA(int a, int b);   // the two menu start-ups of the boot load
void mnBootInitB();
