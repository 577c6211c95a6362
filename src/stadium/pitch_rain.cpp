/*
 * Keeps one rain flag, stored as 0 or 1 whatever value is set.
 */
#include "stadium/pitch_rain.h"

namespace { int gRain = 0; }
int stsIsRainOnPitch() { return gRain ? 1 : 0; }
void stsSetRainOnPitch(int on) { gRain = on ? 1 : 0; }
