// How the career's current event is played and presented: its match kind,
// groups and tier, the cup and stage checks around finals, and the switches
// of the career overlay's companion record.
#pragma once

#include "console/types.h"

u8 mdaEventMatchKind();
u8 mdaEventKindOfCurrent();   // 255 while online
u8 mdaCurrentEventOrZero();
int mdaEventIs4or10();
u8 mdaEventGroupA();
u8 mdaEventGroupB(u32 event);
u8 mdaEventTier(u32 event);
int mdaEventIsMarkedCup(u32 event);
int mdaCupRoundCheck();
int mdaEventStageCheck();
int mdaEventFinalHasUser();
int mdaStageAtLastRound();
int mdaEventAtLastRound();
int mdaStageNotStarted();
int mdaEventNotStarted();
int mdaFinalCheck();
int mdaCompetitionIdEnabled(u32 id);
int mdaMatchRecordFlag25();
u8 mdaConstant97();
