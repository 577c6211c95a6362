/*
 * Copies the opponent's six bytes in and out of a static buffer; both receivers ignore their
 * message.
 */
#include "overlays/competition/competition_adhoc.h"

#include <cstring>

namespace {
u8 gOpponent[6] = {};
}

void cpoAmReceive4B(const u8*) {}
void cpoAmReceive4D(const u8*) {}
void cpoGetOpponentMac(u8* mac) {
    if (mac) std::memcpy(mac, gOpponent, 6);
}
void cpoSetOpponentMac(const u8* mac) {
    if (mac) std::memcpy(gOpponent, mac, 6);
}
