/*
 * Holds one port word that a setter replaces and reads return.
 */
#include "console/gpio.h"

namespace {
u32 gPort = 0;
}

u32 sceGpioPortRead() { return gPort; }
void gpioSetPort(u32 value) { gPort = value; }
