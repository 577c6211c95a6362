// Network block transfer: handler lists and the sender.
#pragma once

#include "console/types.h"

void nbxOpen();
void nbxClose();
void nbxResetStep();
void nbxAddHandler(int list, u32 node);  // node: a 12-byte handler record
void nbxSendNext();
int nbxHandlerCount(int list);
int nbxIsOpen();
// The time word the transfer carries, and its flag word.
void nbxSetTimeWord(u32 ms);
u32 nbxTransferFlagWord();
