#include "menu/menu_system.h"

void mnSysInit() {}
void mnTaskRunBeginList() {}
