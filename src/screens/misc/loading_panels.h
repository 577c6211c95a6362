// The loading panels of the Now-Loading screen: panel sets by stage, pages
// selected, polled and faded by the screen.
#pragma once

#include "console/types.h"

void ldpSetStart(int stageKind);
void ldpPagesReset();
int ldpSetLoadStep();          // 1 once the current set's resources are ready
void ldpPageSelect(int page, int arg);
void ldpPagePoll();
void ldpPageCmd(int value);
void ldpPageFrame();
void ldpPagesEnd();
void ldpPagesEndAll();
