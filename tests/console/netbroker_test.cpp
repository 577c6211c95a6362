// The stepped clock and the broker's frames.
#include "console/kernel.h"
#include "console/netbroker_window.h"
#include "console/netbroker_wire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<u64> gReached;
u64 gSeenInGate = 0;

// A 1 ms step: each call grants the next millisecond.
u64 stepMs(u64 reached) {
    gReached.push_back(reached);
    gSeenInGate = kernel::now();
    return (reached / 1000 + 1) * 1000;
}

int sleeper(SceSize, void*) {
    sceKernelDelayThread(2500);
    return 0;
}

TEST(SteppedClock, TimeStopsAtEachGrantUntilTheGateGivesMore) {
    gReached.clear();
    kernel::Config c;
    c.stepGate = stepMs;
    kernel::boot(c);
    sceKernelDelayThread(2500);
    // The wait ends at its own time, but only after the grants up to it.
    EXPECT_EQ(kernel::now(), 2500u);
    EXPECT_EQ(gReached, (std::vector<u64>{0, 1000, 2000}));
    // A second thread's timer inside a step costs no extra step.
    SceUID t = sceKernelCreateThread("sleeper", sleeper, 20, 4096, 0, nullptr);
    sceKernelStartThread(t, 0, nullptr);
    sceKernelDelayThread(100);
    EXPECT_EQ(gReached.size(), 3u);
    sceKernelDelayThread(3000);
    EXPECT_EQ(kernel::now(), 5600u);
    EXPECT_EQ(gReached.back(), 5000u);
    EXPECT_EQ(gSeenInGate, 5000u);
    kernel::halt();
}

TEST(SteppedClock, WithoutAGateTimeJumpsStraightToTheTimer) {
    kernel::boot();
    sceKernelDelayThread(5000000);
    EXPECT_EQ(kernel::now(), 5000000u);
    kernel::halt();
}

// A frame as the table lays it out: magic, type, instance, port, peer, flags,
// peer port, connection, payload.
std::vector<u8> frame(u8 type, u8 inst, u8 peer, std::vector<u8> payload = {}) {
    std::vector<u8> b = {'Q', 'N', 'B', '1', type, inst, 0x34, 0x12, peer, 1, 0x78, 0x56, 4, 3, 2, 1};
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

TEST(BrokerFrames, DecodeReadsTheLayoutAndRefusesBadFrames) {
    netwire::Frame f;
    std::vector<u8> dg = frame(netwire::kDgram, 2, 5, {9, 8, 7});
    ASSERT_TRUE(netwire::decode(dg.data(), dg.size(), f));
    EXPECT_EQ(f.type, netwire::kDgram);
    EXPECT_EQ(f.inst, 2);
    EXPECT_EQ(f.port, 0x1234);
    EXPECT_EQ(f.peer, 5);
    EXPECT_EQ(f.flags, 1);
    EXPECT_EQ(f.peerPort, 0x5678);
    EXPECT_EQ(f.conn, 0x01020304u);
    EXPECT_EQ(f.payload, (std::vector<u8>{9, 8, 7}));
    EXPECT_EQ(netwire::encode(f), dg);

    std::vector<u8> g = frame(netwire::kGrant, 0, 0, {0x40, 0x42, 0x0F, 0, 0, 0, 0, 0});
    ASSERT_TRUE(netwire::decode(g.data(), g.size(), f));
    EXPECT_EQ(netwire::grantTime(f), 1000000u);

    std::vector<u8> bad[] = {
        std::vector<u8>(dg.begin(), dg.begin() + 15),          // shorter than the head
        frame(0, 1, 1),                                        // type 0
        frame(11, 1, 1),                                       // past the last type
        frame(netwire::kGrant, 0, 0, {1, 2, 3}),               // a grant without its 8 bytes
        frame(netwire::kDgram, 1, 0),                          // routed to no instance
        frame(netwire::kData, 1, 9),                           // routed past instance 8
        frame(netwire::kHello, 0, 0),                          // a hello of no instance
        frame(netwire::kDgram, 1, 2, std::vector<u8>(netwire::kMaxPayload + 1)),  // over the limit
    };
    for (size_t i = 0; i < std::size(bad); ++i) EXPECT_FALSE(netwire::decode(bad[i].data(), bad[i].size(), f)) << i;
    std::vector<u8> magic = dg;
    magic[3] = '2';
    EXPECT_FALSE(netwire::decode(magic.data(), magic.size(), f));
}

// The broker's repeat count looks back over a bounded window: an old hash
// leaves it, and a long run of distinct datagrams holds no more than that.
TEST(NetBroker, TheRepeatWindowIsBounded) {
    netwire::SeenWindow w(3);
    EXPECT_FALSE(w.repeat(1));
    EXPECT_TRUE(w.repeat(1));   // {1, 1}
    EXPECT_FALSE(w.repeat(2));  // {1, 1, 2}
    EXPECT_TRUE(w.repeat(1));   // the first 1 leaves: {1, 2, 1}
    EXPECT_FALSE(w.repeat(3));  // {2, 1, 3}
    EXPECT_FALSE(w.repeat(4));  // {1, 3, 4}
    EXPECT_FALSE(w.repeat(2));  // 2 left the window
    for (u64 h = 100; h < 100000; ++h) w.repeat(h);
    EXPECT_EQ(w.size(), 3u);
    EXPECT_EQ(w.distinct(), 3u);
}

}  // namespace
