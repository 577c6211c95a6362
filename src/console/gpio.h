// The general-purpose input port: a word of switches the program reads.
// Bit 6 offers every match camera type; it is a setting of this console.
#pragma once

#include "console/types.h"

u32 sceGpioPortRead();
void gpioSetPort(u32 value);
