#include "match/match_runtime.h"

namespace { MchFrameHook* gHooks = nullptr; }
void mchUpdateElapsedTime() {}
void mchMeasureFrameLag() {}
void mchSetMatchWords(u32, u32) {}
MchFrameHook* mchGetFrameHooks() { return gHooks; }
void mchSetFrameHooks(MchFrameHook* table) { gHooks = table; }
