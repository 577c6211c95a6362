// Network start and control, the message layer, group info and rooms.
#include "console/kernel.h"
#include "net/adhoc_unit_rig.h"
#include "console/memory.h"
#include "console/netadhoc/netadhoc.h"
#include "console/netinet.h"
#include "console/utility.h"
#include "net/adhoc_core.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_ptp.h"
#include "net/adhoc_teams.h"
#include "overlays/competition/competition_adhoc.h"
#include "overlays/netlib/netlib_exchange.h"
#include "overlays/netlib/netlib_traffic.h"
#include "screens/setup/side_select.h"
#include "net/adhoc_wrap.h"
#include "net/setup_entries.h"
#include "runtime/game_work.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Checks the network layers from inside one process, with no second console: each test sets the
// role, the game mode and the set-up step, feeds events or raw datagrams straight into the
// handlers, and reads the result back through the getters. The group, the role, the step and the
// bulk slots are global state, so the fixture boots before a test and shuts down after it, and a
// test sets the role and group it depends on before it feeds anything in. Consoles are numbered
// from 1, and mac() turns a number into its address; hostGroup() makes 1 the host.
struct Layers : ::testing::Test {
    void SetUp() override {
        adhocUnitBoot();
        am_child_index = -1;
        mod_adhoc_set_step(kLobbyMainStep);
        gwbSetGameMode(0);
    }
    void TearDown() override {
        // The mode flag is cleared here as well as in the tests, because a failed ASSERT leaves
        // the test body before its own clean-up runs.
        pspcInetMode = 0;
        adhocMatchingShutdown();
        netadhoc::reset();
        kernel::halt();
    }
    static void mac(u8* m, int k) { netadhoc::macOf(k, m); }
    // Instance 1 in the internet mode, on the access point.
    static void connectInet() {
        // The instance and the mode are set before the core starts and connects. The pump then
        // delivers the connection event, which the polling functions read. An ASSERT in a helper
        // only leaves the helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
        // well.
        netadhoc::configure(1);
        pspcInetMode = 1;
        ASSERT_EQ(adhocCoreInit(), 0);
        ASSERT_EQ(pspcNetAdhocctlConnect("LOBBY"), 0);
        netadhoc::pump();
    }
    // A host's group with `children` joined children 2, 3, ...
    static void hostGroup(int children) {
        // The group is wiped first, so a test can call this again with another number of children.
        // Child i gets the address of console i + 2, the name "child i" and the block byte 0x40 +
        // i, which lets a test tell afterwards whose data sits in an entry.
        u8* g = a4p_groupinfo_get();
        std::memset(g, 0, kGroupInfoSize);
        mac(g + kGiHostMac, 1);
        std::vector<u8> peer(kPeerInfoSize, 0);
        for (int i = 0; i < children; ++i) {
            u8 m[6];
            mac(m, i + 2);
            std::snprintf(reinterpret_cast<char*>(peer.data()), 32, "child %d", i);
            peer[kPiBlock] = u8(0x40 + i);
            ASSERT_EQ(a4p_groupinfo_add_child(g, m, peer.data()), i);
            // The second add carries no peer data and must return the same index i: it finds the
            // child by its address and does not append another.
            ASSERT_EQ(a4p_groupinfo_add_child(g, m, nullptr), i);
        }
    }
    // Builds a datagram with the type at byte 0, the size field at 4 and one word at 8. The size
    // field and the real length are separate arguments so that a test can make them disagree. The
    // length must be at least 8, since the first two fields are written without a check.
    static std::vector<u8> message(u32 type, u32 size, int length, s32 word = 0) {
        std::vector<u8> m(size_t(length), 0);
        std::memcpy(m.data(), &type, 4);
        std::memcpy(m.data() + 4, &size, 4);
        if (length >= 12) std::memcpy(m.data() + 8, &word, 4);
        return m;
    }
};

// Event 1 is a connection and event 0 an error. Both are held until polled, and a poll uses up
// what it reports: with both waiting, the error comes out first, then 1, then 0 for nothing left.
TEST_F(Layers, ConnectPollsTheErrorFirstThenTheConnection) {
    adhocCoreHandler(1, 0, nullptr);
    adhocCoreHandler(0, s32(0x80410B03), nullptr);
    EXPECT_EQ(adhocCorePollingConnect(), s32(0x80410B03));
    EXPECT_EQ(adhocCorePollingConnect(), 1);
    EXPECT_EQ(adhocCorePollingConnect(), 0);
    // An error event without a code does not hide the connection.
    adhocCoreHandler(1, 0, nullptr);
    adhocCoreHandler(0, 0, nullptr);
    EXPECT_EQ(adhocCorePollingConnect(), 1);
}

