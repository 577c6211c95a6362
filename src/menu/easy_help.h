// EasyHelp: the one-line help bar at the bottom of the screen.
#pragma once

void mnEasyHelpInitMain();
void mnEasyHelpTerm();
