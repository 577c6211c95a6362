// The ending overlay's run entry and its queries: the award scene runs its
// moments in order, asks for the commentator's last word near its end and
// ends once told so, or at its last frame.
#pragma once

#include "console/types.h"

inline constexpr s32 kNdoOverlay = 34;
inline constexpr s32 kNdoArea = 9;

// The scene's moments, in frames from its first.
namespace ndo {
inline constexpr u32 kOpen = 1, kGather = 90, kWinners = 210, kVoice = 330, kVoiceEnd = 420, kCrowdB = 450,
                     kCrowdBEnd = 570, kCrowdC = 600, kLift = 720, kLap = 840, kVisitors = 960, kMedals = 1080,
                     kClosing = 1200, kAsk = 1320, kCrowdDone = 300, kCrowdDoneB = 1260, kLast = 1800;
}

int ndoRun();            // 1 once the scene has ended
int ndoQueryAsk();       // 1 once the scene asks for the commentator's last word
int ndoQueryDone();
int ndoQueryDoneB();
void ndoPhaseNotify(int phase);
void ndoReset();
u32 ndoSceneFrame();     // 0 outside the scene
void ndoSceneSeek(u32 frame);   // tests: the scene at a given frame
