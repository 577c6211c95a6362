// The sample screen's clubs page: the clubs' emblems in a grid that scrolls
// through the whole club list, a cursor on the chosen club and its name
// between two arrows. Modal while open; TRIANGLE closes it.
#pragma once

#include "console/types.h"

void mnSampleClubsOpen();
int mnSampleClubsIsOpen();
void mnSampleClubsFrame();     // once a frame: closing when asked
int mnSampleClubsChosen();     // the chosen club's team id, or -1
void mnSampleClubsClose();
void mnSampleClubsForget();    // program start
