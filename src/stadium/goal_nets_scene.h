// The goal net in both goals of the scene: the goal records, the tinted
// palettes, the per-frame step and drawing, and the teardown.
#pragma once

#include "console/types.h"

struct GnetTieVertex;
struct GnetDrawRecord;

inline constexpr u32 kNetTexture = 10051, kTieTexture = 10050;
inline constexpr u32 kNetPalette[4] = {10900, 10901, 10902, 10903};

void stsSetupGoalNets();
void stsMakeNetPalettes();
void stsFreeNetPalettes();
void stsDriveGoalNets();
void stsDrawGoalNet(int goal, int detail);
void stsStopGoalNets();
void stsSetNetDrawFlag(u32 x);
f32* stsNetVertexEntry(int i);
GnetTieVertex* stsNetTieEntry(int i);
GnetDrawRecord* stsNetRecord(int detail);   // the shared records (null when absent)
// Goals drawn by the last drive, as bits (tests).
u32 stsNetsDrawnMask();
// The placement of a goal: scene units from net space.
void stsNetPlacement(int goal, f32* m16);
