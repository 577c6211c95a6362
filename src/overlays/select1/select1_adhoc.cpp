/*
 * Counts incoming messages in one shared counter and passes the auction's message on to
 * adhocAuctionMessage.
 */
#include "overlays/select1/select1_adhoc.h"

#include "net/adhoc_stages.h"

namespace {
int gCount = 0;
}

void s1oAmReceive3C(const u8*) { gCount++; }
void s1oAmReceiveTeamId(const u8*) { gCount++; }
// The auction's bids and decision.
void s1oAmReceive42(const u8* m) {
    gCount++;
    adhocAuctionMessage(m);
}
int s1oAmReceivedCount() { return gCount; }
