// The points display's picture, made of the menu toolkit's parts: a box and a
// line of text per visible row (name, label, points and the gain still to
// count), the header with its title and the line under the rows.
#pragma once

void lpdViewOpen();
void lpdViewRefresh();   // the rows' texts from the display's state
void lpdViewClose();
int lpdViewIsOpen();
