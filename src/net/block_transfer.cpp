/*
 * Keeps outgoing control blocks in a table of 256 entries and sends one again until its
 * acknowledgement frees it. nbxPlace fills an entry and writes its index into byte 2 of the block;
 * nbxSendNext sends the first held entry from sendIndex on; nbxReceive frees entries on an ack,
 * and acknowledges and delivers incoming blocks. Byte 3 is the type, with 0 marking an ack. The
 * table works only between nbxOpen and nbxClose, while the handler lists and the time and flag
 * words lie outside it.
 */
#include "net/block_transfer.h"

#include "console/log.h"
#include "console/memory.h"
#include "overlays/netlib/netlib_traffic.h"

#include <vector>

namespace {

struct Entry {
    u8 peer = 0;
    std::vector<u8> block;  // empty = free
};

struct Table {
    // All three are bytes so that they wrap from 255 to 0 together with the 256 entries.
    u8 sendIndex = 0, frame = 0, placeIndex = 0;
    Entry entries[256];
    // One flag for each peer and index, set once that block has been delivered.
    u8 received[4][256] = {};
    NbxControls controls{};
};

Table* gTable = nullptr;
Table gStorage;
u32 gLists[5] = {};  // first node of each list (console addresses)
int gLastResult = 0;
u32 gTimeWord = 0, gFlagWord = 0;

void freeAll() {
    for (auto& e : gStorage.entries) e = Entry{};
}

}  // namespace

void nbxOpen() {
    freeAll();
    gStorage = Table{};
    gTable = &gStorage;
}

void nbxClose() {
    freeAll();
    gStorage = Table{};
    gTable = nullptr;
}

void nbxClearHandlers() { std::memset(gLists, 0, sizeof gLists); }
void nbxResetStep() { nbxClearHandlers(); }

// Pushes the node at the head of the list, with its third word as the link. Adding a node that is
// already in the list would make a loop, which is why nbxHandlerCount stops at 1000.
void nbxAddHandler(int list, u32 node) {
    if (!node || list < 0 || list >= 5) return;
    u32* n = reinterpret_cast<u32*>(mem::ptr(node));
    n[2] = gLists[list];
    gLists[list] = node;
}

int nbxHandlerCount(int list) {
    if (list < 0 || list >= 5) return 0;
    int count = 0;
    for (u32 n = gLists[list]; n && count < 1000; n = reinterpret_cast<u32*>(mem::ptr(n))[2]) count++;
    return count;
}

u32 nbxHandlerHead(int list) { return list >= 0 && list < 5 ? gLists[list] : 0; }

int nbxIsOpen() { return gTable ? 1 : 0; }
int nbxIsIdle() { return 1; }

void nbxSendNext() {
    if (!gTable) return;
    gTable->frame++;
    // The frame counter wraps, so two calls in every 256 send nothing, the first call after
    // opening among them.
    if (gTable->frame == 0 || gTable->frame == 1) return;
    for (int n = 0; n < 256; ++n) {
        Entry& e = gTable->entries[u8(gTable->sendIndex + n)];
        if (e.block.empty()) continue;
        // The entry stays held and sendIndex does not move: the same block goes out on each call
        // until its ack arrives.
        gLastResult = nloSendToPeer(e.peer, 0, e.block.data(), int(e.block.size()));
        return;
    }
}

int nbxSendNextResult() { return gLastResult; }

// The least size of 4 guarantees that the index byte and the type byte exist.
int nbxPlace(int peer, const u8* bytes, int size) {
    if (!gTable || peer < 1 || peer > 4 || !bytes || size < 4 || size > 1024) return -1;
    for (int n = 0; n < 256; ++n) {
        u8 i = u8(gTable->placeIndex + n);
        Entry& e = gTable->entries[i];
        if (!e.block.empty()) continue;
        e.peer = u8(peer);
        e.block.assign(bytes, bytes + size);
        e.block[2] = i;
        gTable->placeIndex = u8(i + 1);
        return i;
    }
    return -1;
}

int nbxHeld() {
    int n = 0;
    if (gTable)
        for (auto& e : gTable->entries) n += !e.block.empty();
    return n;
}

void nbxSetTimeWord(u32 ms) { gTimeWord = ms; }
u32 nbxTimeWord() { return gTimeWord; }
void nbxSetTransferFlagWord(u32 value) { gFlagWord = value; }
u32 nbxTransferFlagWord() { return gFlagWord; }

const NbxControls* nbxControls() { return gTable ? &gTable->controls : nullptr; }

int nbxReceive(int peer, const u8* p, int size) {
    if (!gTable || peer < 1 || peer > 4 || !p) return 0;
    if (size < 4) {
        logf("net: block packet of %d bytes from peer %d dropped", size, peer);
        return 0;
    }
    u8 i = p[2];
    // An ack for index 255 moves sendIndex on to 0.
    if (p[3] == 0) {
        gTable->entries[i] = Entry{};
        gTable->sendIndex = u8(i + 1);
        return 0;
    }
    // The ack goes out before the duplicate check, because a resend means the earlier ack may have
    // been lost; without a new one the peer would go on sending.
    const u8 ack[4] = {kNbxAckKind, 0, i, 0};
    nloSendToPeer(peer, 0, ack, 4);
    u8* flags = gTable->received[peer - 1];
    if (flags[i]) return 0;
    flags[i] = 1;
    nbxDispatch(peer, p, size);
    // Types above the control blocks belong to the readers on list 0.
    if (p[3] > 8) nloReadBlock(peer, p, size);
    // Clears the flag 20 places ahead so that indices can be used again after a wrap: index 250
    // clears 14. A late resend of a recent block still finds its own flag set.
    flags[u8(i + 20)] = 0;
    return 1;
}

void nbxDispatch(int peer, const u8* p, int size) {
    if (!gTable || peer < 1 || peer > 4 || size < 4) return;
    u8 type = p[3];
    if (type == 0 || type > 8) return;
    // Type 5 carries a two-byte value and so needs 6 bytes; the others read only byte 4.
    if (size < (type == 5 ? 6 : 5)) {
        logf("net: control block of type %u with %d bytes dropped", type, size);
        return;
    }
    NbxControls& c = gTable->controls;
    u8 v = p[4];
    switch (type) {
    // Marks have a row for each peer 1-4; row 0 is written by type 3 whoever sent it. A value of 4
    // or more would fall outside the row and is ignored.
    case 1: if (v < 4) c.marks[peer][v] = 1; break;
    case 2: if (v < 4) c.marks[peer][v] = 0; break;
    case 3: if (v < 4) c.marks[0][v] = 1; break;
    case 4: c.a = v, c.aPresent = 1; break;
    case 5: std::memcpy(&c.b, p + 4, 2), c.bPresent = 1; break;
    case 6: c.c = s8(v), c.cPresent = 1; break;
    case 7: c.d = 1, c.e = 0; break;
    case 8: c.e = 1; break;
    default: break;
    }
}
