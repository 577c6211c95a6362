// Least form of the main menu mode's menu screen word; the main menu mode
// replaces it.
#pragma once

int mstMenuScreen();
