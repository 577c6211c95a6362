// Injuries: the state the ability adjustments read. The injury records
// themselves are not built yet; every player counts as fit.
#pragma once

int mchGetInjuryLevel(int side, int slot);   // 0 none, 1 light, 2 serious
int mchInjuryIsLengthTwo(int side, int slot);
