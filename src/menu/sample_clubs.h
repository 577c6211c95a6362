// The sample screen's clubs page: the clubs' emblems in a grid that scrolls
// through the whole club list, a cursor on the chosen club and its name
// between two arrows, a comparison of its first two players, and on CROSS a
// detail panel that fades in. Modal while open; TRIANGLE closes it.
#pragma once

#include "console/types.h"

inline constexpr u32 kMnClubPanelLayout = 0x10480;

void mnSampleClubsOpen();
int mnSampleClubsIsOpen();
void mnSampleClubsFrame();     // once a frame: closing when asked
int mnSampleClubsChosen();     // the chosen club's team id, or -1
void mnSampleClubsClose();
void mnSampleClubsForget();    // program start