// The message depends on more than the code. Code 3 on a client gives 0x00C8010C at step 4 but
// 0x006C0091 at step 10, and on a host at step 10 it gives 0x006C0093 in mode 0 but 0x00C80117 in
// mode 17. Code 12 gives 0, no message.
TEST_F(Layers, ErrorMessagesByCode) {
    struct Case {
        s32 code;
        int role, mode, step;
        u32 message;
    } cases[] = {
        {s32(0x80410B03), 1, 0, 4, 0x006C010F}, {s32(0x80410D16), 1, 0, 4, 0x006C008F},
        {s32(0x80419999), 1, 0, 4, 0x006C008D}, {12, 1, 0, 4, 0},
        {9, 1, 0, 4, 0x006C008D},               {8, 2, 16, 10, 0x006C0093},
        {13, 1, 0, 4, 0x006C0093},              {3, 2, 0, 4, 0x00C8010C},
        {3, 1, 0, 10, 0x006C0093},              {3, 2, 0, 10, 0x006C0091},
        {4, 1, 17, 10, 0x006C0091},             {3, 1, 17, 10, 0x00C80117},
        {5, 1, 16, 10, 0x006C0091},             {10, 2, 17, 4, 0x00C80119},
    };
    for (const Case& c : cases) {
        am_role = c.role;
        gwbSetGameMode(u8(c.mode));
        mod_adhoc_set_step(c.step);
        EXPECT_EQ(mod_adhoc_get_error_message(c.code), c.message) << std::hex << c.code;
    }
}

// The name is a fixed four characters and three hexadecimal digits, zeros kept: 0x0A5 ends in
// "0A5". 0x1FFF ends in "FFF", as a fourth digit and the terminator would not fit in the 8 bytes.
TEST_F(Layers, TheGameGroupNameHasSevenCharacters) {
    char name[8];
    adhocGameGroupName(name, 0x0A5);
    EXPECT_STREQ(name, "QX770A5");
    adhocGameGroupName(name, 0x1FFF);
    EXPECT_STREQ(name, "QX77FFF");
}

// Mask 0x03 asks for two modules. The second load finds them already there, which counts as
// success, but its state records no load of its own, so unloading it must leave them to the first
// state.
TEST_F(Layers, ModulesLoadedBySomeoneElseAreNeitherErrorsNorUnloaded) {
    NetModuleState first{}, second{};
    EXPECT_EQ(adhocLoadNetModules(&first, 0x03), 1);
    EXPECT_EQ(adhocLoadNetModules(&second, 0x03), 1);
    EXPECT_EQ(second.load[0], 0);
    EXPECT_EQ(second.load[1], 0);
    // The state that loaded nothing is unloaded first, while the modules are still in; the other
    // order could not show that it leaves them alone. The load results stand at 0 and 1, the
    // unload results at 6 and 5.
    adhocUnloadNetModules(&second);
    EXPECT_EQ(second.unload[6], 0);  // nothing to report
    adhocUnloadNetModules(&first);
    EXPECT_EQ(first.unload[6], 1);
    EXPECT_EQ(first.unload[5], 1);
    // Loading the module directly succeeds only if it is no longer loaded, so this proves that the
    // first state's unload took effect.
    EXPECT_EQ(sceUtilityLoadModule(0x100), 0);  // really unloaded
    sceUtilityUnloadModule(0x100);
}

// The connect call itself returns 0 even with no instance configured. The failure arrives later as
// an error event, after the pump, so a caller must poll and cannot rely on the return value.
TEST_F(Layers, WithoutAnInstanceConnectGivesAnErrorEvent) {
    ASSERT_EQ(adhocCoreInit(), 0);
    EXPECT_EQ(pspcNetAdhocctlConnect("LOBBY"), 0);
    netadhoc::pump();
    EXPECT_EQ(adhocCorePollingConnect(), s32(0x80410B03));
    adhocCoreTerm();
}

