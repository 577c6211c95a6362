// Bulk transfer over the matching data channel: a 4-byte size, then chunks,
// each acknowledged by every receiver before the next goes out.
#include "console/log.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_wrap.h"

#include <vector>

s32 adhocMatchingId();

namespace {

struct RecvSlot {
    int state = 0;  // 0 waiting for a size, 1 receiving, 2 dropped (its chunks are swallowed)
    int size = 0, offset = 0;
    bool complete = false;
    std::vector<u8> buffer;
};

struct Bulk {
    bool active = false, done = true, busy = false, ackFlag = false;
    int state = 0;
    const u8* data = nullptr;
    int size = 0, target = -1, receivers = 0;
    int chunks = 0, chunk = 0, chunkOffset = 0, chunkSize = 0;
    int expected = 0, acks = 0;
    std::vector<u8> sent;  // per child (host)
};

Bulk b;
// A member's transfer lands in its slot only while this console's bulk is
// open (the receiver opens before the step that lets a sender start). Then a
// 4-byte packet is a size (never a message: those are 8 bytes or more), and
// every packet of a transfer under way goes to its slot, none to the
// dispatcher; a member with no transfer under way still sends messages.
// Outside it a 4-byte packet opens nothing. Closing drops what was finished
// and not taken.
RecvSlot gSlots[8];
int gAcksSeen = 0;  // acknowledgements of the last finished send

int unit() { return pspcMatchingMaxData() >= 1512 ? 1384 : pspcMatchingMaxData(); }
int fold() { return pspcMatchingMaxData() >= 1512 ? 128 : 0; }

int slotOf(const u8* mac) {
    const u8* g = a4p_groupinfo_get();
    if (std::memcmp(mac, g + kGiHostMac, 6) == 0) return 0;
    int n = adhocMatchingGetClientNum();
    for (int i = 0; i < n; ++i)
        if (std::memcmp(mac, g + kGiChildMacs + 6 * i, 6) == 0) return i + 1;
    return -1;
}

int sendChunk(int state, const u8* data, int size) {
    const u8* g = a4p_groupinfo_get();
    const u8* mac = nullptr;
    if (am_role == 1) {
        int child = b.target;
        if (child < 0) {
            for (int i = 0; i < int(b.sent.size()); ++i)
                if (!b.sent[i]) {
                    child = i;
                    break;
                }
            if (child < 0) return -1;
            b.sent[child] = 1;
        }
        mac = g + kGiChildMacs + 6 * child;
    } else {
        mac = g + kGiHostMac;
    }
    am_set_target_mac(mac);
    b.ackFlag = false;
    if (pspcNetAdhocMatchingSendData(adhocMatchingId(), mac, size, data) < 0) return -1;
    return state == 1 ? 2 : 4;
}

bool allSent() {
    for (u8 f : b.sent)
        if (!f) return false;
    return true;
}

int ackStep(int state) {
    if (!b.ackFlag) return state;
    b.ackFlag = false;
    b.acks++;
    if (state == 2) {
        if (b.acks < b.receivers) return 1;
        std::fill(b.sent.begin(), b.sent.end(), 0);
        return 3;
    }
    if (b.acks == b.expected) {
        std::fill(b.sent.begin(), b.sent.end(), 0);
        return 5;
    }
    if (am_role == 1 && b.target < 0) {
        if (!allSent()) return 3;
        std::fill(b.sent.begin(), b.sent.end(), 0);
    }
    b.chunk++;
    if (b.chunk + 1 == b.chunks) {
        b.chunkOffset = b.chunk * unit();
        b.chunkSize = b.size - b.chunkOffset;
    } else {
        b.chunkOffset += unit();
        b.chunkSize = unit();
    }
    return 3;
}

}  // namespace

int am_bulk_chunk_count(int size) {
    int n = size / unit();
    if (n == 0) return 1;
    return n + (size % unit() > fold() ? 1 : 0);
}

void am_bulk_open() {
    b = Bulk{};
    b.active = true;
    b.done = true;
    if (am_role == 1) b.sent.assign(size_t(adhocMatchingGetClientNum()), 0);
}

void am_bulk_close() {
    b = Bulk{};
    for (RecvSlot& s : gSlots)
        if (s.complete) s = RecvSlot{};
}

int am_bulk_active() { return b.active; }

