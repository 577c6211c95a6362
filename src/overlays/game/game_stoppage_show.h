// A stoppage seen on the pitch while the match itself stands: what the players
// and the ball were doing as play stopped is kept, the players come to a stop
// and turn to the scene's subject under a close-up, the picture fades to black
// at its end, and then what was kept is put back, so that the match goes on
// exactly as it does when the stoppage is not shown.
#pragma once

#include "console/types.h"

struct GmoEngine;

enum GmoShowKind : u8 { GMO_SHOW_NONE, GMO_SHOW_TREATMENT, GMO_SHOW_CHANGE };

// Keeps the state and frames the subject (an actor id) close up.
void gmoShowBegin(GmoShowKind kind, u8 subject);
// One step of the show: the players settle round the subject; with fadeOut
// the picture fades to black. In the restart phase, where play does not step
// the players' motions, the show steps them itself.
void gmoShowStep(bool fadeOut, bool restartPhase);
// The show is over: at the next step's start, before anything else of the
// match steps, the kept state is put back (under the black picture).
void gmoShowEnd();
// The start of a match step: a show that is over puts back what it kept.
void gmoShowStepStart();
// The show that runs (until its state is back), GMO_SHOW_NONE when none.
GmoShowKind gmoShowRunning();
// The match's phase as the crowd and the commentary watch it: a stoppage
// shown in play is the restart it stands for.
s32 gmoWatchedPhase();
// A match's start or end: no show runs.
void gmoShowReset();
// Steps of the restart's fade to black, which a show that ends in a restart
// takes in at its end.
inline constexpr u32 kGmoShowFadeSteps = 20;
