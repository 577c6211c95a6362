#include "net/block_transfer.h"

#include "console/memory.h"

namespace {
int gOpen = 0;
int gCount[2] = {0, 0};
}  // namespace
void nbxOpen() {
    gOpen = 1;
    gCount[0] = gCount[1] = 0;
}
void nbxClose() {
    gOpen = 0;
    gCount[0] = gCount[1] = 0;
}
void nbxResetStep() {}
void nbxAddHandler(int list, u32 node) {
    if (gOpen && node && list >= 0 && list < 2) gCount[list]++;
}
void nbxSendNext() {}
int nbxHandlerCount(int list) { return list >= 0 && list < 2 ? gCount[list] : 0; }
int nbxIsOpen() { return gOpen; }
