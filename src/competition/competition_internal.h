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
// A match's result counted in, for two teams the caller has checked.
void applyResult(u32 round, u32 stage, u8 home, u8 away, u8* entries);

}  // namespace compint
