// Menu resource lists, the standard menu parts and the button guide.
#pragma once

#include "console/types.h"

void mnResListLoadBoot();
void mnResListLoadCommon();
void mnPartsInit();
void mnBootInitA(int a, int b);   // the two menu start-ups of the boot load
void mnBootInitB();
void mnBtnGuideInit();            // button guide start-up
int mnPartsReady();
