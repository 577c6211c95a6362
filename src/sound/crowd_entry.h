// The entry ceremony stream chain, the stadium ambience handlers and the
// crowd's excitement.
#pragma once

#include "console/types.h"

void crwdCueSetup();
void crwdAmbKickoff();
void crwdAmbReset();
void crwdAmbArmA();
void crwdAmbArmB();
void crwdAmbTick();
void crwdAmbPlayC();
void crwdAmbPlayB();
void crwdAmbStop();
void crwdAmbienceFrame();
int crwdEntryHold();
int crwdEntryLoop();
int crwdExcitementUpdate();
f32 crwdExcitement();

struct StadiumAmbienceView {
    u8 setUp, enabled, step;
    u32 timer, pending;
};
StadiumAmbienceView crwdAmbienceView();
int crwdEntryState();
