// The standard parts the menu system starts and stops: the status icon and
// the jukebox now-playing line.
#pragma once

#include "menu/jukebox_log.h"
#include "menu/status_icon.h"
