/*
 * Takes match events sent by a peer into the local engine. gmoJoinBlockList registers a handler
 * node whose first word leads to gmoReadNetBlock; that sorts blocks by their fourth byte, passes
 * notes on, and logs and then follows each accepted event.
 */
#include "overlays/game/game_blocks.h"

#include "console/codemap.h"
#include "console/log.h"
#include "console/memory.h"
#include "net/block_transfer.h"
#include "net/match_sync_events.h"
#include "overlays/game/game.h"
#include "overlays/netlib/netlib_match.h"
#include "runtime/overlay.h"

int gmoEngineResident() { return ovlGetAreaOverlay(kGmoArea) == kGmoOverlay && ovlIsAreaReady(kGmoArea) ? 1 : 0; }

int gmoReadNetBlock(int peer, const u8* p, int size) {
    if (!p || size < 4) return 0;
    if (p[3] == kNsyNoteBlock) {
        nsyReadNote(peer, p, size);
        return 0;
    }
    if (p[3] == kGmoEventBlock && nloMatchRole() == 1) {
        logf("game: event block from peer %d dropped: the host logs its own events", peer);
        return 0;
    }
    if (p[3] != kGmoEventBlock) {
        logf("game: block of type %u from peer %d not read", p[3], peer);
        return 0;
    }
    // Checked before the event bytes from offset 4 are read; the first test only guarantees the
    // header.
    if (size < kGmoEventBlockSize) {
        logf("game: event block of %d bytes from peer %d dropped", size, peer);
        return 0;
    }
    gmoFollowHostEvent(gmoLogHostEvent(p[4], p[5], p + 6));
    return 0;
}

u32 gmoNetBlockNode() {
    static u32* node = nullptr;
    if (!node) node = static_cast<u32*>(mem::staticAlloc(12));
    if (!node) return 0;
    // Only word 0 is rewritten on later calls. Word 2 is the link the list walk follows, and must
    // survive once the node has joined.
    node[0] = codemap::resident(&gmoReadNetBlock);
    return mem::addrOf(node);
}

void gmoJoinBlockList() {
    const u32 mine = gmoNetBlockNode();
    if (!mine) return;
    for (u32 n = nbxHandlerHead(0), guard = 0; n && guard < 1000; n = reinterpret_cast<u32*>(mem::ptr(n))[2], ++guard)
        if (n == mine) return;
    nbxAddHandler(0, mine);
}
