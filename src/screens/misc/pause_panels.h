// The teams pages of the pause: the loading panels of the match (match info,
// both squad lists, both formations) one after another, over the paused
// match, with the panel set loaded when they are asked for.
#pragma once

void pausePanelsOpen();
int pausePanelsStep(int skip, int stop);   // 1 once the last panel has gone or stop was asked
void pausePanelsClose();
int pausePanelsOpenNow();
