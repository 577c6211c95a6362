// The match rules record: rule kind, per-side levels, the squad size and
// substitution limits, rule slots with callbacks and the two-legged tie.
#pragma once

#include "console/types.h"

inline constexpr u32 kMatchRulesSize = 344;
inline constexpr s16 kRuleUnset = 0x7fff;

enum MatchRuleKind : u8 { RULES_NONE = 0, RULES_SLOTS = 1, RULES_TWO_LEG = 2 };

// (side, goals of side 0, goals of side 1) -> non-zero when the condition holds.
using MrlSlotCallback = int (*)(int side, int goals0, int goals1);

u8* mrlRecord();   // the 344-byte record, in console memory

void mrlReset();
void mrlStartSlotRules();
void mrlStartTwoLegTie(int tieFlag, int awayGoalRule, int resultFlag, int goals0, int goals1, int secondArg);

void mrlInitSlot(int side, int slot, int state);
void mrlSetSlotValuesA(int side, int slot, int first, int second);
void mrlSetSlotValuesB(int side, int slot, int first, int second);
void mrlSetSlotFlagA(int side, int slot, int flag);
void mrlSetSlotFlagB(int side, int slot, int flag);
int mrlSlotActiveA(int side, int slot);
int mrlSlotActiveB(int side, int slot);
int mrlSlotValueA(int side, int slot, int which);
int mrlSlotValueB(int side, int slot, int which);
int mrlSlotState(int side, int slot);
void mrlSetSlotCallbackA(int slot, MrlSlotCallback fn);
void mrlSetSlotCallbackB(int slot, MrlSlotCallback fn);
int mrlTieWinner(int side, int slot, int own, int opponent);
int mrlCallSlotCheck(int side, int slot, int own, int opponent);

int mrlSideSlotCount(int side);
void mrlSetSideSlotCount(int side, int count);
int mrlSideByte(int side);
void mrlSetSideByte(int side, int value);
int mrlFirstLegGoals(int side);
int mrlIsSecondLeg();
int mrlHasTie();
int mrlAwayGoalRule();
int mrlTieSecondFlag();
int mrlIsTwoLegTie();
int mrlKind();

void mrlSetDerbyLevel(int level);
int mrlDerbyLevel();
// The word of the rules area that mode code stores: value A (the presentation
// compares it with 1).
int mrlRuleWord();
int mrlHasDerby();
void mrlSetSideFieldA(int side, int value);
int mrlSideFieldA(int side);
void mrlSetSideFieldB(int side, int value);
int mrlSideFieldB(int side);
void mrlSetByte3(int value);
int mrlByte3();
void mrlSetByte4(int value);
int mrlByte4();
void mrlSetByte5(int value);
int mrlByte5();
void mrlSetSideByte318(int side, int value);
int mrlSideByte318(int side);
void mrlSetSideByte320(int side, int value);
void mrlSetByte339(u8 value);
u8 mrlGetByte339();
void mrlSetWord340(u32 value);
u32 mrlWord340();
u32 mrlGetWord340();   // the same as mrlWord340
void mrlSetByte342(u8 value);
u8 mrlByte342();
void mrlSetValueA(u32 value);
u32 mrlValueA();
void mrlSetValueB(u32 value);
u32 mrlValueB();
void mrlNop();

// The forfeit of the game work block: the tie winner test gives the match to
// the side that did not forfeit.

// The eleven block flags of an 82-byte formation block (bytes 80 and 81).
int frmSlotFlag(const u8* block, int n);
void frmSetSlotFlag(u8* block, int n, int value);
void frmInitSlotBytes(u8* block);
