// The teams pages of the pause: the loading panels of the match (match info,
// both squad lists, both formations) one after another, over the paused
// match, with the panel set loaded when they are asked for. A group match's
// load shows its match info and standings card the same way.
#pragma once

void pausePanelsOpen();
int pausePanelsStep(int skip, int stop);   // 1 once the last panel has gone or stop was asked
void pausePanelsClose();
int pausePanelsOpenNow();

// Once a frame while a match loads: in a group match 1 while its panels still
// hold the finished load back.
int ldpGroupLoadHold();
void ldpGroupLoadEnd();   // the load has handed over: the panels go, the next load shows them again
