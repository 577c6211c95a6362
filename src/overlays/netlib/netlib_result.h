// The network library's part in the result screen of an online match: its
// session word, the result request and job, and the flow step it is told.
#pragma once

#include "console/types.h"

s32 nloSessionFlag();
int nloResultPending();
int nloResultRequest();   // non-zero while the request is under way
void nloResultBegin();
void nloSendFlow(s32 level, s32 step, s32 value);
