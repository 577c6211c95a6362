// The own matching, driven by hand: packets in, the wire and the events out.
#include "net/adhoc_snp_internal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const u8 kPeer[6] = {0x02, 0, 0, 0, 0, 0x05};
const u8 kOwn[6] = {0x02, 0, 0, 0, 0, 0x00};  // no instance: the stand-in's MAC of none

// A sent packet cut down to what the tests compare. `size` is the whole packet, header included;
// the other fields are read from the wire bytes by the sender that SetUp installs.
struct Sent {
    u32 command;
    u32 seq;
    u32 acked;
    int size;
};

// Each test feeds packets in by hand, then compares `wire` with what was sent and `events` with
// what the handler was told. Time stands still unless a test moves `clock`, and repeats and
// time-outs are then driven through snp::tick.
struct OwnMatching : ::testing::Test {
    // Static because the handler is a plain function with no object passed to it. SetUp clears
    // both lists, or the events of one test would show up in the next.
    static inline std::vector<int> events;
    static inline std::vector<std::vector<u8>> options;
    std::vector<Sent> wire;
    u64 clock = 1000000;

    static void handler(int id, int event, u8*, int len, void* opt) {
        EXPECT_EQ(id, kSnpId);
        // The tests compare `events` with complete lists, so an event 255 has to stay out of it.
        if (event == 255) return;
        events.push_back(event);
        // A null option is stored as an empty vector, which keeps options[i] in step with
        // events[i].
        options.emplace_back(static_cast<u8*>(opt), static_cast<u8*>(opt) + (opt ? len : 0));
    }

