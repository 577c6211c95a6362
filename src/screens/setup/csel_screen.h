// The side select's screen step, as its runner calls it: 1 (2 online) when done.
#pragma once

int cselScreenStep();
void cselSetSubModeFlag(int on);
// The side select user's 36-byte strategy-key record (0-7; others give user 0's).
unsigned char* cselStrategyKeyRecord(int user);
