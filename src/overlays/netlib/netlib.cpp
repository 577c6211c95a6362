#include "overlays/netlib/netlib.h"

#include "console/ctrl.h"
#include "console/memory.h"
#include "net/adhoc_game.h"
#include "net/match_sync.h"
#include "overlays/game/game_blocks.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_pause.h"
#include "overlays/netlib/netlib_session.h"
#include "overlays/netlib/netlib_session_state.h"
#include "overlays/netlib/netlib_traffic.h"
#include "overlays/common/standin.h"
#include "runtime/flow_state.h"
#include "runtime/overlay.h"

namespace {

struct NloState {
    u32 frames;
    u32 steps;
    u32 events;
    u32 lastCommand;
    u16 member[8];  // member record: id, then flags
    s8 unusedHold;
    u8 inMatch;  // the match flow has been entered with a role set
    u8 bySession;  // the online session's match step drives the traffic
    u8 pad;
    u32 controllerInfo[8];  // answer records, console addresses
    NloSession session;
};

const StandInFn* fns();
NloState* live(const char* entry) { return stiState<NloState>(kNloArea, fns(), entry); }

void nloInit() {
    if (NloState* s = live("nloInit")) s->member[0] = 0xffff;  // no member
}

// The session can begin while the library still loads; its entries wait.
bool loaded() { return ovlGetAreaOverlay(kNloArea) == kNloOverlay && ovlIsAreaReady(kNloArea); }

// The traffic runs while the match engine is in; leaving the match flow ends it.
bool trafficFrame(NloState* s) {
    if (!nloMatchRole()) return false;
    if (flowGetMode(0) == FLOW_MATCH) {
        if (!s->inMatch) adhMatchEntered();
        s->inMatch = 1;
    } else if (s->inMatch) {
        s->inMatch = 0;
        adhMatchTrafficEnd();
        return false;
    }
    return s->inMatch && gmoEngineResident();
}

// The two halves of a match frame's traffic, before the engine's step: what
// the peers sent, then the pads (and on the host its state).
void receiveHalf() {
    if (!adhMatchTrafficFrame()) return;
    gmoJoinBlockList();   // the host's events and the followers' asks come as blocks
    nloTrafficPoll();
}

void padHalf() {
    if (!nloMatchRole() || !gmoEngineResident() || adhMatchLinkLost()) return;
    SceCtrlData pad{};
    sceCtrlPeekBufferPositive(&pad, 1);
    nloPauseFrame(u16(pad.Buttons));
    if (nloMatchRole() == 1) {
        // The followers' pads drive their users in the host's match.
        nloHostApplyPads(u16(pad.Buttons), pad.Lx, pad.Ly);
        nloHostTrafficFrame();
    } else {
        nloRelayPad(u16(pad.Buttons), pad.Lx, pad.Ly);
        // The follower's match is what the packets say, moved on between them.
        nsyFrame();
        nsyBallTouchStep(nsyTouchCheck(), nsyPendingActor(), nsyRemote()->marked, nsyLogicRate());
    }
    nsyUserControlStep();
    nsyUserActorsHold();
}

}  // namespace

NloSession* nloSessionLive() {
    if (!loaded()) return nullptr;
    NloState* s = live("nloSessionLive");
    return s ? &s->session : nullptr;
}

// A: what the peers sent; B: the host's state packets, or a follower's pad.
// A session that plays the match itself runs both from its match step.
void nloFrameEntryA() {
    if (!loaded()) return;
    NloState* s = live("nloFrameEntryA");
    if (!s) return;
    s->frames++;
    if (s->bySession || !trafficFrame(s)) return;
    receiveHalf();
}

void nloFrameEntryB() {
    if (!loaded()) return;
    NloState* s = live("nloFrameEntryB");
    if (!s || s->bySession || !s->inMatch) return;
    padHalf();
}

int nloSessionTrafficFrame() {
    NloState* s = loaded() ? live("nloSessionTrafficFrame") : nullptr;
    if (!s || !nloMatchRole() || !gmoEngineResident()) return 0;
    if (!s->bySession) {
        s->bySession = s->inMatch = 1;
        adhMatchEntered();
    }
    receiveHalf();
    padHalf();
    return adhMatchLinkLost() ? 0 : 1;
}

