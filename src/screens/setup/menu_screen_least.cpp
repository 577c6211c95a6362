#include "screens/setup/menu_screen_least.h"

namespace {
u8 gScreen = 0;
}

u8 mstMenuScreen() { return gScreen; }
void mstSetMenuScreen(u8 screen) { gScreen = screen; }
