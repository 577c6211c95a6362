// The pull-down list and the value selector: owner-driven widgets that take
// the pad while open. The pull-down drops a list to choose from (UP, DOWN,
// CROSS takes, TRIANGLE keeps the old choice); the selector steps its value in
// place with LEFT and RIGHT.
#pragma once

#include "console/types.h"
#include "menu/box_parts.h"

struct Widget;
struct Sprite;
struct MnCmncsrWork;

struct MnListItemDesc {
    s32 kind;        // 0 message id, 1 string
    s32 msgId;
    s32 iconId;      // -1 none
    const char* text;
};

struct MnPullDownItem {
    Sprite* icon;
    Widget* text;
    s32 iconId;
    u8 colour[4];
    f32 rect[4];
    s32 disabled;
};

struct MnPullDown {
    Widget* root;
    Widget* groups[4];   // closed box, closed text, list box, list rows
    Widget* sprites[2];
    MnBoxPart listBox, back, front;
    Sprite* closedIcon;
    Sprite* arrow;
    Widget* closedText;
    u8 colour[4];
    MnPullDownItem* rows;
    MnCmncsrWork* cursor;
    f32 rect[4];
    f32 listHeight;
    s32 state;           // 0 idle, 1 opening, 2 open, 3 closing
    s32 openMode;        // 1 fade in
    s32 disabled;
    s32 font;
    s8 count, highlighted, chosen;
    s32 pad;
    s32 code;            // 1 up, 2 down, 3 decide, 4 cancel
    s32 slots[5];
    s32 lockOthers;
    s32 fade;
};

struct MnSelectorItem {
    s32 iconId;
    char text[256];
    s32 disabled;
    u8 colour[4];
};

struct MnSelector {
    Widget* root;
    Widget* groups[2];
    Widget* sprites;
    MnBoxPart back, front;
    Sprite* icon;
    Sprite* arrow;
    Widget* text;
    u8 colour[4];
    MnSelectorItem* items;
    MnCmncsrWork* cursor;
    f32 rect[4], base[4];
    s32 state;
    s32 openMode;
    s32 disabled;
    s32 font;
    s8 count, pending, current;
    s32 refresh;
    s32 pad;
    s32 code;            // 1 previous, 2 next, 3 decide, 4 cancel
    s32 slots[5];
    s32 lockOthers;
    s32 arrowShown;
};

MnPullDown* mnPullDownCreate(const MnListItemDesc* items, const f32* rect, int count, int initial);
void mnPullDownDelete(MnPullDown* w);
int mnPullDownOpen(MnPullDown* w);
int mnPullDownStep(MnPullDown* w);
int mnPullDownGetState(const MnPullDown* w);
int mnPullDownGetIndex(const MnPullDown* w);
int mnPullDownSetIndex(MnPullDown* w, int row);
int mnPullDownSetDisabled(MnPullDown* w, int on);
int mnPullDownSetItemDisabled(MnPullDown* w, int row, int on);
int mnPullDownSetVisible(MnPullDown* w, int on);
int mnPullDownSetZ(MnPullDown* w, f32 z);
int mnPullDownSetPad(MnPullDown* w, int pad);
int mnPullDownSetLockOthers(MnPullDown* w, int on);

MnSelector* mnSelectorCreate(const MnListItemDesc* items, const f32* rect, int count, int initial, int arrowShown);
void mnSelectorDelete(MnSelector* w);
int mnSelectorOpen(MnSelector* w);
int mnSelectorStep(MnSelector* w);
int mnSelectorGetIndex(const MnSelector* w);
int mnSelectorGetRect(const MnSelector* w, f32* out);
int mnSelectorSetItemText(MnSelector* w, int index, const char* text);
int mnSelectorSetItemDisabled(MnSelector* w, int index, int on);
int mnSelectorSetDisabled(MnSelector* w, int on);
int mnSelectorSetVisible(MnSelector* w, int on);
int mnSelectorSetZ(MnSelector* w, f32 z);
int mnSelectorSetPad(MnSelector* w, int pad);
int mnSelectorSetLockOthers(MnSelector* w, int on);

// The step over disabled rows: from `from` by `dir` (-1, 1), wrapping or not;
// one pass at most, -1 when no enabled row lies that way.
int mnListStepOver(const u8* disabled, int count, int from, int dir, bool wrap);
