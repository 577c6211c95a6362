// The scroll list: the bookkeeping of a list longer than its visible rows.
// It keeps the cursor in view by scrolling one row at a time, drives a scroll
// bar and tells its owner through two callbacks; the owner draws the rows.
#pragma once

#include "console/types.h"

struct Widget;
struct MnTask;
struct MnScrollWork;

using MnScrollCursorFn = void (*)(MnScrollWork* list, u32 userData);
using MnScrollMoveFn = void (*)(MnScrollWork* list, u32 userData, f32 ratio);

enum : u8 { MN_SCROLL_NO_BAR = 1, MN_SCROLL_IDLE = 2, MN_SCROLL_MOVING = 4, MN_SCROLL_ARRIVED = 8, MN_SCROLL_BAR_SHOWN = 16 };

struct MnScrollWork {
    s16 count;
    s16 rows;
    f32 originY;
    f32 rowHeight;
    u8 flags;
    u8 spare[3];
    u32 barStyle;
    s8 direction;    // 1 the contents move down, 0 up
    s8 framesLeft;
    s8 framesTotal;
    u8 spare2;
    s16 cursor;
    s16 top;
    f32 cursorY;
    f32 contentsY;
    MnScrollCursorFn onCursor;
    MnScrollMoveFn onMove;
    u32 cursorData;
    u32 moveData;
    Widget* barRoot;
    Widget* barGroup;
    Widget* bar;
    MnTask* task;
};

MnScrollWork* mnScrollSetSub(int barStyle, int count, int rows, int noBar, f32 originY, f32 rowHeight);
MnScrollWork* mnScrollSetSubBar(int barStyle, int count, int rows, f32 originY, f32 rowHeight);
void mnScrollSetCount(MnScrollWork* list, int count, int rows);
void mnScrollSetCursor(MnScrollWork* list, int index, int frames);
void mnScrollSetTop(MnScrollWork* list, int row, int frames);
void mnScrollSetCursorCallback(MnScrollWork* list, MnScrollCursorFn fn, u32 userData);
void mnScrollSetMoveCallback(MnScrollWork* list, MnScrollMoveFn fn, u32 userData);
int mnScrollGetCursor(const MnScrollWork* list);
int mnScrollIsMoving(const MnScrollWork* list);
f32 mnScrollRatio(const MnScrollWork* list);   // 0 when every row fits
void mnScrollDelete(MnScrollWork* list);
