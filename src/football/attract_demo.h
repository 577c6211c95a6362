// The attract demonstration (flow mode 13): the start hub's demonstration kind
// picks one of three variants (the players' entrance, a match between two
// clubs the set-up overlay chooses, a presentation the match engine plays from
// a list of files), which runs to its end and hands back to the start hub.
// While the program's attract switch is off (the default for now) the mode
// hands back at once.
#pragma once

#include "console/types.h"

enum AtrVariant : u8 { ATR_ENTRANCE, ATR_MATCH, ATR_PLAYBACK, ATR_NONE };

struct AttractState {
    u8 variant;
    u8 step;
    u8 prepStep;
    u8 teardownStep;
    u16 playFrames;     // frames of live play the match variant counted
    u32 soundId;        // the playback variant's sound
    u8 savedCameraA, savedCameraB;
    u8 loadingClosed;   // the match variant has closed the Now-Loading screen
};

// What the demonstration needs of the program's spine.
struct AtrHooks {
    void (*modeMatch)();                 // the match mode's frame
    int (*startValues)();                // the match start values
    int (*transition)(int dir, int speed);
};
void atrSetHooks(const AtrHooks& hooks);

void flowModeAttract();
int atrIsMatchDemo();
int atrIsEntranceDemo();
int atrPrepare();      // 1 when done
int atrTeardown();     // 1 when done
int atrEntranceDemo(); // 1 when the variant has ended
int atrMatchDemo();
int atrPlaybackDemo();

AttractState& atrState();
void atrResetForTest();