TEST_F(Layers, ALoopbackOutsideTheEightIsRefused) {
    EXPECT_TRUE(netadhoc::allowed(0x7F000008, "test"));
    u32 before = netadhoc::drops().refused;
    EXPECT_FALSE(netadhoc::allowed(0x7F000009, "test"));
    EXPECT_FALSE(netadhoc::allowed(0x0A000001, "test"));
    EXPECT_EQ(netadhoc::drops().refused, before + 2);
}

TEST_F(Layers, TheInternetModeMapsTheAccessPointAndStaysOnLoopback) {
    ASSERT_NO_FATAL_FAILURE(connectInet());
    EXPECT_EQ(adhocCorePollingConnect(), 1);
    int state = 0;
    pspcNetAdhocctlGetState(&state);
    EXPECT_EQ(state, 1);
    struct Case {
        u32 ap, adhoc;
    } cases[] = {{0x80410A06, 0x80410B03}, {0x80410A0A, 0x80410B0F}, {0x80410A0F, 0x80410B12}};
    // Each access point error is injected alone and pumped before the poll, so the ad hoc code
    // read back belongs to that error and not to the one before.
    for (const Case& c : cases) {
        netinet::injectError(s32(c.ap));
        netadhoc::pump();
        EXPECT_EQ(u32(adhocCorePollingError()), c.adhoc);
    }
    // Sends reach 127.0.0.1-8 only; the rest is refused.
    int s = sceNetInetSocket(2, 2, 0);
    ASSERT_GT(s, 0);
    u32 before = netadhoc::drops().refused;
    SceNetInetSockaddrIn far{16, 2, htons(1395), htonl(0x0A000001), {}};
    EXPECT_EQ(sceNetInetSendto(s, "x", 1, 0, &far, 16), -1);
    EXPECT_EQ(netadhoc::drops().refused, before + 1);
    sceNetInetClose(s);
    adhocCoreTerm();
    pspcInetMode = 0;
}

// The match traffic and the records exchange follow the set-up onto the
// internet sockets: a datagram to this console's own address comes back on
// the same socket, from that address.
TEST_F(Layers, TheMatchTrafficAndTheRecordsTravelOverTheInternetSocketsInThatMode) {
    ASSERT_NO_FATAL_FAILURE(connectInet());
    u8 own[6];
    pspcOwnMac(own);
    const u8 sent[4] = {1, 2, 3, 4};
    // The receive does not block, so it is tried up to 200 times with a pause of 1000 microseconds
    // between tries. The size is set again before each try because it is passed by address and a
    // call may change it. In this mode the result is the number of bytes received.
    auto comesBack = [&](int socket) {
        u8 from[6] = {}, got[16] = {};
        u16 port = 0;
        int size = sizeof got, r = -1;
        for (int n = 0; n < 200 && r < 0; ++n) {
            size = sizeof got;
            r = pspcNetAdhocPdpRecv(socket, from, &port, got, &size, 0, 1);
            if (r < 0) sceKernelDelayThread(1000);
        }
        EXPECT_EQ(r, 4);
        EXPECT_EQ(std::memcmp(got, sent, 4), 0);
        EXPECT_EQ(std::memcmp(from, own, 6), 0);
    };
    const int traffic = nloTrafficOpen(3100);
    ASSERT_GT(traffic, 0);
    // Peer 1 is given this console's own address, so the datagram travels through the socket and
    // returns to it. That lets one instance check both the sending and the receiving side.
    nloSetPeerMac(1, own);
    EXPECT_EQ(nloSendToPeer(1, 0, sent, 4), 4);
    comesBack(traffic);
    nloSetPeerMac(1, nullptr);
    nloTrafficOpen(0);

    const int records = nloExchangeOpen(3101);
    ASSERT_GT(records, 0);
    EXPECT_EQ(nloExchangeSend(own, sent, 4), 4);
    comesBack(records);
    nloExchangeOpen(0);
    adhocCoreTerm();
    pspcInetMode = 0;
}

// With nobody to send to, the first call already returns 2, finished, and the child being sent to
// is 255, none. Without this a host alone would wait for children that do not exist.
TEST_F(Layers, AHostWithoutChildrenIsDoneAtOnce) {
    hostGroup(0);
    am_make_sync();
    am_parent_send_begin();
    EXPECT_EQ(am_parent_sendto_all_child(AMDT_SYNC), 2);
    EXPECT_EQ(am_info.childSending, 255);
}

