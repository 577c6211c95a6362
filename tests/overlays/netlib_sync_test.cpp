// The library's side of the state packets: a state byte that differs from the
// engine's is told only while the match settles and the sender waits.
#include "overlays/overlay_rig.h"

#include "match/match_actors.h"
#include "net/match_sync.h"
#include "overlays/game/game.h"
#include "overlays/game/game_net_input.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_match.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class NetlibSync : public ovlrig::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        putAllStandIns();
        nloMatchTrafficReset();
        nloMemberStatesClear();
    }
    void TearDown() override {
        nloMemberStatesClear();
        nloMatchTrafficReset();
        Rig::TearDown();
    }
};

TEST_F(NetlibSync, ADifferingStateByteIsToldWhileTheMatchSettles) {
    ASSERT_EQ(loadNow(37), 1);
    ASSERT_EQ(loadNow(kNloOverlay), 1);
    static_cast<u16*>(nloMemberRecord())[0] = 3;  // the sender
    gmoNetInputWork()->stateByte = 5;
    struct Case {
        s32 flow;
        int memberState;
        u8 stateByte;
        int told;
    } cases[] = {{9, 1, 6, 1}, {8, 1, 6, 0}, {9, 3, 6, 0}, {9, 1, 5, 0}, {9, 0, 6, 0}};
    for (const Case& c : cases) {
        std::vector<u8> p(kNsyState1Size, 0);
        for (int u = 0; u < 8; ++u) p[size_t(8 + u)] = 255;
        p[62] = c.stateByte;
        p[68] = 0x42;  // a match byte taken only while the match settles
        p[71] = 255;
        p[72 + 25] = 255;  // no ball data
        p[72 + 30] = 255;
        nloMemberStatesClear();
        if (c.memberState) nloSetMemberState(3, c.memberState);
        nsyRemoteClear();
        gmoFlowSet(2, c.flow);
        const u8 before = nloSyncFlags()->mismatches;
        nsyReceiveState(1, p.data(), int(p.size()));
        EXPECT_EQ(nloSyncFlags()->mismatches - before, c.told) << c.flow << " " << c.memberState << " " << int(c.stateByte);
        EXPECT_EQ(nsyRemote()->matchByte[0], c.flow == 9 ? 0x42 : 0) << c.flow;
    }
    EXPECT_EQ(nloMemberState(3), 0);
    EXPECT_EQ(nloMemberState(4), 0);  // never set
}

}  // namespace
