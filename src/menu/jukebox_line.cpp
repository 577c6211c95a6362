#include "menu/menu_standins.h"

// The now-playing line shows nothing until the song announcements come.
void mnJukeLogSetSub() {}
void mnJukeLogTerm() {}
