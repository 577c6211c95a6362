// Block A's club slots: the career's own copy of every club it uses.
#pragma once

#include "console/types.h"

inline constexpr u32 kModeTeamSlotsOffset = 385044;
inline constexpr u32 kModeTeamSlotBytes = 1300;
inline constexpr u32 kModeTeamSlots = 181;
inline constexpr u8 kCompFreePlace = 254;   // a competition place without a club

u8* mdaTeamSlot(u32 slot);            // null past slot 180 or while absent
u16 mdaTeamSlotTeamId(u32 slot);      // 0xffff when none
u8 mdaTeamSlotUserMark(u32 slot);     // 1-32 the player's club, 0 a computer-run one

// The match-up of the next match: the team slots of match slots 1 and 2.
inline constexpr u32 kMatchUpHeaderOffset = 376884;
u8* mdaMatchUpHeader();
u8 mdaMatchSlot1();    // 255 when absent
u8 mdaMatchSlot2();
u16 mdaMatchTeam1();   // 0xffff when absent
u16 mdaMatchTeam2();

// The season byte record (season record + 67860): readers answer 255 when
// absent (byte 4: 0).
inline constexpr u32 kSeasonBytesOffset = 31176 + 67860;
u8* mdaSeasonBytes();
u8 mdaSeasonByte1();
u8 mdaSeasonByte2();
u8 mdaSeasonByte4();
u8 mdaSeasonByte5();
u8 mdaSeasonByte6();
u8 mdaSeasonByte9();
u8 mdaSeasonByte10();
u8 mdaSeasonByte11();
void mdaSetSeasonByte1(u8 v);
void mdaSetSeasonByte3(u8 v);
void mdaSetSeasonByte4(u8 v);
void mdaSetSeasonByte5(u8 v);
void mdaSetSeasonByte6(u8 v);
void mdaSetSeasonByte9(u8 v);
void mdaSetSeasonByte10(u8 v);
void mdaSetSeasonByte11(u8 v);

// 1 for an event of kind 1, 255 for kinds 4 and 6 and above, else 0.
u8 mdaEventKindClass(u32 event);
u8 mdaEventKindFlag();   // the class of the current event
