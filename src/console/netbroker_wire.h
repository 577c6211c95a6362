// The frames between an instance and qal-netbroker, one per packet of a Unix
// SOCK_SEQPACKET connection. The broker grants virtual time step by step and
// carries every datagram and stream of the instances: what one sends in a step
// reaches its peer at the start of the next one.
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

namespace netwire {

inline constexpr u32 kMagic = 0x31424E51;  // "QNB1"
inline constexpr int kHeadSize = 16;
inline constexpr u32 kMaxPayload = 65536;

enum Type : u8 {
    kHello = 1,    // instance -> broker: `inst` is the instance, the payload its card folder (may be empty)
    kRefused = 2,  // broker -> instance: the payload says why
    kDone = 3,     // instance -> broker: the clock reached the last grant
    kGrant = 4,    // broker -> instance: run until the u64 time in the payload (microseconds)
    kDgram = 5,    // a datagram from inst:port to peer:peerPort
    kOpen = 6,     // a stream `conn` from inst:port to peer:peerPort
    kAccept = 7,   // the listener took `conn`
    kRefuse = 8,   // nobody listens for `conn`
    kData = 9,     // stream bytes of `conn`
    kClose = 10,   // `conn` is closed at the sender's end
};

// flags of stream frames: set when the frame comes from the end that opened `conn`.
inline constexpr u8 kFromOpener = 1;

struct Frame {
    Type type = kDone;
    u8 inst = 0, peer = 0, flags = 0;
    u16 port = 0, peerPort = 0;
    u32 conn = 0;
    std::vector<u8> payload;
};

// True for the types the broker routes to `peer`; datagrams alone can be lost.
bool routed(Type t);
std::vector<u8> encode(const Frame& f);
// False for a frame too short, of another magic or type, with a payload over
// the limit, a grant without its 8 bytes or a routed frame naming no instance 1-8.
bool decode(const u8* data, size_t size, Frame& f);
u64 grantTime(const Frame& f);
Frame grant(u64 until);

// A capture of what the broker carried: "QNC1", then per frame a u32 step, a
// u32 size and the frame as `encode` gives it (all little-endian).
inline constexpr u32 kCaptureMagic = 0x31434E51;  // "QNC1"
struct Captured {
    u32 step = 0;
    Frame frame;
};
std::vector<u8> captureRecord(u32 step, const Frame& f);
// False for a capture of another magic or one that ends inside a record or
// holds a frame that does not decode; `out` keeps the records before it.
bool captureRead(const u8* data, size_t size, std::vector<Captured>& out);

}  // namespace netwire
