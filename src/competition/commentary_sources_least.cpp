/*
 * Fixed answers whatever the arguments: no record, outlook 0, both sides 255.
 */
#include "competition/commentary_sources_least.h"

u8* compFixtureRecord(u32, u32, u32) { return nullptr; }
u8 compOutlook(u32) { return 0; }
void mdbTeamSlotPair(u8 out[2]) { out[0] = out[1] = 255; }
