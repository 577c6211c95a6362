// The career's knock-out cups: up to ten brackets in block A, built for any
// number of teams, with their play order and the questions asked of them.
#pragma once

#include "console/types.h"

inline constexpr u32 kCupBracketOffset = 24558;
inline constexpr u32 kCupBracketSize = 6616;
inline constexpr u32 kCupMax = 10;
inline constexpr u32 kCupSlots = 239;
inline constexpr u32 kCupPlayOrder = 478;
inline constexpr u32 kCupTeamTable = 170;
inline constexpr u32 kCupPlayOrderOffset = 2;
inline constexpr u32 kCupTeamTableOffset = 480;
inline constexpr u32 kCupSlotsOffset = 660;
inline constexpr u32 kCupHeadersOffset = 6396;

enum : u8 {
    CUP_BYE = 0x01,
    CUP_EXTRA_FINAL = 0x02,
    CUP_THIRD_PLACE = 0x04,
    CUP_TWO_LEGS = 0x08,
    CUP_BUILT = 0x10,
    CUP_FIRST_ROUND = 0x20,
    CUP_DECIDED = 0x40,
    CUP_FIRST_LEG = 0x80,
};

u8* cupRecord();
u8* cupHeader(u32 cup);
u8* cupSlot(u32 cup, u32 n);
void cupClearRecord();   // the block behind block A's fourth pointer word
void cupCreate(u32 n, u32 extraFinal, u32 thirdPlace, u32 twoLegs, u32 twoLegFinal);
void cupBuildBracket(u32 n, u32 extraFinal, u32 thirdPlace, u32 twoLegs, u32 twoLegFinal, u32 flag10, u32 cup,
                     u32 value2);
void cupBuildPlayOrder(u32 cup);
void cupAdvance(u32 cup);
u32 cupRoundsFor(u32 n);
u8 cupCurrentSlotIndex(u32 cup);
u8 cupPlayOrderEntry(u32 cup, u32 n);
u8 cupTeamTableEntry(u32 cup, u32 n);
void cupSetTeamTableEntry(u32 cup, u32 n, u8 slot);
u8 cupTeamSlotOf(u32 t);
u16 cupTeamIdOf(u32 t);
u8 cupUserMarkOf(u32 t);
u8* cupFindSlotByPosition(u32 cup, u32 round, u32 position);
u8* cupFindTieOfSlot(u32 cup, u32 club, u32 round);
u8* cupFindTieOfTeamId(u32 cup, u32 teamId, u32 round);
int cupTeamStillIn(u32 cup, u32 club);
u16 cupOpponentScoreTotal(u32 cup, u32 club);
int cupRoundDecided(u32 cup, u32 round);
int cupAllDecided(u32 cup);
u8 compBracketByte16();
u16 compBracketByte14();
int compBracketSlotFlag();
int cupAtFinal();
int compStageCheck();   // the current cup at its final
int compRoundFlag();    // the current cup's current tie has two legs, the first played
int cupPlayerInFinal();
int cupPlayerInExtraFinal();
int cupAtMarkedRound();
u8 cupOfEvent();
int cupSecondLegNext();
int cupPlayerAtFinalOfEvent();
void cupCountUserTeams(u32 cup);
int cupClubHasBye(u32 club);
