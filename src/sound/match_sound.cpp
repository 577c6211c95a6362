#include "sound/match_sound.h"

namespace { u32 gEnds = 0; }
void msndLoadVoiceBank() {}
int msndLoadStep() { return 0; }
void msndStartupA() {}
void msndStartupB(int) {}
void msndStart() {}
void msndBootStart() {}
void msndMatchStartFull() {}
void msndTraceGoalVoiceLanguage() {}
void msndMatchEnd() { gEnds++; }
u32 msndMatchEndCount() { return gEnds; }