// The barrier counts different marks from 0 to 7 and compares the count with the number of
// children; it does not check whose marks they are. With two children, {0, 6} passes, {3, 3}
// counts once and fails, and -1 and 8 are ignored.
TEST_F(Layers, BarrierMarks) {
    struct Case {
        int children;
        std::vector<s32> marks;
        bool reached;
    } cases[] = {
        {2, {1, 2}, true}, {2, {0, 6}, true}, {2, {3, 3}, false}, {2, {-1, 8}, false},
        {7, {1, 2, 3, 4, 5, 6, 7}, true},  // seven children: member index 7 counts too
        {7, {1, 2, 3, 4, 5, 6}, false},
    };
    for (const Case& c : cases) {
        hostGroup(c.children);
        for (s32 index : c.marks) adhoc_sync_update(message(AMDT_SYNC, 12, 12, index).data());
        EXPECT_EQ(adhoc_sync_check(), c.reached ? 1 : 0) << c.children << " children, " << c.marks.size() << " marks";
        EXPECT_EQ(adhoc_sync_check(), 0);  // reset by the check
        // A case that falls short can leave marks behind, as {3, 3} leaves one, and they would
        // count towards the next case.
        std::memset(am_info.syncChild, 0, sizeof am_info.syncChild);
    }
    // A client needs no marks: a single update, even without a message, opens its barrier.
    am_role = 2;
    adhoc_sync_update(nullptr);
    EXPECT_EQ(adhoc_sync_check(), 1);
}

// The word is a bit number, so 3 gives mask 0x08 and 7 gives 0x80. A message is used only if both
// its size field and the bytes received reach the 20 of its type; 19 in either one leaves the mask
// empty.
TEST_F(Layers, MessagesShorterThanTheirTypeChangeNothing) {
    hostGroup(2);
    u8 one[6];
    mac(one, 1);
    struct Case {
        std::vector<u8> bytes;
        u8 mask;
    } cases[] = {
        {message(AMDT_READYBIT, 20, 20, 3), 0x08},
        {message(AMDT_READYBIT, 19, 20, 4), 0x00},  // size field 19
        {message(AMDT_READYBIT, 20, 19, 5), 0x00},  // 19 bytes received
        {message(AMDT_READYBIT, 20, 20, 8), 0x00},  // no bit 8 in a byte
        {message(AMDT_READYBIT, 20, 20, 7), 0x80},
    };
    for (const Case& c : cases) {
        am_clear_ready_mask();
        am_recv_data(c.bytes.data(), int(c.bytes.size()), one);
        EXPECT_EQ(am_get_ready_mask(), c.mask);
    }
    am_role = 1;
    // The dropped count is read after the short ready messages above, so the rise of 1 comes from
    // the 12-byte sync of which only 11 bytes arrive.
    u32 before = am_dropped();
    auto sync = message(AMDT_SYNC, 12, 11);
    am_recv_data(sync.data(), 11, one);
    EXPECT_EQ(am_dropped(), before + 1);
}

TEST_F(Layers, AMemberListIsTakenOnlyFromTheHost) {
    am_role = 2;
    hostGroup(1);
    u8 host[6], other[6];
    mac(host, 1);
    mac(other, 4);
    am_set_host_mac(host);
    std::vector<u8> m = message(AMDT_MEMBERLIST, 712, 712, 77);
    // The group image follows the 12-byte header, so m[12] is its first byte, the number of
    // children. The list is made to differ from the group held here, two children against one, so
    // that a list wrongly taken would show in the count.
    std::memcpy(m.data() + 12, a4p_groupinfo_get(), kGroupInfoSize);
    m[12] = 2;  // two children now
    mac(m.data() + 12 + kGiChildMacs + 6, 3);
    am_recv_data(m.data(), 712, other);
    EXPECT_EQ(adhocMatchingGetClientNum(), 1);
    m[12] = 9;  // a count beyond seven
    am_recv_data(m.data(), 712, host);
    EXPECT_EQ(adhocMatchingGetClientNum(), 1);
    m[12] = 2;
    am_recv_data(m.data(), 712, host);
    EXPECT_EQ(adhocMatchingGetClientNum(), 2);
    EXPECT_EQ(am_get_group_changed(), 1);
    // An all-zero list keeps the group but takes the word.
    am_set_group_changed(0);
    std::memset(m.data() + 12, 0, kGroupInfoSize);
    std::memcpy(m.data() + 8, "\x05\0\0\0", 4);
    am_recv_data(m.data(), 712, host);
    EXPECT_EQ(adhocMatchingGetClientNum(), 2);
    EXPECT_EQ(am_get_memberlist_word(), 5u);
    EXPECT_EQ(am_get_group_changed(), 0);
}

