// Each side's strategy record during a match, and the remapping of pad bits
// through a controller's strategy keys.
#pragma once

#include "console/types.h"

struct StrategyRecord {
    u8 modeBits;        // bits 0-2 the mode; side 0's bits 6-7: the field shared by both sides
    u8 level1, level2, level3;
    u8 teamByte4;
    u8 playerA, playerB;
    u8 slots[11][4];    // kind (0 empty), squad slot, value A, value B
};
static_assert(sizeof(StrategyRecord) == 51);

StrategyRecord* stgRecord(int side);   // null for a bad side
void stgReset(int side);
void stgResetAll();
void stgSetMode(int side, int mode);
void stgSetShared(int value);
int stgIsEnabled(int side);
void stgSetLevel1(int side, int value);
void stgSetLevel2(int side, int value);
void stgSetLevel3(int side, int value);
int stgLevel1(int side);
int stgLevel2(int side);
int stgLevel3(int side);
void stgSetTeamByte4(int side, int value);
int stgTeamByte4(int side);
void stgSetPlayerA(int side, int slot);
void stgSetPlayerB(int side, int slot);
int stgPlayerA(int side);
int stgPlayerB(int side);
void stgSetInstruction(int side, int kind, int slot, int valueA, int valueB, int index);
int stgInstructionKind(int side, int index);
int stgInstructionPlayer(int side, int index);
int stgFirstPlayer(int side);
int stgFirstKind5Player(int side);
int stgFirstKind23Player(int side);
int stgFirstKind4Reached(int side, int slot, int value);
int stgFirstKind3Reached(int side, int slot, int value);
int stgIsKind6Player(int side, int slot);
u32 stgRemapKeyBits(int controller, u32 mask);
