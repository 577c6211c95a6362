/*
 * Gives the effect start-up calls empty bodies, so they change nothing.
 */
#include "stadium/stadium_effects.h"

void stfxInit() {}

void stfxSetEffectBuffer() {}
