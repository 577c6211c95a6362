// Resident bridges to the league programme (area 5) and the competition
// overlay of area 13: each checks the game mode and the online guard it
// needs before it answers from block B or asks the overlay, so that code
// loaded in every mode may call them. And the placeholder entries.
#pragma once

#include "console/types.h"

inline constexpr u32 kSpecialPlayerId = 36867;

// A competition team's player values (team slot, player id).
u32 mdbPlayerValue4(u32 teamSlot, u32 playerId);
u32 mdbPlayerValue10(u32 teamSlot, u32 playerId);
u32 mdbPlayerValue8(u32 teamSlot, u32 playerId);
u32 mdbDynastyQuery(u32 playerId, u32 a, u32 b);

// Programme state.
u32 mdbProgAnswer();
int mdbProgFlag35764();
u8 mdbProgByte268604();
void mdbSetProgByte268604(u8 v);
u8 mdbProgByte267699();
void mdbSetProgByte267699(u8 v);
int mdbKnockoutRound4Slot();
u8 mdbRoundLabel();
u8 mdbSpecialPlayerPos();   // 255 absent

// Entry points without effect.
void mdbNoOpA(u8);
void mdbNoOpB(u8);
void mdbNoOpC(u8);
int mdbNoRecord();
int mdbZeroA();
int mdbZeroB();
int mdbZeroC();
int mdbZeroD();
int mdbZeroE();
void* mdbNullRecord();
void* mdbSpecialPlayerRecord();   // the player accessor's form of the null record
