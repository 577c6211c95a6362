// Standard parts the menu system starts and stops that come with their own
// modules later: the jukebox now-playing line. The status icon's own header
// is menu/status_icon.h.
#pragma once

#include "menu/status_icon.h"

void mnJukeLogSetSub();
void mnJukeLogTerm();
