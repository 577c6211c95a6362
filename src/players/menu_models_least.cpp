// Least forms until the menu's player models land: the menu holds none.
#include "players/menu_models.h"

void mmsResetAll() {}
void mmsReleaseAll() {}
