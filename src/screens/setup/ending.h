// The ending sequence: the award scene after a competition stage, run by the
// ending overlay from inside a match or as flow mode 14, and the predicates
// the commentary and the crowd sound ask about it.
#pragma once

#include "console/types.h"

// The ending sequence's focus: what the scene follows and on which side.
struct EndingFocus {
    u8 kind;      // 0 a match focus, 1 an actor of the career mode; 255 none
    u8 actorA;
    u8 actorB;
    u8 byte3;     // the scene the debug start asks for
    u8 side;      // 0 or 1
};
EndingFocus* mstEndingFocus();
// Byte 0: 1 when the stage's ending scene is shown; byte 1 cleared as flow
// mode 14 starts.
u8* mstEndingScene();
u8 mstEndingPhase();
void mstEndingPhaseSet(u8 phase);   // tests and the debug start
void mstEndingAuxSet(u8 value);
u8 mstEndingAux();

int mstEndingStep();                // 0 running, 1 done
void mstEndingReset(int side);
void flowModeEnding();              // flow mode 14
int mstEndingNeeded();
int mstEndingIsRunning();
int mstEndingAsk();
int mstEndingAskDone();
int mstEndingAskDone2();
void mstEndingNotify();
void mstEndingFocusSet(int actor, int side);
void mstEndingFocusSetActor(int kind, int actor, int side);
void mstEndingFocusSetByte3(u8 value);
int mstEndingSide();
int mstEndingFocusActorB();
int mstEndingFocusByte3();

// The match handler table the engine polls the ending through.
using EndingHandler = int (*)(int);
const EndingHandler* mstEndingHandlers();

// What flow mode 14 needs of the program: the match start values.
struct EndingHooks {
    int (*startValues)();
};
void mstSetEndingHooks(const EndingHooks& hooks);
