// Mode data blocks of the competitions and the career (block A).
#pragma once

#include "competition/league_bridges.h"
#include "console/types.h"

u16 mdaCareerPlayerId();        // competition/career_record
void mdaCareerStartHooks();       // the career's own start hooks
int mdaCareerSide();              // the career player's side
// The career player's position byte in block A's player record.
void mdaSetCareerPosition(u8 category);
u8 mdaCareerPosition();
u8 mdaModeTeamFirstSlot();
u8 mdaMatchupSlot(int which);
u32 mdaModePlayer();              // the mode's player for the current event

// Block A's answers to the football database. No career block is kept yet, so
// block A is never active and every query gives its "absent" value.
int mdaIsActive();   // competition/mode_blocks
u8 mdaCareerPlayerFlag();       // competition/career_record
void* mdaCareerPlayerRecordLocal();
