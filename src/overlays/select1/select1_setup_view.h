// What the wireless set-up shows on the screen: a title and a few text rows
// for the room list, the lobby, the team grid, the kit select and the
// environment, drawn from the same state the pad moves.
#pragma once

#include "console/types.h"

inline constexpr int kSetupViewRows = 12, kSetupViewChars = 96;
struct SetupViewText {
    int rows = 0;   // 0: the step shows nothing of its own
    char row[kSetupViewRows][kSetupViewChars] = {};
};

// The text of the set-up step `step` for a console in role `role` (1 host).
SetupViewText s1oSetupViewText(int step, int role);
// Once a frame: shows the step's text, or hides it.
void s1oSetupViewFrame(int step, int role);
void s1oSetupViewClose();
