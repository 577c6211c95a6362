// The group standings card: five clubs' emblems, positions and records and
// the cross table of their results, a loading panel on the slot contract.
#pragma once

#include "console/types.h"

void cardOpen(int value);
int cardPoll();
void cardClose();
int cardStep();
void cardSetAlpha(int alpha);
void cardSetZ();

// Tests: the text of node slot 1-68 (null while not built), the step.
const char* cardNodeText(int slot);
int cardStepIndex();
