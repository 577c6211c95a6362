// The message window: a double-buffered framed dialog with titles, lines and
// choices or a gauge, and a corner icon. The owner updates it each frame,
// steers its cursor and deletes it once it reports closed.
#pragma once

#include "console/types.h"
#include "menu/box_parts.h"
#include "menu/window_frame.h"
#include "menu/window_items.h"

struct Widget;
struct Sprite;
struct MnCmncsrWork;
struct MnTeamImgSet;

inline constexpr int kMnWindowFont = 38;   // the menu font set's small scaled face
inline constexpr int kMsgWinTitles = 2;
inline constexpr int kMsgWinLines = 8;
inline constexpr int kMsgWinChoices = 10;
inline constexpr u32 kMsgWinTextSize = 512;
inline constexpr f32 kMsgWinDepth = 1100.0f;

// Entry 0 the title, 1..8 the lines, 9..18 the choices; entry 19 holds the spacing.
struct MnMsgWinData {
    MnTextRef title;
    MnTextRef lines[kMsgWinLines];
    MnTextRef choices[kMsgWinChoices];
    f32 spacing[3];   // before the lines, before the choices or gauge, after the contents
};

struct MnMsgWinDataAlt {
    MnMsgItemRef titles[kMsgWinTitles];
    MnMsgItemRef lines[kMsgWinLines];
    MnTextRef choices[kMsgWinChoices];
    f32 spacing[3];
};

struct MnMsgWinChoice {
    MnMsgItem item;
    MnBoxPart box;
};

struct MnMsgWinPage {
    MnMsgItem titles[kMsgWinTitles];
    MnMsgItem lines[kMsgWinLines];
    MnMsgWinChoice choices[kMsgWinChoices];
    f32 gaugeRatio;
    Sprite* gauge[2];   // track, fill
    MnBoxPart gaugeBox;
    u8 titleCount, lineCount, choiceCount;
    u8 hasGauge;
    MnCmncsrWork* cursor;
    f32 spacing[3];
};

struct MnMsgWinWork {
    u8 state;        // 0 created, 1-2 opening, 3 open, 4 re-placing, 5-6 closing, 7 closed
    u8 redraw;
    u8 cursorMoved;
    u8 keepEasyHelp;
    u8 easyHelpHidden;
    u8 extrasVisible;
    u8 instant;
    s8 font;
    s8 front;
    s8 cursor;
    MnWinFrame frame;
    Widget* groups[3];   // 0 boxes, gauge box, cursor; 1 texts and sprites; 2 the corner icon
    Widget* itemSprites;
    MnMsgWinPage pages[2];
    u32 iconEnabled;
    Widget* iconWidget;
    Sprite* icon;
    u32 iconVariant;
    u32 marksApplied;
    s8 titleMarkMode, lineMarkMode;
    s8 titleMarkSlot, lineMarkSlot;
};

MnMsgWinWork* mnMsgWinCreate(int font);
MnMsgWinWork* mnMsgWinCreateByZ(int font, f32 z);
s32 mnMsgWinDelete(MnMsgWinWork* w);

