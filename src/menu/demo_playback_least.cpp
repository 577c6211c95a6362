/*
 * Reduces the list number modulo 7 and only logs it.
 */
#include "menu/demo_playback_least.h"

#include "console/log.h"

void mnDemoPlaybackStart(u32 list) { logf("menu: presentation list %u (not played)", list % 7); }
