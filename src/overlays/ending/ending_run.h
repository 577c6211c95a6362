// The ending overlay's run entry and its queries: the award scene runs for a
// fixed number of frames, asking its crowd question in the first half.
#pragma once

#include "console/types.h"

inline constexpr s32 kNdoOverlay = 34;
inline constexpr s32 kNdoArea = 9;
inline constexpr u32 kNdoSceneFrames = 240;

int ndoRun();            // 1 once the scene has ended
int ndoQueryAsk();
int ndoQueryDone();
int ndoQueryDoneB();
void ndoPhaseNotify(int phase);
void ndoReset();
