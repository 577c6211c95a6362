// What the wireless set-up shows on the screen: a title and a few text rows
// for the room list, the lobby, the team grid, the kit select, the
// environment, the cursor lock and the Vuroduz stages (the stage screen, the
// alternate table, the auction and the pairing order), drawn from the same
// state the pad and the peers move.
#pragma once

#include "console/types.h"

inline constexpr int kSetupViewRows = 14, kSetupViewChars = 96;
struct SetupViewText {
    int rows = 0;   // 0: the step shows nothing of its own
    char row[kSetupViewRows][kSetupViewChars] = {};
};

struct TextObj;
// Text rows on the screen in the set-up's font and place; a row is made
// again only when its text changes, and none without the font.
struct SetupViewRows {
    TextObj* row[kSetupViewRows] = {};
    SetupViewText shown;
    u8 layer = 0;   // the draw layer; 1 where no screen draws layer 0
};
void s1oRowsShow(SetupViewRows& rows, const SetupViewText& text);
void s1oRowsHide(SetupViewRows& rows);
// Appends a row (printf form); rows past the last are dropped.
void s1oRowAdd(SetupViewText& v, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The text of the set-up step `step` for a console in role `role` (1 host).
SetupViewText s1oSetupViewText(int step, int role);
// Once a frame: shows the step's text, or hides it.
void s1oSetupViewFrame(int step, int role);
void s1oSetupViewClose();
