// The points display's picture, drawn from its layout: the panel, this
// console's row, one row instance per further visible row at the list's
// anchors (name, label, points, the gain still to count and the icon), the
// line under the rows and the header with its title.
#pragma once

#include "console/types.h"

struct Widget;
struct MnCmncsrWork;
struct MnMsgWinWork;

void lpdViewOpen();
void lpdViewRefresh();   // the rows' texts from the display's state
void lpdViewClose();
int lpdViewIsOpen();
// What a shown row's text says (field 0 name, 1 label, 2 points, 3 gain); null
// when that row or text is not drawn.
const char* lpdViewRowText(int row, int field);

// The scroll bar's root and group (once), and the bar at a screen rectangle
// with its thumb scaled to the share of rows shown.
void lpdNewRoot();
Widget* lpdNewScrollBar(int style, const f32* rect, f32 scale);
void lpdViewShow();         // the instances, the bar, the cursor and the header
void lpdViewHideCursor();   // the cursor and the header
void lpdViewSetPanelFrame(int frame);
void lpdViewSetCursorState(int state);
// The window that tells the points the other consoles sent.
void lpdViewOpenRecord();
void lpdViewCloseRecord();
Widget* lpdViewScrollBar();
MnCmncsrWork* lpdViewCursor();
MnMsgWinWork* lpdViewRecord();