    void SetUp() override {
        events.clear();
        options.clear();
        pspcMatchingEmu = 1;
        snp::setManual(true, [this](const u8*, u16, const u8* d, int n) {
            u32 c, s, a;
            std::memcpy(&c, d + 40, 4);
            std::memcpy(&s, d + 48, 4);
            std::memcpy(&a, d + 56, 4);
            wire.push_back({c, s, a, n});
        });
        snp::setClock([this] { return clock; });
        ASSERT_EQ(pspcNetAdhocMatchingInit(32768), 0);
        // The times are microseconds. The tests below rely on these values: packets of at most
        // 1400 bytes, 5 seconds between keep-alives, 3 of them before the time-out, and half a
        // second between repeats.
        ASSERT_EQ(pspcNetAdhocMatchingCreate(1, 4, 1395, 1400, 2000000, 5000000, 3, 500000, handler), kSnpId);
        u8 hello[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        ASSERT_EQ(pspcNetAdhocMatchingStart(kSnpId, 16, 8192, 16, 0, 8, hello), 0);
    }
    void TearDown() override {
        // The instance is taken down first, while the sender and the clock still exist. Both
        // lambdas hold `this`, so they must be removed before the fixture is destroyed.
        pspcNetAdhocMatchingStop(kSnpId);
        pspcNetAdhocMatchingDelete(kSnpId);
        pspcNetAdhocMatchingTerm();
        snp::setManual(false, nullptr);
        snp::setClock(nullptr);
        pspcMatchingEmu = 0;
    }

    // A packet from the peer, laid out byte by byte.
    static std::vector<u8> packet(u32 command, u32 seq, u32 acked, std::vector<u8> data = {}) {
        // The header takes 60 bytes: magic at 0, source MAC at 8, destination MAC at 16, part 1
        // length at 24, data length at 28, command at 40, sequence number at 48, port at 52 and
        // the acknowledged command at 56. The data follows. The sender in SetUp and the damaged
        // packets below use these offsets directly.
        std::vector<u8> p = {'S', 'N', 'P', 0, 0, 0, 0, 0};
        p.insert(p.end(), kPeer, kPeer + 6);
        p.insert(p.end(), {0, 0});
        p.insert(p.end(), kOwn, kOwn + 6);
        p.insert(p.end(), {0, 0});
        auto u32le = [&p](u32 v) {
            for (int i = 0; i < 4; ++i) p.push_back(u8(v >> (8 * i)));
        };
        u32le(20);
        u32le(u32(data.size()));
        u32le(0);
        u32le(0);
        u32le(command);
        u32le(20);
        u32le(seq);
        p.insert(p.end(), {0x73, 0x05, 0, 0});  // port 1395
        u32le(acked);
        p.insert(p.end(), data.begin(), data.end());
        return p;
    }
    // The sender named here must equal the source MAC at offset 8, or the packet is dropped.
    void feed(const std::vector<u8>& p) { snp::receive(kPeer, p.data(), int(p.size())); }
    int count(u32 command) const {
        int n = 0;
        for (auto& s : wire) n += s.command == command;
        return n;
    }
    // The peer asks first and SelectTarget replies. The link then needs a SELECT_ACK that names
    // SNP_SELECT and carries the number of our own last packet, which is why that number is taken
    // from wire.back().
    void establish() {
        feed(packet(SNP_HELLO, 0, 0, {9}));
        feed(packet(SNP_SELECT, 1, 0));
        ASSERT_EQ(pspcNetAdhocMatchingSelectTarget(kSnpId, kPeer, 0, nullptr), 0);
        feed(packet(SNP_SELECT_ACK, wire.back().seq, SNP_SELECT));
        ASSERT_EQ(snp::peerState(kPeer), AMC_ESTABLISHED);
    }
};

TEST_F(OwnMatching, APacketMadeHereMatchesTheByteBuiltOne) {
    std::vector<u8> expect = packet(SNP_DATA, 7, 0, {0xAA, 0xBB});
    u8 cmd[20] = {};
    u32 c = SNP_DATA, len = 20, seq = 7;
    std::memcpy(cmd, &c, 4);
    std::memcpy(cmd + 4, &len, 4);
    std::memcpy(cmd + 8, &seq, 4);
    cmd[12] = 0x73;
    cmd[13] = 0x05;
    const u8 data[2] = {0xAA, 0xBB};
    u8 out[80];
    // 62 is the 60-byte header plus two data bytes. Comparing the whole packet means that a layout
    // change on one side alone fails here.
    ASSERT_EQ(snpMakePacket(out, kPeer, kOwn, cmd, 20, data, 2), 62);
    EXPECT_EQ(std::vector<u8>(out, out + 62), expect);
}

TEST_F(OwnMatching, AByteBuiltHelloReachesTheHandlerWithItsOption) {
    feed(packet(SNP_HELLO, 0, 0, {1, 2, 3}));
    ASSERT_EQ(events, std::vector<int>{1});
    EXPECT_EQ(options[0], (std::vector<u8>{1, 2, 3}));
    // A hello only makes the peer known; no selection has begun, so the state is still idle.
    EXPECT_EQ(snp::peerState(kPeer), AMC_IDLE);
}

TEST_F(OwnMatching, BadPacketsAreDroppedUnread) {
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    };
    std::vector<u8> good = packet(SNP_HELLO, 0, 0, {1, 2, 3});
    std::vector<Case> cases;
    // 50 bytes end inside the 60-byte header.
    cases.push_back({"short", std::vector<u8>(good.begin(), good.begin() + 50)});
    auto magic = good;
    magic[0] = 'X';
    cases.push_back({"magic", magic});
    auto part1 = good;
    part1[24] = 21;
    cases.push_back({"part 1 length", part1});
    auto part2 = good;
    part2[28] = 4;  // one byte past the packet
    cases.push_back({"part 2 past the end", part2});
    auto source = good;
    // Byte 13 is the last one of the source MAC, while feed still names kPeer as the sender.
    source[13] = 0x06;
    cases.push_back({"source MAC not the sender", source});
    for (auto& c : cases) {
        u32 before = snp::dropped();
        feed(c.bytes);
        EXPECT_EQ(snp::dropped(), before + 1) << c.what;
    }
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(wire.empty());
}

TEST_F(OwnMatching, ASelectBeforeAnyHelloGetsNoAnswer) {
    feed(packet(SNP_SELECT, 1, 0));
    EXPECT_TRUE(wire.empty());
    EXPECT_TRUE(events.empty());
    // The early select left nothing behind: after the hello a new one, number 2, is answered once
    // and raises event 2.
    feed(packet(SNP_HELLO, 0, 0));
    feed(packet(SNP_SELECT, 2, 0));
    EXPECT_EQ(count(SNP_SELECT_ACK), 1);
    EXPECT_EQ(events, (std::vector<int>{1, 2}));
    EXPECT_EQ(snp::peerState(kPeer), AMC_REQUEST_OBTAIN);
}

TEST_F(OwnMatching, CrossedSelectsMeetThroughAcceptSent) {
    feed(packet(SNP_HELLO, 0, 0));
    ASSERT_EQ(pspcNetAdhocMatchingSelectTarget(kSnpId, kPeer, 0, nullptr), 0);
    EXPECT_EQ(snp::peerState(kPeer), AMC_REQUEST_SENT);
    // Kept now, because a packet sent in reply to the peer's select would take its place in
    // wire.back().
    u32 ours = wire.back().seq;
    feed(packet(SNP_SELECT, 1, 0));  // the peer selected us at the same time
    EXPECT_EQ(snp::peerState(kPeer), AMC_ACCEPT_SENT);
    feed(packet(SNP_SELECT_ACK, ours, SNP_SELECT));
    EXPECT_EQ(snp::peerState(kPeer), AMC_ESTABLISHED);
    EXPECT_EQ(events.back(), 7);
    int len = 0;
    // Without a buffer the call just reports the size needed: 24 is two entries of 12 bytes.
    ASSERT_EQ(pspcNetAdhocMatchingGetMembers(kSnpId, &len, nullptr), 0);
    EXPECT_EQ(len, 24);  // ourselves and the peer
}

