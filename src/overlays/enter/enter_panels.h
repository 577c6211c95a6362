// The entry overlay's loading panels: they honour the panel contract and
// show nothing of their own.
#pragma once

#include "console/types.h"

void enoPanelEnter(int n, int value);
int enoPanelPoll(int n);
void enoPanelLeave(int n);
void enoPageCommand(int n, int value);
void enoPageFrame(int n);
