#include "overlays/netlib/netlib_result.h"

#include "console/log.h"
#include "net/adhoc_game.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_session_state.h"
#include "overlays/netlib/netlib_traffic.h"
#include "runtime/sys_utils.h"

#include <cstring>

namespace {
constexpr int kTrafficPeers = 4;
constexpr int kFlowCopies = 3;

bool linked() { return nloMatchRole() != 0 && !adhMatchLinkLost(); }

// The result's background job: it stays while the session's result request
// is under way (nothing to do outside a session) or until it is cancelled.
u32 gJob = 0;
bool gJobCancelled = false;
int resultJobStep() {
    if (gJobCancelled || !nloResultPending()) {
        gJob = 0;
        return 1;
    }
    return 0;
}
}  // namespace

u32 nloResultJobQueue() {
    gJobCancelled = false;
    gJob = jobAdd(resultJobStep);
    if (gJob) logf("result: network job %u queued", gJob);
    return gJob;
}

void nloResultJobCancel(u32 id) {
    if (!id) return;
    // A job that has begun ends at its next step; one still queued goes now.
    if (!jobCancel(id)) gJobCancelled = true;
    if (gJob == id) gJob = 0;
    logf("result: network job %u cancelled", id);
}

u32 nloResultJob() { return gJob; }

s32 nloSessionFlag() {
    const NloSession* s = nloSessionLive();
    // A lost link ends the session the peers were connected in.
    return s && s->open && !adhMatchLinkLost() ? 1 : 0;
}

bool nloResultUnderWay(NloSession* s) {
    if (s->result != 1 && !s->resultWait.on) return false;
    const int end = nloWaitStep(&s->resultWait, "result request", s->result != 1, nloNowMs());
    if (end == kNloWaitLimit) {
        s->result = 2;
        s->errorCode = kNloWaitLimitCode;
    }
    return end == kNloWaiting;
}

int nloResultPending() {
    NloSession* s = nloSessionLive();
    return s && nloResultUnderWay(s) ? 1 : 0;
}

int nloResultRequest() { return nloResultPending(); }

void nloResultBegin() {
    NloSession* s = nloSessionLive();
    if (!s || !s->open) return;
    s->result = 1;
    if (s->requests < 0xffff) s->requests++;
}

void nloSendFlow(s32 level, s32 step, s32 value) {
    NloSession* s = nloSessionLive();
    if (!s || !linked()) return;
    if (++s->flowSent == 0) s->flowSent = 1;   // 0 is "none" at the receiver
    u8 p[kNloFlowPacketSize] = {kNloFlowPacket, u8(level), s->flowSent, 0};
    const s16 st = s16(step), v = s16(value);
    std::memcpy(p + 4, &st, 2);
    std::memcpy(p + 6, &v, 2);
    const int last = nloMatchRole() == 1 ? kTrafficPeers : 1;
    int peers = 0;
    for (int k = 1; k <= last; ++k) {
        bool sent = false;
        for (int n = 0; n < kFlowCopies; ++n) sent = nloSendToPeer(k, 0, p, sizeof p) >= 0 || sent;
        peers += sent;
    }
    logf("net: flow step %d.%d = %d sent to %d peer%s", level, step, value, peers, peers == 1 ? "" : "s");
}

int nloFlowTake(int peer, const u8* p, int size) {
    if (!p || size < 1 || p[0] != kNloFlowPacket) return 0;
    NloSession* s = nloSessionLive();
    if (!s || size != kNloFlowPacketSize || peer < 1 || peer > kTrafficPeers || p[2] == 0) return 1;
    if (s->flowSeen[peer] == p[2]) return 1;   // a copy
    s->flowSeen[peer] = p[2];
    s16 st, v;
    std::memcpy(&st, p + 4, 2);
    std::memcpy(&v, p + 6, 2);
    // The follower's match follows the host's course, so the step is only told.
    logf("net: flow step %u.%d = %d from peer %d", unsigned(p[1]), st, v, peer);
    return 1;
}