TEST_F(OwnMatching, ADuplicateDataIsAcknowledgedAgainButDeliveredOnce) {
    establish();
    events.clear();
    wire.clear();
    // The second copy is what a peer sends when an acknowledgement was lost. It must be
    // acknowledged again, or the peer would go on repeating it, yet the handler may see the data
    // once only.
    feed(packet(SNP_DATA, 5, 0, {42}));
    feed(packet(SNP_DATA, 5, 0, {42}));
    EXPECT_EQ(count(SNP_DATA_ACK), 2);
    EXPECT_EQ(events, std::vector<int>{11});
    feed(packet(SNP_DATA, 4, 0, {41}));  // older: acknowledged, dropped
    EXPECT_EQ(count(SNP_DATA_ACK), 3);
    EXPECT_EQ(events, std::vector<int>{11});
}

TEST_F(OwnMatching, SendDataEndsInOneAcknowledgementEvent) {
    establish();
    events.clear();
    u8 d[3] = {1, 2, 3};
    ASSERT_EQ(pspcNetAdhocMatchingSendData(kSnpId, kPeer, 3, d), 0);
    u32 seq = wire.back().seq;
    EXPECT_EQ(pspcNetAdhocMatchingSendData(kSnpId, kPeer, 3, d), -1);  // the peer's slot is busy
    // One repeat interval, so a single tick sends the packet a second time.
    clock += 500000;
    snp::tick();
    EXPECT_EQ(count(SNP_DATA), 2);  // repeated until acknowledged
    feed(packet(SNP_DATA_ACK, seq, SNP_DATA));
    // The first acknowledgement ended the pending send, so this one finds nothing to finish and
    // raises no event.
    feed(packet(SNP_DATA_ACK, seq, SNP_DATA));
    EXPECT_EQ(events, std::vector<int>{12});
}

TEST_F(OwnMatching, KeepAlivesAfterFiveTenAndFifteenSecondsThenATimeOutAtTwenty) {
    establish();
    events.clear();
    wire.clear();
    std::vector<double> at;
    u64 start = clock;
    // Half-second steps up to 22 seconds, two past the expected end, stopping at the first event.
    // The time-out belongs at step 40, which is 20 seconds.
    for (int step = 1; step <= 44 && events.empty(); ++step) {
        clock = start + u64(step) * 500000;
        size_t before = wire.size();
        snp::tick();
        // Looking only at what this tick added gives each keep-alive the time at which it left.
        for (size_t i = before; i < wire.size(); ++i)
            if (wire[i].command == SNP_KEEPALIVE) at.push_back(double(clock - start) / 1e6);
    }
    EXPECT_EQ(at, (std::vector<double>{5, 10, 15}));
    ASSERT_EQ(events, std::vector<int>{8});
    EXPECT_EQ(clock - start, 20000000u);
    EXPECT_EQ(snp::peerState(kPeer), 0);
}

TEST_F(OwnMatching, AHelloOptionOfOneByteTooManyIsRefused) {
    std::vector<u8> opt(1341);
    EXPECT_EQ(pspcNetAdhocMatchingSetHelloOpt(kSnpId, 1341, opt.data()), -1);  // a 1,401-byte packet
    // 1340 plus the 60-byte header is exactly the 1400 allowed.
    EXPECT_EQ(pspcNetAdhocMatchingSetHelloOpt(kSnpId, 1340, opt.data()), 0);
}

TEST_F(OwnMatching, AFullPeerTableDropsTheSeventeenth) {
    // Sixteen peers fit; the 4 passed to Create does not lower that.
    for (int k = 1; k <= 17; ++k) {
        u8 mac[6] = {0x02, 0, 0, 0, 1, u8(k)};
        std::vector<u8> p = packet(SNP_HELLO, 0, 0);
        // The source MAC has to follow the sender, or the packets would be dropped for the
        // mismatch and not for a full table.
        std::memcpy(p.data() + 8, mac, 6);
        u32 before = snp::dropped();
        snp::receive(mac, p.data(), int(p.size()));
        EXPECT_EQ(snp::dropped(), before + (k == 17 ? 1 : 0)) << k;
    }
    EXPECT_EQ(events.size(), 16u);
}

}  // namespace
