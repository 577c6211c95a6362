// The formation screen's board: layout 0x1026F (0x10270 in network play) over its language texture,
// with a mark for each of the home side's eleven at its formation place.
#pragma once

#include "console/types.h"

struct LayoutInst;

// Shows the board when the screen's layout is loaded; 1 when it is up.
int fmoBoardOpen();
// Places the marks again from the side's current formation.
void fmoBoardRefresh();
void fmoBoardClose();
// The board's instance (0) or mark n's (1-11); null while the board is down.
LayoutInst* fmoBoardPart(int n);
