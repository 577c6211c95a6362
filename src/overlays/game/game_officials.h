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
