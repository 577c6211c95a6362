// Least form of the block transfer's time and flag words until the network
// core keeps them: the time is held, the flag word reads 0.
#include "net/block_transfer.h"

namespace { u32 gTimeWord = 0; }
void nbxSetTimeWord(u32 ms) { gTimeWord = ms; }
u32 nbxTransferFlagWord() { return 0; }
