// What the competition record's modules share inside the folder.
#pragma once

#include "console/types.h"

namespace compint {

u8* stageAt(u8* record, u32 stage);
// The record through block A's third pointer word, which the fixture,
// round-state and current-stage readers go through.
u8* recordByWord();
// Team i's decided bit for round r, read without marking free rounds.
bool decidedBit(u32 index, u32 round);

}  // namespace compint
