/*
 * Reads a side's team slot from companion bytes 48 and 49, and a condition from an entry's low
 * four bits: 0x2B gives 11.
 */
#include "competition/condition_source.h"

#include "competition/mode_blocks.h"

namespace {
constexpr u32 kConditionByte = 16;   // in a squad entry
}

u32 mdbSideTeamSlot(int side) {
    const u8* c = mdbCompanion();
    return c ? c[48 + (side & 1)] : 255;
}

int mdaPlayerCondition(u32 teamSlot, u32 squadSlot) {
    const u8* e = squadSlot < kSquadSize ? mdaSquadEntry(teamSlot, squadSlot) : nullptr;
    return e ? e[kConditionByte] & 15 : 0;
}
