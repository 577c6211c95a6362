// The help window: a framed column of items that scrolls in 22-pixel rows
// behind a clip with a scroll bar; and the scroll help, the modal help popup
// built on it with its own task, pad handlers, guide entry and sounds.
#pragma once

#include "console/types.h"
#include "menu/window_frame.h"
#include "menu/window_items.h"

struct Widget;
struct MnClipWin;
struct MnTask;

struct MnHelpWinPage {
    MnMsgItem* items;
    s32 count;
};

struct MnHelpWin {
    u8 state;        // 0 idle, 1 opening by expansion, 2 by fade, 3 open, 4 closing by collapse, 5 by fade, 6 closed
    u8 dirty;
    u8 keepEasyHelp;
    u8 easyHelpFaded;
    u8 font;
    s8 front;
    u8 spare[2];
    f32 position;    // pixels scrolled
    f32 target;
    MnWinFrame frame;
    Widget* group;
    Widget* itemSprites;
    MnClipWin* clip;
    Widget* scrollBar;
    MnHelpWinPage pages[2];
};

struct MnScrollHelpData {
    const MnTextRef* const* refs;
    s32 count;
};
struct MnHelpWinEntries {
    const MnMsgItemRef* entries;
    s32 count;
};

MnHelpWin* mnHelpWinCreate(int font);
void mnHelpWinDelete(MnHelpWin* w);
void mnHelpWinSetText(MnHelpWin* w, const MnScrollHelpData* data);
void mnHelpWinSetEntries(MnHelpWin* w, const MnHelpWinEntries* entries);
void mnHelpWinOpen(MnHelpWin* w);
void mnHelpWinOpenAlt(MnHelpWin* w);
void mnHelpWinClose(MnHelpWin* w);
void mnHelpWinCloseAlt(MnHelpWin* w);
void mnHelpWinSetRect(MnHelpWin* w, const f32* rect);
void mnHelpWinSetPlace(MnHelpWin* w, int mode);
void mnHelpWinSetCollapseMode(MnHelpWin* w, int mode);
void mnHelpWinSetStyle(MnHelpWin* w, int style);
int mnHelpWinScrollUp(MnHelpWin* w);
int mnHelpWinScrollDown(MnHelpWin* w);
void mnHelpWinSetZ(MnHelpWin* w, f32 z);
void mnHelpWinUpdate(MnHelpWin* w);
int mnHelpWinGetStat(const MnHelpWin* w);

void mnScrollHelpSetSub(const MnScrollHelpData* data);
void mnScrollHelpClose();
int mnScrollHelpIsOpen();
void mnScrollHelpSetRect(const f32* rect);
void mnScrollHelpSetPadNo(int pad);
void mnScrollHelpSetZ(f32 z);
MnHelpWin* mnScrollHelpWindow();   // the open popup's window, or null
int mnScrollHelpTaskInit(void* work, u32 param, MnTask* task);
int mnScrollHelpTaskMain(void* work);
int mnScrollHelpTaskEnd(void* work);
int mnScrollHelpOnUp(int pad, int bit, int kind, int slot);
int mnScrollHelpOnDown(int pad, int bit, int kind, int slot);
int mnScrollHelpOnClose(int pad, int bit, int kind, int slot);
void mnScrollHelpGuide0();
void mnScrollHelpGuide1();
void mnScrollHelpGuide2();
void mnScrollHelpForget();   // program start
