#include "menu/menu_standins.h"

// The status icon layout is loaded by the common list; its icons come later.
void mnStatIconLoad() {}
void mnStatIconUnload() {}