int am_bulk_send_begin(const void* data, int size, int target) {
    if (b.data) return 0;
    if (!data || size < 0 || size > kBulkMax) return 0;
    int children = adhocMatchingGetClientNum();
    if (am_role == 1) {
        if (target < 0 || target >= children) b.target = -1, b.receivers = children;
        else b.target = target, b.receivers = 1;
    } else {
        b.target = -1;
        b.receivers = 1;
    }
    b.data = static_cast<const u8*>(data);
    b.size = size;
    b.chunks = am_bulk_chunk_count(size);
    b.chunk = 0;
    b.chunkOffset = 0;
    b.chunkSize = b.chunks == 1 ? size : unit();
    b.expected = b.receivers * (b.chunks + 1);
    b.acks = 0;
    b.done = false;
    am_set_data_type(AMDT_BULK);
    return 1;
}

int am_bulk_send_step() {
    switch (b.state) {
    case 0:
        if (b.busy || !b.data) return 0;
        b.busy = true;
        b.done = false;
        b.state = 1;
        return 1;
    case 1:
    case 3: {
        u32 size = u32(b.size);
        int s = b.state == 1 ? sendChunk(1, reinterpret_cast<const u8*>(&size), 4)
                : b.chunkSize > 0 ? sendChunk(3, b.data + b.chunkOffset, b.chunkSize)
                                  : -1;
        if (s < 0) {
            // A failed send starts the transfer over.
            b.state = 0;
            b.busy = false;
            return 2;
        }
        b.state = s;
        return 1;
    }
    case 2: b.state = ackStep(2); return 1;
    case 4: b.state = ackStep(4); return 1;
    case 5:
        gAcksSeen = b.acks;
        b.busy = false;
        b.done = true;
        b.data = nullptr;
        b.size = b.chunks = b.chunk = b.chunkOffset = b.chunkSize = b.expected = b.acks = 0;
        b.state = 0;
        am_set_data_type(0);
        return 3;
    default: return 1;
    }
}

int am_bulk_is_done() { return b.done; }
int am_bulk_acks_seen() { return gAcksSeen; }
void am_bulk_ack() {
    if (b.active) b.ackFlag = true;
}

namespace {

// The length of the chunk a slot waits for next: the size fixes them all.
int expectedChunk(const RecvSlot& s) {
    int chunks = am_bulk_chunk_count(s.size);
    int index = s.offset / unit();
    return index + 1 >= chunks ? s.size - s.offset : unit();
}

// A 4-byte size opens (or, from a sender that started over, reopens) a slot.
void openSlot(RecvSlot& s, const u8* data, int k) {
    u32 size;
    std::memcpy(&size, data, 4);
    s = RecvSlot{};
    if (size > u32(kBulkMax)) {
        logf("adhoc: bulk of %u bytes from slot %d refused", size, k);
        return;
    }
    s.size = int(size);
    s.buffer.assign(size, 0);
    s.state = 1;
    if (size == 0) s.complete = true, s.state = 0;
}

}  // namespace

int am_bulk_recv(const u8* data, int length, const u8* mac) {
    if (!b.active || !data || !mac || length <= 0) return 0;
    int k = slotOf(mac);
    if (k < 0) return 0;
    RecvSlot& s = gSlots[k];
    if (s.state != 1) {
        if (length == 4) {
            if (s.state != 0 || s.complete) logf("adhoc: bulk from slot %d starts over", k);
            openSlot(s, data, k);
            return 1;
        }
        return s.state == 2 ? 1 : 0;
    }
    int expected = expectedChunk(s);
    if (length != expected) {
        if (length == 4) {
            logf("adhoc: bulk from slot %d starts over", k);
            openSlot(s, data, k);
        } else {
            logf("adhoc: bulk chunk of %d bytes where slot %d waits for %d, transfer dropped", length, k, expected);
            s = RecvSlot{};
            s.state = 2;
        }
        return 1;
    }
    std::memcpy(s.buffer.data() + s.offset, data, size_t(length));
    s.offset += length;
    if (s.offset == s.size) {
        s.offset = 0;
        s.complete = true;
        s.state = 0;
    }
    return 1;
}

int am_bulk_recv_size(int slot) {
    if (slot < 0 || slot > 7 || !gSlots[slot].complete) return -1;
    return gSlots[slot].size > 0 ? gSlots[slot].size : -1;
}

int am_bulk_find_size(int size) {
    if (size <= 0) return -1;
    for (int k = 0; k < 8; ++k)
        if (gSlots[k].complete && gSlots[k].size == size) return k;
    return -1;
}

int am_bulk_take(void* out, int outSize, int slot) {
    if (slot < 0 || slot > 7 || !gSlots[slot].complete || gSlots[slot].size != outSize) return 0;
    if (out && outSize) std::memcpy(out, gSlots[slot].buffer.data(), size_t(outSize));
    gSlots[slot] = RecvSlot{};
    return 1;
}
