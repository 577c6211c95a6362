// The users' side of a networked match: the input fields of the actor a user
// controls, the host taking a relayed pad for the touching actor, and the
// per-frame hold of the users' actors.
#include "net/match_sync.h"

#include "match/match_actors.h"
#include "match/match_users.h"
#include "matchview/match_camera.h"
#include "overlays/game/game.h"
#include "overlays/game/game_net_input.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_match.h"

#include <cstring>

// Carries a user's pad into the input fields of the actor he controls. Each step,
// nsyUserControlStep looks for a user whose actor is the touching one, first in the current input
// record and then in the record linked to it, and passes the pair to nsyBuildUserInput. The same
// step may afterwards move the touch to another actor at a restart. nsyUserActorsHold works apart
// from both, over the user slots.
void nsyBuildUserInput(MatchActor* actor, int user) {
    GmoActorInput* in = actor ? gmoActorInput(mchActorIndex(actor->id)) : nullptr;
    if (!in) return;
    GmoNetInputWork* w = gmoNetInputWork();
    in->pad = mchGetUserPad(user);
    const MatchUser* mu = mchUser(user);
    if (!mu || mu->userNo > 7) {  // not a local pad user
        // Only the pad and this state are written here; direction, buttons and sticks keep their
        // earlier values.
        in->state = 2;
        if (w->phaseStartup) w->counter++;
        return;
    }
    in->state = 0;
    const GmoUserInputRecord* r = gmoUserInput(user);
    u16 dir = r ? r->direction : 0;
    // The second source fills bits 4-7 only when the record has none there. A record of 0x103 with
    // 0x20 from gmoUserInputA gives 0x123, so bit 0x100 survives for the lock test below.
    if ((dir & 0xF0) == 0) dir = u16(dir | (gmoUserInputA(user) & 0xF0));
    u16 buttons = r && !w->countByte ? r->buttons : 0;
    w->directionBits = u16(dir & 0xF0);
    in->lean = gmoUserInputE(user);
    in->vertical = gmoUserInputConvert(gmoUserInputD(user));
    in->stickX = gmoUserInputC(user);
    in->stickY = gmoUserInputB(user);
    if (dir & 0x100) {  // locked out: steering only
        dir &= 0xF0;
        buttons = 0;
    }
    if (w->phaseStartup) {
        w->directionBits = 0;
        dir &= 0xF0;
        buttons &= 0xF0;
    }
    in->direction = dir;
    in->buttons = buttons;
}

namespace {
bool userActor(u8 a) { return a >= 1 && a <= 22; }
}  // namespace

void nsyUserControlStep() {
    NloSyncFlags* f = nloSyncFlags();
    MatchRunState* run = mchRun();
    if (!f->pause && run->playStateByte == 5 && (f->status & 0x0A) == 0x0A && gmoFlowGet(2) == 8) mcmSetSubMode(2);

    const int side = (f->sideByte >> 1) & 1;
    // The side is bit 1 of sideByte, so a sideByte of 2 means side 1 and needs an odd peerFlags.
    if (side == (f->peerFlags & 1) && nloSideActs(side) && (f->status & 2)) {
        const NloInputRecord* in = nloCurrentInput();
        const u8 touching = run->touchActor;
        if (in && in->user < kMatchUsers && userActor(touching)) {
            const u16* member = static_cast<const u16*>(nloMemberRecord());
            // The record's own user comes first. The linked one counts only if its memberId equals
            // the first u16 of this machine's member record.
            if (mchGetUserActor(in->user) == touching) {
                nsyBuildUserInput(mchActor(touching), in->user);
            } else if (const NloInputRecord* l = in->link;
                       l && member && l->memberId == member[0] && l->user < kMatchUsers && mchGetUserActor(l->user) == touching) {
                nsyBuildUserInput(mchActor(touching), l->user);
            }
        }
    }

    // A restart taker on the other actor of the touch takes the ball over.
    if (run->playStateByte == 4 && gmoNetInputWork()->controlFlag && (f->status & 8) && userActor(run->touchActor)) {
        // An actor number of 0 or above 22 leaves m null, and the touch stays where it is.
        const u8 next = run->workByteA;
        MatchActor* m = userActor(next) ? mchActor(next) : nullptr;
        if (m && m->actionState == 48 && m->actionCounter == 2) {
            const MatchActor* t = mchActor(run->touchActor);
            m->ballActionKind = t->ballActionKind;
            run->markedActor = next;
            // The lead table is indexed by side, so an actor with a side of 2 or more must not
            // write to it.
            if (m->side < 2) run->sideLeadActors[m->side][0] = next;
            run->touchActor = next;
            nsySetPendingActor(0);
            mchRefreshUserActors();
        }
    }
}

void nsyUserActorsHold() {
    if (nloSyncFlags()->pause || nloSyncFlags()->hold) return;
    for (int u = 0; u < kMatchUsers; ++u) {
        const u8 a = mchGetUserActor(u);
        if (userActor(a)) gmoHoldActor(a, -600);
    }
}
