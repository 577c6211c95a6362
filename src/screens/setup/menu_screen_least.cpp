/*
 * Gives screen 0 on each call and keeps no state.
 */
#include "screens/setup/menu_screen_least.h"

int mstMenuScreen() { return 0; }
