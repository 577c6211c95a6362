// Standard parts the menu system starts and stops that come with their own
// modules later: the status icon and the jukebox now-playing line.
#pragma once

void mnStatIconLoad();
void mnStatIconUnload();
void mnJukeLogSetSub();
void mnJukeLogTerm();