// On the first path a chunk has 1384 bytes, and a rest of up to 128 bytes joins the last chunk:
// 2896 is 2 * 1384 + 128 and takes 2 chunks, 2897 takes 3. 25720 is 18 * 1384 + 808, so 19. Size 0
// still takes one chunk. The other path rounds up by 1340, so 1341 takes 2.
TEST_F(Layers, BulkChunkCountsOnBothPaths) {
    struct Case {
        int emu, size, chunks;
    } cases[] = {
        {0, 0, 1},        {0, 1384, 1},           {0, 1384 + 128, 1},     {0, 1384 * 2 + 128, 2},
        {0, 1384 * 2 + 129, 3}, {0, 25720, 19},   {1, 1340, 1},           {1, 1341, 2},
        {1, 1340 * 2, 2}, {1, 1340 * 2 + 1, 3},
    };
    for (const Case& c : cases) {
        pspcMatchingEmu = c.emu;
        EXPECT_EQ(am_bulk_chunk_count(c.size), c.chunks) << c.emu << " " << c.size;
    }
    pspcMatchingEmu = 0;
}

// A result of 1 means that the bulk layer has used up the packet, even if it dropped it; 0 means
// that the packet is a message for the dispatcher. A transfer opens with a 4-byte packet holding
// its size. On a client the host's data lands in slot 0.
TEST_F(Layers, BulkReceiveRefusesOversizeAndOverrun) {
    am_role = 2;
    hostGroup(1);
    u8 host[6], stranger[6];
    mac(host, 1);
    mac(stranger, 6);
    am_bulk_open();
    // A size one above kBulkMax is used up but opens no slot, so no buffer is ever filled from it.
    u32 big = kBulkMax + 1, size = 10;
    EXPECT_EQ(am_bulk_recv(reinterpret_cast<u8*>(&big), 4, host), 1);
    EXPECT_EQ(am_bulk_recv_size(0), -1);
    EXPECT_EQ(am_bulk_recv(reinterpret_cast<u8*>(&size), 4, stranger), 0);  // not of the group
    u8 data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(am_bulk_recv(data, 12, host), 0);  // no transfer under way: a message
    EXPECT_EQ(am_bulk_recv(reinterpret_cast<u8*>(&size), 4, host), 1);
    EXPECT_EQ(am_bulk_recv(data, 6, host), 1);   // not the 10 bytes the size gives: dropped
    EXPECT_EQ(am_bulk_recv(data, 10, host), 1);  // the dropped transfer's chunks are swallowed
    EXPECT_EQ(am_bulk_recv_size(0), -1);
    EXPECT_EQ(am_bulk_recv(reinterpret_cast<u8*>(&size), 4, host), 1);
    EXPECT_EQ(am_bulk_recv(data, 10, host), 1);
    ASSERT_EQ(am_bulk_recv_size(0), 10);
    u8 out[10];
    // The buffer has 10 bytes. Taking with a size other than the slot's copies nothing and leaves
    // the slot full, so the correct take below still succeeds; that take then empties the slot.
    EXPECT_EQ(am_bulk_take(out, 12, 0), 0);  // another size is never taken
    EXPECT_EQ(am_bulk_find_size(10), 0);
    EXPECT_EQ(am_bulk_take(out, 10, 0), 1);
    EXPECT_EQ(std::memcmp(out, data, 10), 0);
    EXPECT_EQ(am_bulk_take(out, 10, 0), 0);
    am_bulk_close();
}

