// The area-9 overlays' hooks around a set-up screen that a runner shows in
// their place: 0 before the screen, 1 after it.
#pragma once

void a9oSideScreenHook(int when);   // the side select in a match in progress
void a9oScreenHook(int when);       // the strategy keys and the menu toolkit screens
// 1 once the overlay is ready for the fade back after a side select in a match.
int a9oSideScreenReady();
