// The entrance's cue table, step and flag words, and its stream answers, as
// the crowd's entry ceremony reads them.
#pragma once

#include "console/types.h"

inline constexpr u32 kEnoCueSlots = 16;

struct OvlArea9CueTable {
    u8 cues[kEnoCueSlots];
    u8 index;        // the current cue is cues[index]
    u8 pad[3];
    u32 step;        // step word
    u32 flag;        // flag word: non-zero while the entrance runs
};

OvlArea9CueTable* enoCueTable();   // null unless the entrance is resident
int enoEntryPhase();               // 0-8
int enoStepDone(u32 index);
s32 enoStreamFor(int kind);        // stream file id, negative none
int enoCueActive(u8 cue, u8 index);
// 1 once the match's entrance has its stadium and both teams up (the show
// waits for them).
int enoSceneIsUp();
// One frame of the entrance's short sample show (cue bytes 4, 1, 6, 15 in
// turn); 1 once it is over.
int enoShowFrame();
