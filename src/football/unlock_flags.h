// The unlock flags of the user data.
#pragma once

int unlIsUnlocked(int flag);   // 1 when the flag is set
