// Match team data: line-up stores, formation and tactics records of both sides, the option level.
#pragma once

#include "console/types.h"

void mtdSetOptionLevel(int level);
int mtdGetOptionLevel();
void lupRebuildForTeam(int side, u32 team);   // the side's ten line-up store records
void frmResetSide(int side);                  // formation slots 0xff, tactics fields 0 and 1
void frmClearTacticsBytes(int side);          // bytes 12 and 13 of the side tactics record
void frmSetFormationByte(int side, u8 value);
void frmSetComControlledBit(int side);
