// The packed settings record of both mode data blocks: the options chosen
// for the competitive mode, as bit fields at block offset 7736 (block A) and
// 18292 (block B). Getters give 0 and setters do nothing while a block is
// absent; a setter stores its value masked to the field's width.
#pragma once

#include "console/types.h"

inline constexpr u32 kModeSettingsOffsetA = 7736;
inline constexpr u32 kModeSettingsOffsetB = 18292;
inline constexpr u8 kBallRandom = 24;

#define MS_GETSET_A(Name) u8 mdaGet##Name(); void mdaSet##Name(u8 v);
#define MS_GETSET_B(Name) u8 mdbGet##Name(); void mdbSet##Name(u8 v);
#define MS_GETSET_AB(Name) MS_GETSET_A(Name) MS_GETSET_B(Name)

MS_GETSET_AB(OptByte0)
MS_GETSET_AB(B1Bits0to2)
MS_GETSET_AB(B1Bit3)
MS_GETSET_AB(B1Bit4)
MS_GETSET_AB(B1Bit5)
MS_GETSET_B(B1Bit6)
MS_GETSET_AB(B1Bit7)
MS_GETSET_AB(KitSwitch)
MS_GETSET_AB(B2Bit1)
MS_GETSET_AB(BallChoice)
u8 mdaGetB23Bits7to10();
MS_GETSET_B(B23Bits7to10)
MS_GETSET_B(B3Bit3)
MS_GETSET_AB(B3Bits4to6)
u8 mdaGetB3Bit7();
MS_GETSET_B(B3Bit7)
MS_GETSET_AB(PanelSwitch)
MS_GETSET_B(B4Bit1)
MS_GETSET_B(ProgSwitch)
u8 mdaSetting2Bit();            // the commentary switch
u8 mdbSetting2Bit();
void mdbSetCommentarySwitch(u8 v);
MS_GETSET_AB(QuerySwitch)
MS_GETSET_AB(B4Bit6)
MS_GETSET_AB(B4Bit7)
MS_GETSET_AB(B5Bits0to2)
MS_GETSET_AB(B5Bits3to5)
MS_GETSET_AB(B5Bit6)
void mdaSetB5Bit7(u8 v);
u32 mdbGetLeagueKind();         // 0-3
void mdbSetLeagueKind(u32 v);

#undef MS_GETSET_A
#undef MS_GETSET_B
#undef MS_GETSET_AB

// The ball of the mode's matches; 24 draws one the match set-up keeps.
u8 mdaGetBallChoiceResolved();
u8 mdbGetBallChoiceResolved();
