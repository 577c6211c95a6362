// Shared parts of the ad hoc stand-in: the instance, the loopback sockets and
// the frame that every datagram carries (magic, group, kind).
#pragma once

#include "console/netadhoc/netadhoc.h"

#include <functional>
#include <vector>

namespace netadhoc::detail {

inline constexpr u32 kFrameMagic = 0x31444151;  // "QAD1"
inline constexpr int kFrameSize = 12;
enum FrameKind : u8 { kPdp = 1, kMatching = 2 };

u64 nowUs();
u16 portShift();
u32 ipOfInstance(int k);  // host byte order
int instanceOfIp(u32 ip);
u32 groupHash();          // 0 while no group is joined
// A non-blocking UDP socket on 127.0.0.N:port (0 = any); -1 on failure. The
// bound port goes to *bound.
int udpOpen(u16 port, u16* bound);
// Sends the frame header and the payload to instance k on the port.
bool udpSendTo(int fd, int k, u16 port, FrameKind kind, const void* data, u32 size);
// One datagram of the given kind: -1 none waiting; else the payload size and the sender's instance.
int udpRecv(int fd, FrameKind kind, u8* buf, int cap, int* from, u16* fromPort);
void closeFd(int fd);
void queueEvent(std::function<void()> fn);
Drops& dropCounts();

// Matching, run from pump().
void matchingPoll();
void matchingReset();
// Tests and fuzzing: one received matching message from instance `from`
// (1-8), as the poll hands it over; 0 when no such context.
int matchingReceiveForTest(int id, int from, const u8* message, int size);

}  // namespace netadhoc::detail
