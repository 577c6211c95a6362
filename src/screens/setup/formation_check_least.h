// Least forms of the match loading's human-user and formation checks and its
// formation screen step; the match loading replaces them.
#pragma once

void mstHumanUserSet();
int mstHumanUserGet();      // 1: a human plays
void mstHumanUserClear();
void mstFormationSnapshot();
void mstFormationCheckMark();
int mstFormationCheckPending();   // 1: the formation screen must run
int mstFormationScreenStep();     // 1 once done
