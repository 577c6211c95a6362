#include "overlays/game/area9_options.h"

// The in-match screens behind these entries are not built: each finishes at once.
int a9oOptionsEntry1(s32, s32, s32, s32) { return 1; }
int a9oOptionsEntry2(s32, s32, s32, s32) { return 1; }
int a9oOptionsEntry3(s32, s32, s32, s32) { return 1; }
