// The main menu's side of the screens it opens from its options: whether it
// accepts a screen's request to close, and the leave entry that hands the
// screen back to it.
#pragma once

int sloQueryState(int pad);   // 1 once the menu accepts the request
void sloLeave();              // the screen is done: the menu takes over again
int sloTakeLeave();           // 1 once after each leave
