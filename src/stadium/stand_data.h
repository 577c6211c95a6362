// The stands as the crowd effects see them: crowd areas by stand, flag points,
// giant-flag grids, floodlight points and the flash spots a game mode supplies.
#pragma once

#include "console/types.h"

struct SceneBlock;

// A crowd area (64 bytes in the stand data): four corners in game units.
struct StandArea {
    f32 p[4][3];
    f32 facingX, facingZ;
    f32 value;
    u16 kinds;   // bit 0 flash spots, 1/2 banner places by variant, 5/6 launch edges
    u16 used;    // picked since the last full cycle
};
static_assert(sizeof(StandArea) == 64);

inline constexpr u32 kStandHeaderWords = 13;
inline constexpr int kMaxLightPoints = 28;

// Installs the stand data (empty block: none). Every list is checked against
// the block; a list that does not fit counts as empty.
void stsSetStandData(const SceneBlock& block);
int stsHasStandData();
void stsResetStandAreas();
u8 stsStandKinds(int stand);

int stsStandSupporters(int stand);
int stsStandCount(int variant, int stand);
StandArea* stsPickStandArea(int stand, u32 kindMask);
void stsRandomAreaPoint(f32* out, const StandArea* area);
int stsRandomCrowdPoint(f32* out, int stand);
int stsRandomAreaWithValue(int kindFlag, int stand, f32* out, f32* outValue);
int stsRandomEdgePoint(f32* out, f32* outFacing, int stand, u32 kindMask);
int stsFlagPointCount(int variant, int stand);
int stsFlagPoint(int variant, int stand, int i, f32* outPos, f32* outValue);
int stsGiantFlagGrid(int stand, const f32** outPoints);
int stsLightPointCount();
int stsLightPoint(int i, f32* outPos, f32* outSize, int* outGroup, int* outFlare);
// A list {u32 count (low 16 bits), 12-byte points}; null: none.
void stsSetFlashSpots(const void* list);
int stsRandomFlashSpot(f32* out);
