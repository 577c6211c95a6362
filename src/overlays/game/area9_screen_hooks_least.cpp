// Least forms until the in-match screens' hooks land: nothing to hide or show.
#include "overlays/game/area9_screen_hooks.h"

void a9oSideScreenHook(int) {}
void a9oScreenHook(int) {}
int a9oSideScreenReady() { return 1; }
