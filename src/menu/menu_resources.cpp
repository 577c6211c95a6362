#include "menu/menu_resources.h"

namespace { int gParts = 0; }
void mnResListLoadBoot() {}
void mnResListLoadCommon() {}
void mnPartsInit() { gParts = 1; }
void mnBootInitA(int, int) {}
void mnBootInitB() {}
void mnBtnGuideInit() {}
int mnPartsReady() { return gParts; }
