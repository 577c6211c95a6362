// Least form until the in-match screens' hook lands: nothing to hide or show.
#include "overlays/game/area9_screen_hooks.h"

void a9oScreenHook(int) {}