void mnMsgWinSetData(MnMsgWinWork* w, const MnMsgWinData* data);
void mnMsgWinSetDataAlt(MnMsgWinWork* w, const MnMsgWinDataAlt* data);
int mnMsgWinSetDataOpen(MnMsgWinWork* w, const MnMsgWinData* data);
int mnMsgWinSetDataAltOpen(MnMsgWinWork* w, const MnMsgWinDataAlt* data);
int mnMsgWinSetLine(MnMsgWinWork* w, int front, int line, const char* text);
int mnMsgWinSetLineFlags(MnMsgWinWork* w, int line, u8 flags);
int mnMsgWinSetLineOffset(MnMsgWinWork* w, int line, const f32* offset);
// A picture line of the back page as a position glyph (cell 0..23) or as a
// team's emblem from a team image set; 0 when the line is no picture.
int mnMsgWinSetLineGlyph(MnMsgWinWork* w, int line, int cell);
int mnMsgWinSetLineEmblem(MnMsgWinWork* w, int line, MnTeamImgSet* set, u32 team);
int mnMsgWinSetTitleColor(MnMsgWinWork* w, int front, int slot, const u8* rgba);
int mnMsgWinSetLineColor(MnMsgWinWork* w, int front, int slot, const u8* rgba);
int mnMsgWinSetChoiceColor(MnMsgWinWork* w, int front, int slot, const u8* rgba);
void mnMsgWinAddGauge(MnMsgWinWork* w);
int mnMsgWinSetGaugeVisible(MnMsgWinWork* w, int on);
void mnMsgWinSetGaugeRatio(MnMsgWinWork* w, f32 ratio);
void mnMsgWinSetIconKind(MnMsgWinWork* w, int variant);
void mnMsgWinShowIcon(MnMsgWinWork* w);

void mnMsgWinOpen(MnMsgWinWork* w);
void mnMsgWinOpenStd(MnMsgWinWork* w);
void mnMsgWinOpenExpand(MnMsgWinWork* w);
void mnMsgWinClose(MnMsgWinWork* w);
void mnMsgWinCloseAlt(MnMsgWinWork* w);
void mnMsgWinCloseCollapse(MnMsgWinWork* w);   // the closing by collapse of state 5
void mnMsgWinSetInstant(MnMsgWinWork* w, int on);
void mnMsgWinSetKeepEasyHelp(MnMsgWinWork* w, int on);

void mnMsgWinSetRect(MnMsgWinWork* w, const f32* rect);
int mnMsgWinMoveBy(MnMsgWinWork* w, const f32* delta);
int mnMsgWinSetPos(MnMsgWinWork* w, const f32* pos);
void mnMsgWinSetPlace(MnMsgWinWork* w, int mode);
void mnMsgWinSetCollapseMode(MnMsgWinWork* w, int mode);
void mnMsgWinSetFrameStyle(MnMsgWinWork* w, int style);
void mnMsgWinSetCollapsedRect(MnMsgWinWork* w, const f32* rect);
void mnMsgWinSetLayer(MnMsgWinWork* w, int layer);
void mnMsgWinSetVisible(MnMsgWinWork* w, int on);
void mnMsgWinSetDimVisible(MnMsgWinWork* w, int on);
int mnMsgWinIsVisible(const MnMsgWinWork* w);
f32* mnMsgWinGetCurrentRect(const MnMsgWinWork* w, f32* out);

void mnMsgWinSetCursor(MnMsgWinWork* w, int n);
void mnMsgWinUpdate(MnMsgWinWork* w);
int mnMsgWinGetStat(const MnMsgWinWork* w);   // 0 not opened, 1 opening, 2 open, 3 closing, 4 closed; -1 none

// The callers' second names.
inline void mnMsgWinSetColor(MnMsgWinWork* w) { mnMsgWinShowIcon(w); }
inline int mnMsgWinSetArrowsVisible(MnMsgWinWork* w, int on) { return mnMsgWinSetGaugeVisible(w, on); }
inline void mnMsgWinAddArrows(MnMsgWinWork* w) { mnMsgWinAddGauge(w); }
// The install dialogs' placement: a collapse mode with the window's rectangle,
// and the frame's placement mode.
void mnMsgWinSetInnerPlace(MnMsgWinWork* w, int mode, f32 x, f32 y, f32 width, f32 height);
void mnMsgWinSetFramePlace(MnMsgWinWork* w, int mode);

// Inspection (the install's checks, tests): texts of a page's slots, the page's choice count.
const char* mnMsgWinLineText(const MnMsgWinWork* w, int front, int line);
const char* mnMsgWinChoiceText(const MnMsgWinWork* w, int front, int slot);
int mnMsgWinChoiceCount(const MnMsgWinWork* w, int front);
