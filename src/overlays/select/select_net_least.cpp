/*
 * Answers 0 as the header title, whatever the menus show.
 */
#include "overlays/select/select_net_least.h"

u32 sloHeaderTitle() { return 0; }