// Outside bulk mode a stray 4-byte datagram is a message: it opens nothing,
// so the member's later messages stay messages.
TEST_F(Layers, AStrayFourByteDatagramOutsideBulkModeOpensNothing) {
    am_role = 1;
    hostGroup(1);
    u8 child[6];
    std::memcpy(child, a4p_groupinfo_child_mac(0), 6);
    am_bulk_close();
    // The announced size matches the 6 bytes of data exactly. Had the size been remembered, the
    // data would have completed a transfer and slot 1 would not read -1.
    u32 size = 6;
    const u8 data[6] = {9, 8, 7, 6, 5, 4};
    EXPECT_EQ(am_bulk_recv(reinterpret_cast<u8*>(&size), 4, child), 0);
    EXPECT_EQ(am_bulk_recv(data, 6, child), 0);
    am_bulk_open();
    EXPECT_EQ(am_bulk_recv_size(1), -1);
    EXPECT_EQ(am_bulk_recv(data, 6, child), 0);  // no transfer under way: still a message
    EXPECT_EQ(am_bulk_recv_size(1), -1);
    am_bulk_close();
}

// A sender that starts over sends its size where a chunk was due: the slot
// starts over and the whole transfer arrives; no packet of it is dispatched.
TEST_F(Layers, ARestartedBulkArrivesWholeAndNothingIsDispatched) {
    am_role = 1;
    hostGroup(1);
    u8 child[6];
    std::memcpy(child, a4p_groupinfo_child_mac(0), 6);
    const int unit = 1384, size = 3000;
    std::vector<u8> data(size);
    // The pattern repeats every 256 bytes and 1384 is not a multiple of that, so a chunk stored at
    // the wrong offset makes the final comparison fail.
    for (int i = 0; i < size; ++i) data[size_t(i)] = u8(i * 7);
    u32 sz = size;
    am_bulk_open();
    EXPECT_EQ(am_bulk_recv(reinterpret_cast<u8*>(&sz), 4, child), 1);
    EXPECT_EQ(am_bulk_recv(data.data(), unit, child), 1);
    // The next chunk due is 1384 bytes long, so a 4-byte packet cannot be it and is read as a new
    // size. The write position returns to 0, and the 3000 bytes then arrive as 1384, 1384 and 232.
    EXPECT_EQ(am_bulk_recv(reinterpret_cast<u8*>(&sz), 4, child), 1);  // starts over
    for (int at = 0; at < size; at += unit)
        EXPECT_EQ(am_bulk_recv(data.data() + at, std::min(unit, size - at), child), 1);
    ASSERT_EQ(am_bulk_recv_size(1), size);
    std::vector<u8> out(size);
    EXPECT_EQ(am_bulk_take(out.data(), size, 1), 1);
    EXPECT_EQ(out, data);
    am_bulk_close();
}

