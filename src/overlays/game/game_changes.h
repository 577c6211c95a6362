// The engine's changes as the resident side keeps them: the substitution
// records of the side's team record and how long a change stays told.
#pragma once

#include "console/types.h"

struct GmoEngine;

// A change made goes into the side's substitution records at its entry index
// (incoming and outgoing slots, the minute, the code of the place taken) and
// the index moves past it; the planned changes still pending follow it, the
// one for the outgoing player used up.
void gmoChangeRecordWrite(u32 team, u8 in, u8 out, u8 place);
// The restart kick: the changes are made. Changes between periods stay told
// into the new period's first seconds, until its next restart kick at most.
void gmoChangesAtKick(GmoEngine* e, bool periodKickoff);
// 1 while the changes are told.
int gmoChangesOpen(const GmoEngine* e);
// Seconds of play a change between periods stays told after the kick-off.
inline constexpr u32 kGmoBreakChangeSeconds = 10;
