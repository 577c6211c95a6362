// Without mode data blocks (the exhibition and the sample match) every query
// gives its absent answer.
#include "competition/mode_queries.h"

int mdbCurrentCompetition() { return 0; }
u8 mdaCurrentEvent() { return 0; }
u8 mdaSeasonByte9() { return 255; }
u8 mdaSeasonStateByte() { return 0; }
int mdaFlagBit(int) { return 0; }
u8 mdaMatchSlot1() { return 255; }
u32 mdaCareerCounter() { return 0; }
int mdbStageNotStarted() { return 0; }
int mdbStageAtLastRound() { return 0; }
int mdbEventStageCheck() { return 0; }
int mdaStageNotStarted() { return 0; }
int mdaStageAtLastRound() { return 0; }
int mdaEventStageCheck() { return 0; }
int compStageCheck() { return 0; }
int compCurrentStageRound() { return 0; }
int compBracketByte16() { return 0; }
int compRoundFlag() { return 0; }
