// The mode data's answers about the current competition, stage and event.
#pragma once

#include "console/types.h"

int mdbCurrentCompetition();   // 0 when block B is absent
u8 mdaCurrentEvent();
u8 mdaSeasonByte9();           // 255 when absent
u8 mdaSeasonStateByte();
int mdaFlagBit(int n);
u8 mdaMatchSlot1();            // 255 when absent
u32 mdaCareerCounter();
int mdbStageNotStarted();
int mdbStageAtLastRound();
int mdbEventStageCheck();
int mdaStageNotStarted();
int mdaStageAtLastRound();
int mdaEventStageCheck();
int compStageCheck();
int compCurrentStageRound();
int compBracketByte16();
int compRoundFlag();
