// The points display's picture, drawn from its layout: the panel, this
// console's row, one row instance per further visible row at the list's
// anchors (name, label, points, the gain still to count and the icon), the
// line under the rows and the header with its title.
#pragma once

void lpdViewOpen();
void lpdViewRefresh();   // the rows' texts from the display's state
void lpdViewClose();
int lpdViewIsOpen();
// What a shown row's text says (field 0 name, 1 label, 2 points, 3 gain); null
// when that row or text is not drawn.
const char* lpdViewRowText(int row, int field);
