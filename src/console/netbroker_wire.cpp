/*
 * Turns a frame into one flat packet and back, and wraps the same bytes into capture records. The
 * header fields sit at fixed offsets and are copied one by one in the host's byte order, so encode
 * and decode have to change together. decode does the checking for captureRead as well, so a
 * capture yields the same kinds of frame as a connection does.
 */
#include "console/netbroker_wire.h"

#include <cstring>

namespace netwire {

bool routed(Type t) { return t >= kDgram && t <= kClose; }

std::vector<u8> encode(const Frame& f) {
    std::vector<u8> out(kHeadSize + f.payload.size());
    std::memcpy(out.data(), &kMagic, 4);
    out[4] = f.type;
    out[5] = f.inst;
    std::memcpy(&out[6], &f.port, 2);
    out[8] = f.peer;
    out[9] = f.flags;
    std::memcpy(&out[10], &f.peerPort, 2);
    std::memcpy(&out[12], &f.conn, 4);
    if (!f.payload.empty()) std::memcpy(&out[kHeadSize], f.payload.data(), f.payload.size());
    return out;
}

bool decode(const u8* data, size_t size, Frame& f) {
    // The size is compared with the header first; otherwise the unsigned subtraction would wrap
    // for a short packet.
    if (!data || size < size_t(kHeadSize) || size - kHeadSize > kMaxPayload) return false;
    u32 magic;
    std::memcpy(&magic, data, 4);
    if (magic != kMagic || data[4] < kHello || data[4] > kClose) return false;
    // From here on `f` is written, so a later false leaves it overwritten.
    f.type = Type(data[4]);
    f.inst = data[5];
    std::memcpy(&f.port, data + 6, 2);
    f.peer = data[8];
    f.flags = data[9];
    std::memcpy(&f.peerPort, data + 10, 2);
    std::memcpy(&f.conn, data + 12, 4);
    f.payload.assign(data + kHeadSize, data + size);
    // grantTime answers 0 for a payload of another size, which would look like a real time.
    if (f.type == kGrant && f.payload.size() != 8) return false;
    if (routed(f.type) && (f.peer < 1 || f.peer > 8)) return false;
    if (f.type == kHello && (f.inst < 1 || f.inst > 8)) return false;
    return true;
}

u64 grantTime(const Frame& f) {
    u64 t = 0;
    if (f.payload.size() == 8) std::memcpy(&t, f.payload.data(), 8);
    return t;
}

Frame grant(u64 until) {
    Frame f;
    f.type = kGrant;
    f.payload.resize(8);
    std::memcpy(f.payload.data(), &until, 8);
    return f;
}

std::vector<u8> captureRecord(u32 step, const Frame& f) {
    std::vector<u8> b = encode(f);
    std::vector<u8> out(8 + b.size());
    const u32 n = u32(b.size());
    std::memcpy(out.data(), &step, 4);
    std::memcpy(out.data() + 4, &n, 4);
    std::memcpy(out.data() + 8, b.data(), b.size());
    return out;
}

bool captureRead(const u8* data, size_t size, std::vector<Captured>& out) {
    u32 magic = 0;
    if (!data || size < 4 || (std::memcpy(&magic, data, 4), magic != kCaptureMagic)) return false;
    size_t at = 4;
    while (at < size) {
        if (size - at < 8) return false;
        Captured c;
        u32 n;
        std::memcpy(&c.step, data + at, 4);
        std::memcpy(&n, data + at + 4, 4);
        at += 8;
        // Compared with what remains, since `at + n` could wrap for a huge n.
        if (n > size - at || !decode(data + at, n, c.frame)) return false;
        at += n;
        out.push_back(std::move(c));
    }
    return true;
}

}  // namespace netwire
