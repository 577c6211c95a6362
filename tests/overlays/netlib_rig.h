// The network library resident as in a session, with every send taken by the
// test: peers 1..reachable answer, the others are out of reach.
#pragma once

#include "overlays/overlay_rig.h"

#include "net/online.h"
#include "net/online_dialog.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_session.h"
#include "overlays/netlib/netlib_traffic.h"

#include <utility>
#include <vector>

namespace ovlrig {

class NetlibRig : public Rig {
protected:
    std::vector<std::pair<int, std::vector<u8>>> sent;
    int reachable = 1;

    void SetUp() override {
        Rig::SetUp();
        putAllStandIns();
        ASSERT_EQ(loadNow(kNloOverlay), 1);
        nloStart();
        nloSetSendHook([this](int peer, const u8* p, int size) {
            if (peer < 1 || peer > reachable) return -1;
            sent.push_back({peer, std::vector<u8>(p, p + size)});
            return 0;
        });
        onlSetErrorCode(0);
    }
    void TearDown() override {
        nloSetSendHook(nullptr);
        nloMatchTrafficEnd();
        nloSetMatchRole(0);
        onlSetErrorCode(0);
        onlSetOnline(0);
        Rig::TearDown();
    }
};

}  // namespace ovlrig
