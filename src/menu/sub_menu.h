// Sub-menus: small pop-up lists of text rows in box parts with a common
// cursor on the current row. A child opens below a row, shows that row as its
// title, and sends its parent back while it is open. The caller reads the pad.
#pragma once

#include "console/types.h"
#include "menu/box_parts.h"

struct Widget;
struct Sprite;
struct MnTask;
struct MnCmncsrWork;

inline constexpr int kMnSubMenuRows = 11;

struct MnSubMenuItem {
    u8 highlight;    // 0..3
    u8 kind;         // 0 title, 1 row of a plain menu, 2 row of a titled menu
    u8 disabled;
    s8 counter;
    MnBoxPart first, second;
    Widget* text;
    u8 colour[4];
    Sprite* icon;
    f32 rect[4];     // base x, y, width, height
};

struct MnSubMenuWork;
using MnSubMenuHook = void (*)(MnSubMenuWork* menu, void* param);

struct MnSubMenuWork {
    MnSubMenuWork* parent;
    MnSubMenuWork* child;
    u8 flags;        // bit 0 has a title row, bit 1 cursor moved
    u8 state;        // 0..7
    u8 decided;
    s8 counter;
    s8 count;
    s8 cursor;
    MnSubMenuItem rows[kMnSubMenuRows];
    s32 iconIds[kMnSubMenuRows];
    Widget* root;
    Widget* boxGroup;
    Widget* textGroup;
    Widget* icons;
    MnCmncsrWork* cursorPart;
    MnTask* task;
    MnSubMenuHook hook;
    void* hookParam;
    f32 width;
    u8 closing;      // closed from inside its own frame: destroyed once the frame is over
};

MnSubMenuWork* mnSubMenuSetWork(MnSubMenuWork* parent);
MnSubMenuWork* mnSubMenuCreate(MnSubMenuWork* menu);
MnSubMenuWork* mnSubMenuOpenTexts(MnSubMenuWork* menu, const char* const* texts, const s32* icons, int count);
MnSubMenuWork* mnSubMenuOpenMsgs(MnSubMenuWork* menu, const u32* msgs, const s32* icons, int count);
MnSubMenuWork* mnSubMenuClose(MnSubMenuWork* menu);
MnSubMenuWork* mnSubMenuCloseOne(MnSubMenuWork* menu);   // the same, the name the options menu uses
void mnSubMenuSetItemTexts(MnSubMenuWork* menu, const char* const* texts, const s32* icons, int count);
void mnSubMenuSetItemMsgIds(MnSubMenuWork* menu, const u32* msgs, const s32* icons, int count);
void mnSubMenuSetItems(MnSubMenuWork* menu, const char* title, s32 titleIcon, const char* const* texts, int count);
void mnSubMenuSetItemMsgs(MnSubMenuWork* menu, u32 titleMsg, s32 titleIcon, const u32* msgs, int count);
int mnSubMenuSetCursor(MnSubMenuWork* menu, int n);
void mnSubMenuSetCursorOf(MnSubMenuWork* menu, int n);
void mnSubMenuSetDisabled(MnSubMenuWork* menu, const s32* flags);
void mnSubMenuSetItemDisabled(MnSubMenuWork* menu, int row, int on);
void mnSubMenuSetDecided(MnSubMenuWork* menu, int value);
void mnSubMenuSetVisible(MnSubMenuWork* menu, int on);
void mnSubMenuSetVisibleOf(MnSubMenuWork* menu, int on);
void mnSubMenuSetLayer(MnSubMenuWork* menu, int layer);
void mnSubMenuSetWidth(MnSubMenuWork* menu, f32 width);
void mnSubMenuSetWidthOf(MnSubMenuWork* menu, f32 width);
void mnSubMenuSetHook(MnSubMenuWork* menu, MnSubMenuHook hook, void* param);
MnSubMenuWork* mnSubMenuCurrent();
void mnSubMenuForget();
