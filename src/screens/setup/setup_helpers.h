// Small set-up helpers: team and region flag bits, the listed ids, the
// wireless switch, the network set-up buffers, the language data slots of
// start-up, the list widget's accessors and the empty hooks.
#pragma once

#include "console/types.h"

int mstTeamFlagBit(u16 team);
int mstRegionTeamFlagBit(int code);
int mstIsListedId(int value);
int mstWlanSwitchOn();
int mstReturnZero();
int mstStadiumByte0(int n);
int mstKitUsesDirectColours(u16 team);

inline constexpr u32 kMstNetSharedSize = 360, kMstNetSideSize = 256, kMstNetTeamRecSize = 4504;
#include "screens/setup/net_shared.h"   // mstNetShared: the 360-byte shared block
u8* mstNetSideDataPeer();
u8* mstNetSideDataOwn();
u8* mstNetTeamRecPeer();
u8* mstNetTeamRecOwn();

// Start-up: the team tables' language data slots point at their resident
// buffers and language data file 1 starts loading; answers that load.
int mstLangSlotsSetUp();

void mstBootHookA();
void mstBootHookB();
void mstNullHookC();
void mstNullHookD();

struct ListWidget {
    s32 itemCount;
    s32 visibleCount;
    f32 position;
    f32 step;
    u8 vertical;      // the layout-direction flag: 1 sizes the width
    u8 pad[3];
    u32 flags;        // 0x10 shown
    u32 flags2, flags3;
    f32 measureA, measureB;
    s16 value;
    s16 order;
    f32 barRect[4];
    f32 barSize[2];
    f32 barPos;
    u8 shown;
};
void mstListWidgetSetShown(ListWidget* w, int on);
void mstListWidgetSetOrder(ListWidget* w, int order);
void mstListWidgetUpdateBar(ListWidget* w, const f32* rect, f32 offset);
ListWidget* mstListWidgetCopyFlags(const ListWidget* src, ListWidget* dst);
f32 mstListWidgetMeasureA(const ListWidget* w);
s32 mstListWidgetValue(const ListWidget* w);
f32 mstListWidgetMeasureB(const ListWidget* w);
int mstIsNonZeroAt(const s32* p);
