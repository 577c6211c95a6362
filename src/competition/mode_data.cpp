/*
 * Answers career queries with fixed values; only the position byte is remembered, in a file
 * variable instead of block A.
 */
#include "competition/mode_data.h"

namespace { u8 gPosition = 0; }
void mdaCareerStartHooks() {}
int mdaCareerSide() { return 0; }
void mdaSetCareerPosition(u8 category) { gPosition = category; }
u8 mdaCareerPosition() { return gPosition; }
u8 mdaModeTeamFirstSlot() { return 0; }
u8 mdaMatchupSlot(int which) { return u8(which); }
u32 mdaModePlayer() { return 0; }

void* mdaCareerPlayerRecordLocal() { return nullptr; }
