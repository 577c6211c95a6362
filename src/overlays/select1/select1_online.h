// The set-up scene overlay's online screen as the online set-up steps see it.
#pragma once

int s1oOnlineScreenStep();   // 2 once the screen is over, 0 while it runs
void s1oOnlineScreenEnd();   // the screen is over (the library's session ended it)
void s1oOnlineScreenReset();