void nloSessionTrafficEnd() {
    NloState* s = loaded() ? live("nloSessionTrafficEnd") : nullptr;
    if (!s || !s->bySession) return;
    // The result is taken while the engine that holds it is still in.
    adhMatchTrafficFrame();
    s->bySession = s->inMatch = 0;
    adhMatchTrafficEnd();
}

void* nloControllerInfo(u32 controller, u32) {
    NloState* s = live("nloControllerInfo");
    return s && controller < 8 && s->controllerInfo[controller] ? mem::ptr(s->controllerInfo[controller]) : nullptr;
}

void nloSetControllerInfo(u32 controller, u32 record) {
    NloState* s = live("nloSetControllerInfo");
    if (s && controller < 8) s->controllerInfo[controller] = record;
}

void* nloMemberRecord() {
    NloState* s = live("nloMemberRecord");
    return s ? s->member : nullptr;
}

int nloMemberState(u32 memberId) {
    NloState* s = live("nloMemberState");
    // The own member's state is the session's once it has one.
    if (s && s->session.ownState && memberId == s->member[0]) return nloOwnMemberState(&s->session);
    return nloMemberStateOf(memberId);  // 0 for a member never set
}
int nloStatusFlag() {
    NloState* s = live("nloStatusFlag");
    if (!s) return 0;
    return s->session.ownState != 0 && nloMatchRole() != 0 && !adhMatchLinkLost() ? 0 : 1;
}

// The hold byte lives with the match traffic, which sets and reads it.
s8 nloHoldByte() { return s8(nloSyncFlags()->hold); }

void nloPostEvent(u32, u32 event, u32 c, u32, u32 memberId, u32, u32, u32) {
    NloState* s = live("nloPostEvent");
    // Event 13 with 1: the own member's match has started; the library takes it at its next tick.
    if (s && event == 13 && c == 1 && u16(memberId) == s->member[0] && s->session.ownState) s->session.startPosted = 1;
    NloSyncFlags* f = nloSyncFlags();
    f->lastEvent = u8(event);
    f->lastEventMember = u16(memberId);
    f->eventsPosted++;
    if (s) s->events++;
}

u32 nloShirtNumberSide0(u32) {
    live("nloShirtNumberSide0");
    return 255;
}

u32 nloShirtNumberSide1(u32) {
    live("nloShirtNumberSide1");
    return 255;
}

void nloSessionCommand(u32 command) {
    NloState* s = live("nloSessionCommand");
    if (!s) return;
    s->lastCommand = command;
    nloSessionPost(command);
}

// Request 0 is the result request.
int nloRequestDone(u32 request) {
    NloState* s = live("nloRequestDone");
    if (!s) return 0;
    return request != 0 || !nloResultUnderWay(&s->session) ? 1 : 0;
}
int nloNetFrameBegin(u32) { return live("nloNetFrameBegin") ? 1 : 0; }
void nloNetStepBegin() {
    if (NloState* s = live("nloNetStepBegin")) s->steps++;
}
void nloNetStepPrepare() { live("nloNetStepPrepare"); }
void nloNetStepEnd() { live("nloNetStepEnd"); }
void nloNetStepSkip() { live("nloNetStepSkip"); }

namespace {

const StandInFn kNloFns[] = {
    STI_FN(nloInit),          STI_FN(nloFrameEntryA),     STI_FN(nloFrameEntryB),    STI_FN(nloControllerInfo),
    STI_FN(nloMemberRecord),  STI_FN(nloMemberState),     STI_FN(nloStatusFlag),     STI_FN(nloHoldByte),
    STI_FN(nloPostEvent),     STI_FN(nloShirtNumberSide0), STI_FN(nloShirtNumberSide1), STI_FN(nloSessionCommand),
    STI_FN(nloRequestDone),   STI_FN(nloNetFrameBegin),   STI_FN(nloNetStepBegin),   STI_FN(nloNetStepPrepare),
    STI_FN(nloNetStepEnd),    STI_FN(nloNetStepSkip),
};
const u8 kNloInits[] = {0};
const StandInFn* fns() { return kNloFns; }

}  // namespace

extern const StandIn kNloStandIn{"netlib", kNloOverlay, kNloArea, kNloFns, std::size(kNloFns), kNloInits, 1,
                                 sizeof(NloState), 0, nullptr};
