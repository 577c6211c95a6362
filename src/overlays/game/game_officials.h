// The match engine's four official slots (referee, two assistants, fourth
// official): header, appearance, parameters and kit value, and the referee's
// character built from slot 0.
#pragma once
#include "console/types.h"

inline constexpr u32 kGmoOfficialSlots = 4;

// Each gives slot 0-3's destination, null for other slots.
u8* gmoOfficialHeader(u32 slot);       // 20 bytes
u8* gmoOfficialAppearance(u32 slot);   // 44 bytes
u8* gmoOfficialParams(u32 slot);       // 36 bytes
u32* gmoOfficialKit(u32 slot);

// Actor 0 takes slot 0's look; its model is asked for again.
void gmoBuildReferee();
void gmoOfficialsResetForTest();

// The referee on the pitch, one logic step: hidden by every kick-off's set-up,
// he comes on at his place beside the ball and then keeps a few metres off it
// on the side of the pitch away from the nearer touch line, facing play.
void gmoRefereeStep();
// Where the referee makes for with the ball at (bx, bz), in match units.
void gmoRefereePlace(f32 bx, f32 bz, f32* x, f32* z);