// The receive takes the slot it found at its own size, even when another
// member's transfer of another size finishes between the check and the take.
TEST_F(Layers, TheBulkReceiveTakesOnlyTheSlotItChecked) {
    am_role = 1;
    hostGroup(2);
    u8 first[6], second[6];
    std::memcpy(first, a4p_groupinfo_child_mac(0), 6);
    std::memcpy(second, a4p_groupinfo_child_mac(1), 6);
    s32 sub = 0;
    u8 out[8];
    // The buffer is twice the requested size and filled with 0xEE, so a copy of the other member's
    // 8 bytes would show in its upper half.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(mod_adhoc_bulk_recv(&sub, out, 4), 0);  // opens
    u32 size4 = 4, size8 = 8;
    const u8 four[4] = {1, 2, 3, 4}, eight[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(am_bulk_recv(reinterpret_cast<u8*>(&size4), 4, second), 1);
    // These 4 bytes are as long as a size packet, but the chunk due is also 4 bytes long, so they
    // count as data and complete the transfer.
    EXPECT_EQ(am_bulk_recv(four, 4, second), 1);
    EXPECT_EQ(mod_adhoc_bulk_recv(&sub, out, 4), 0);  // finds slot 2
    EXPECT_EQ(am_bulk_recv(reinterpret_cast<u8*>(&size8), 4, first), 1);
    EXPECT_EQ(am_bulk_recv(eight, 8, first), 1);  // slot 1 finishes first in the scan order
    // The receive works in steps kept in sub, one for each call, so packets can arrive between
    // finding a slot and taking it. Slot 1 now holds 8 bytes and comes before slot 2 in the scan;
    // searching again at the take would pick the wrong one.
    EXPECT_EQ(mod_adhoc_bulk_recv(&sub, out, 4), 0);
    EXPECT_EQ(mod_adhoc_bulk_recv(&sub, out, 4), 1);
    EXPECT_EQ(std::memcmp(out, four, 4), 0);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(out[i], 0xEE);
}

TEST_F(Layers, ALeaverBetweenTwoOthersIsCompacted) {
    hostGroup(3);
    u8* g = a4p_groupinfo_get();
    u8 middle[6], last[6];
    mac(middle, 3);
    mac(last, 4);
    EXPECT_EQ(a4p_groupinfo_delete_child(g, middle), 1);
    EXPECT_EQ(adhocMatchingGetClientNum(), 2);
    EXPECT_EQ(std::memcmp(a4p_groupinfo_child_mac(1), last, 6), 0);
    // Names and blocks are indexed by member, with the host as 0, while addresses and joined flags
    // are indexed by child. Entry 2 here is therefore child index 1, which now holds the former
    // last child: "child 2" and 0x42.
    EXPECT_STREQ(reinterpret_cast<char*>(a4p_groupinfo_name(2)), "child 2");
    EXPECT_EQ(g[kGiBlocks + 48 * 2], 0x42);
    EXPECT_EQ(a4p_groupinfo_joined(g, 1), 1);
    EXPECT_EQ(a4p_groupinfo_joined(g, 2), 0);
    EXPECT_EQ(a4p_groupinfo_child_mac(2)[5], 0);
    EXPECT_EQ(a4p_groupinfo_delete_child(g, middle), 0);
}

TEST_F(Layers, RoomsTakeThreeHostsAndAgeOut) {
    a4p_roomlist_clear();
    RoomList* l = a4p_roomlist_get();
    std::vector<u8> opt(kHelloOptSize, 0);
    for (int k = 1; k <= 4; ++k) {
        u8 m[6];
        mac(m, k);
        std::snprintf(reinterpret_cast<char*>(opt.data()), 32, "room %d", k);
        EXPECT_EQ(a4p_roomlist_add(l, m, opt.data()), k <= 3 ? k - 1 : -1);
    }
    u8 two[6];
    mac(two, 2);
    // A host already listed is not added twice. The result -3 is -2 minus its index 1, which keeps
    // it apart from the -1 of a full list.
    EXPECT_EQ(a4p_roomlist_add(l, two, opt.data()), -3);  // listed: index 1
    EXPECT_EQ(a4p_roomlist_index(), 0);
    EXPECT_EQ(a4p_roomlist_move(3), 1);
    EXPECT_EQ(a4p_roomlist_index(), 2);
    EXPECT_EQ(a4p_roomlist_move(5), 0);
    // No hello refreshes the rooms during the loop, and it runs once more than the lifetime, so
    // all three expire. An empty list has no selection, hence index -1.
    for (int f = 0; f <= kRoomLifetime; ++f) a4p_roomlist_age();
    EXPECT_EQ(l->count, 0);
    EXPECT_EQ(a4p_roomlist_index(), -1);
}

// Each byte of the word is shifted into the port offset: 0x060101 gives 0x600 + 0x10 + 0x01 =
// 1553, added to 1395. Eight members need both a 1 in the lowest byte and mode 16, so the same
// word in mode 4 gives 0. The mode must be set before the start.
TEST_F(Layers, TheModeWordSetsPortAndMembers) {
    struct Case {
        u32 word;
        int mode;
        u16 port;
        int eight;
    } cases[] = {
        {0x060101, 16, 1395 + 1553, 1}, {0x060101, 4, 1395 + 1553, 0}, {0x060001, 16, 1395 + 1537, 1},
        {0x060000, 16, 1395 + 1536, 0}, {0, 16, 1395, 0},
    };
    for (const Case& c : cases) {
        gwbSetGameMode(u8(c.mode));
        ASSERT_EQ(adhocMatchingStartMode(c.word), 0);
        EXPECT_EQ(adhocMatchingPort(), c.port);
        EXPECT_EQ(am_is_eight_members(), c.eight);
        adhocMatchingShutdown();
    }
}

TEST_F(Layers, HelloAndJoinOptionsAreChecked) {
    am_role = 2;
    mod_adhoc_set_step(3);
    ASSERT_EQ(adhocMatchingStart(0, 4), 0);
    a4p_roomlist_clear();
    std::vector<u8> hello(kHelloOptSize, 0);
    u8 host[6];
    mac(host, 3);
    // The hello option holds the peer info first and the group info after it, so the host's
    // address lies at kPeerInfoSize plus its offset in the group.
    std::memcpy(hello.data() + kPeerInfoSize + kGiHostMac, host, 6);
    hello[kPiOpen] = 1;
    struct Case {
        u8 ownOpen, showAll, hostOpen;
        int len;
        int rooms;
    } cases[] = {
        {1, 0, 1, kHelloOptSize, 1}, {1, 0, 0, kHelloOptSize, 0}, {0, 0, 1, kHelloOptSize, 0},
        {0, 1, 0, kHelloOptSize, 1}, {1, 0, 1, kHelloOptSize - 1, 0},
    };
    // Without show-all, a host is listed when both it and this console are open; with show-all the
    // flags do not matter. An option one byte short is refused even when the flags match. The list
    // is cleared each time, so the count belongs to one hello.
    for (const Case& c : cases) {
        a4p_roomlist_clear();
        adhocMatchingSetOpen(c.ownOpen);
        adhocMatchingSetShowAll(c.showAll);
        hello[kPiOpen] = c.hostOpen;
        adhocMatchingClientHandler(0, 1, host, c.len, hello.data());
        EXPECT_EQ(a4p_roomlist_get()->count, c.rooms) << int(c.ownOpen) << int(c.showAll) << int(c.hostOpen) << c.len;
    }
    adhocMatchingShutdown();
    // The host refuses a join whose option is a byte short.
    am_role = 1;
    mod_adhoc_set_step(kLobbyMainStep);
    ASSERT_EQ(adhocMatchingStart(0, 4), 0);
    std::vector<u8> join(kJoinOptSize, 0);
    u8 child[6];
    mac(child, 5);
    // The same child sends the same option twice, first a byte short and then whole, so the length
    // alone explains why only the second join is accepted.
    adhocMatchingHostHandler(0, 2, child, kJoinOptSize - 1, join.data());
    EXPECT_EQ(adhocMatchingGetClientNum(), 0);
    adhocMatchingHostHandler(0, 2, child, kJoinOptSize, join.data());
    EXPECT_EQ(adhocMatchingGetClientNum(), 1);
}

// Parking keeps both the contents and the address of the block, as the restore takes no argument
// and writes back to the same place. The block must therefore stay valid until then. A restore
// uses up the parked copy, so a second one writes nothing.
TEST_F(Layers, TheNetlibBlockComesBack) {
    std::vector<u8> home(kNetlibBlockSize, 0x11);
    adhocParkNetlibBlock(home.data());
    std::fill(home.begin(), home.end(), 0);
    adhocRestoreNetlibBlock();
    EXPECT_EQ(home[0], 0x11);
    EXPECT_EQ(home[kNetlibBlockSize - 1], 0x11);
    std::fill(home.begin(), home.end(), 0);
    adhocRestoreNetlibBlock();  // nothing parked any more
    EXPECT_EQ(home[0], 0);
}

TEST_F(Layers, ParticipantsAreTheOtherMembersOrTheOpponent) {
    hostGroup(2);
    am_role = 2;
    am_child_index = 0;  // this console is child 0, member 1
    adhocMatchingRegisterParticipants(0);
    EXPECT_EQ(sessParticipantCount(), 2);  // the host and child 1
    u8 opponent[6];
    mac(opponent, 3);
    // Console 3 is child 1 of this group, so it is found and registered alone. The count falls
    // from 2 to 1, which shows that registering replaces the earlier list and does not add to it.
    cpoSetOpponentMac(opponent);
    adhocMatchingRegisterParticipants(1);
    EXPECT_EQ(sessParticipantCount(), 1);
    mac(opponent, 7);  // not in the group
    cpoSetOpponentMac(opponent);
    adhocMatchingRegisterParticipants(1);
    EXPECT_EQ(sessParticipantCount(), 0);
}

TEST_F(Layers, ThePtpChannelWithNoMembersOrNoBytes) {
    AptConfig c{};
    apt_init(&c);
    EXPECT_EQ(apt_send(), 0);
    u32 bits = 0;
    EXPECT_EQ(apt_recv(&bits), 0);
    u8 host[6];
    mac(host, 1);
    c.hostMac = host;
    c.memberCount = 1;
    c.memberMac[0] = host;
    apt_init(&c);
    // One member is configured but the receive expects 0 bytes, so it is complete at once and
    // returns 1. With no members at all, above, it returns 0.
    apt_set_recv(nullptr, nullptr, 0);
    EXPECT_EQ(apt_recv(&bits), 1);  // nothing to wait for
}

}  // namespace
