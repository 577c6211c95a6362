// Block A's career record (block offset 346,752): the career's own player,
// counters, format bytes, flag sets and the sub-records the career overlay
// fills. Getters and tests give 0 (pointers null, event kinds 6) while the
// block is absent; setters, clears and bit changes then do nothing.
#pragma once

#include "console/types.h"

inline constexpr u32 kCareerRecordOffset = 346752;
inline constexpr u32 kSeasonRecordOffset = 31176;
inline constexpr u32 kSeasonStateOffset = 345442;   // the season record's state byte

u8* mdaLeagueRecord();
u8* mdaLeagueRecordInner();   // the nested getters answer the same address
u8* mdaLeagueSubRecord();     // record + 936

#define CR_PTR(N) u8* mdaRecPtr##N();
#define CR_BYTE(N) u8 mdaRecByte##N(); void mdaSetRecByte##N(u8 v);
#define CR_BITS(N) void mdaClearBit##N(u32 n); void mdaSetBit##N(u32 n); u32 mdaTestBit##N(u32 n);
#define CR_PAIR(N) u8 mdaRecPair##N(u8 i); void mdaSetRecPair##N(u8 i, u8 v);
CR_PTR(52) CR_PTR(124) CR_PTR(248) CR_PTR(300) CR_PTR(540) CR_PTR(740) CR_PTR(828) CR_PTR(884) CR_PTR(908)
CR_PTR(6864) CR_PTR(7042) CR_PTR(26264) CR_PTR(26352) CR_PTR(26384) CR_PTR(28376) CR_PTR(28385) CR_PTR(28404)
CR_PTR(29384) CR_PTR(29420)
CR_BYTE(376) CR_BYTE(377) CR_BYTE(378) CR_BYTE(379) CR_BYTE(380) CR_BYTE(381) CR_BYTE(384) CR_BYTE(385)
CR_BYTE(475) CR_BYTE(476) CR_BYTE(504) CR_BYTE(505) CR_BYTE(506) CR_BYTE(524) CR_BYTE(525) CR_BYTE(526) CR_BYTE(527)
CR_BYTE(528) CR_BYTE(529) CR_BYTE(532) CR_BYTE(533) CR_BYTE(28376) CR_BYTE(28377)
CR_BITS(468) CR_BITS(26384) CR_BITS(26408) CR_BITS(26416) CR_BITS(28388)
CR_PAIR(507) CR_PAIR(509) CR_PAIR(511) CR_PAIR(513) CR_PAIR(515) CR_PAIR(517) CR_PAIR(519)
#undef CR_PTR
#undef CR_BYTE
#undef CR_BITS
#undef CR_PAIR

u16 mdaCareerPlayerId();
void mdaSetRecHalf372(u16 v);
int mdaRecHalf372IsZero();
u16 mdaRecHalf374();
void mdaSetRecHalf374(u16 v);
void mdaSetRecHalf478(u16 v);
void mdaSetRecPair382(u8 first, u8 second);
void mdaGetRecPair382(u8* first, u8* second);
void mdaSetRecByte28378(u8 v);
// Byte 525: the career's camera flag, 1 when the further camera types are offered.
inline int mdaCameraFlag() { return mdaRecByte525() == 1; }
u8 mdaSettingByte522();
void mdaSetSettingByte522(u8 v);
u8 mdaSettingByte523();
void mdaSetSettingByte523(u8 v);
u8 mdaCareerPlayerFlag();
void mdaSetCareerPlayerFlag(u8 v);

// The 30 flags drawn at the start of a career (word 388).
u32 mdaTestBit388(u32 n);
void mdaRandomiseFlags();
// Word 480 and the five words at 484.
void mdaClearRecWord480();
void mdaSetBit480(u32 n);
u32 mdaTestBit480(u32 n);
void mdaClearRecWord484(u8 i);
void mdaSetBit484(u8 i, u32 bit);
u32 mdaTestBit484(u8 i, u32 bit);
// The sub-record's flag byte (+0), byte +5920 and word +5924.
void mdaSubOrMask0(u8 mask);
void mdaSubClearMask0(u8 mask);
int mdaSubTestMask0(u8 mask);
void mdaSubClear5920();
void mdaSubOrMask5920(u8 mask);
int mdaSubTestMask5920(u8 mask);
void mdaSubClear5924();
void mdaSubOrMask5924(u32 mask);
int mdaSubTestMask5924(u32 mask);
// The flags record's further sets (record +26396, +26400, +26404).
void mdaSetBit26396(u32 n);
u32 mdaTestBit26396(u32 n);
void mdaSetBit26400(u32 n);
u32 mdaTestBit26400(u32 n);
void mdaSetBit26404(u32 n);
u32 mdaTestBit26404(u32 n);
u32 mdaFlagBit(u32 n);                 // the test of the flags record (26384)
void mdaClearAll26408();               // its first two words
int mdaAnyBit47to49();
void mdaClearAll28388();
u32 mdaCounterTotal();

// The resident mirror of byte 381.
u8 mdaMirrorByte381();
int mdaMirror381Class();

u8 mdaCurrentEvent();
void mdaSetCurrentEvent(u8 event);
int mdaIsEvent14or15();
u8 mdaSeasonStateByte();
void mdaSetSeasonStateByte(u8 v);
u8 mdaEventKind(u32 event);

struct ModeTime {
    s16 hours;
    s16 minutes;
};
void mdaAddMinutes(ModeTime* time, s32 minutes);

// Tests: the mirror back to its load value.
void mdaCareerRecordResetForTest();
