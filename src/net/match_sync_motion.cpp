// The followers' motions between packets: each actor's motion runs on by a
// mode its kind chooses, and ended motions catch up the way the sender's do.
#include "net/match_sync.h"

#include "match/match_actors.h"
#include "matchview/motion.h"
#include "overlays/game/game_net_input.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_traffic.h"

#include <algorithm>

// Runs a follower's motions on between packets and pulls them towards the sender's frame. Once per
// frame, nsyActorMotionFrame gets a mode from nsyMotionModeFor and hands it to nsyActorMotionMode:
// 1 applies the loop section, 2 catches up at the end, 3 follows on at the end, and other values
// only advance. nsyMotionFrameSync corrects the frame from a received one, and can set the track's
// motionState to 2, which stops the motion in the next nsyActorMotionMode.
int nsyMotionModeFor(const MotionHeader* h, u16 motion, f32 frame, u8 actionState, u16 subState) {
    if (!h) return -1;
    const int kind = (h->classByte >> 1) & 0x7F;
    const int initial = h->flags & 1 ? 1 : 3;
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 11: {
        const bool window = h->loopStart2 || h->loopEnd2;
        // With loopEnd2 at 10 the limit is frame 40: frame 39 gives mode 1, frame 40 the initial
        // mode. The tests below come later so that they override this choice.
        int mode = window && frame < f32(4 * h->loopEnd2) ? 1 : initial;  // 2 x the loop end frame
        if (motion >= 1434) {
            const int cls = gmoMotionClass(motion);  // only the optional motions have one
            if (cls == 12 || cls == 15) mode = 3;
        }
        if (motion == 93) mode = 2;
        return mode;
    }
    case 3:
    case 4:
    case 29: return initial;
    case 14: return motion == 100 || motion == 101 ? 3 : initial;
    case 16: return 0;
    case 21: return actionState == 149 || (actionState == 54 && subState == 16) ? 1 : 0;
    default: return motion == 1334 ? 2 : initial;
    }
}

void nsyActorMotionCatchUp(MotionController* c) {
    if (!c || !motIsAtEnd(c)) return;
    // The step is saved here and put back last, so the playing speed stays the same whatever the
    // calls between do to it.
    const f32 speed = c->step;
    if (c->motion == 93) {
        motSet(c, 93, 4);
        motBlendFromCurrentPose(c, 6);
    } else if (c->motion == 100 || c->motion == 101) {
        motFollowOn(c);
        motBlendFromCurrentPose(c, 4);
        motBlendFromCurrentPose(c, 4);
    } else if (c->motion == 1334) {
        motApplyLoopSection(c);
        if (motIsAtFrame(c, 40)) c->frame = 0;
        motBlendFromCurrentPose(c, 4);
    } else {
        motApplyLoopSection(c);
        motBlendFromCurrentPose(c, 4);
    }
    c->step = speed;
}

void nsyActorMotionMode(MotionController* c, u8 motionState, int mode) {
    if (!c) return;
    // The step must be zero before motAdvance runs, and mode 0 then skips the loop and end
    // handling that could still move the motion.
    if (motionState == 2) {
        c->step = 0;
        mode = 0;
    }
    motAdvance(c);
    if (mode == 1) {
        motApplyLoopSection(c);
    } else if (mode == 2) {
        nsyActorMotionCatchUp(c);
    } else if (mode == 3 && motIsAtEnd(c)) {
        motFollowOn(c);
        motBlendFromCurrentPose(c, 4);
    }
}

void nsyActorMotionFrame(int actor) {
    MatchActor* m = mchActor(u32(actor));
    NetActorTrack* tr = nsyTrack(actor);
    MotionController* c = m ? m->controller.get() : nullptr;
    if (!c || !tr) return;
    const MotionHeader* h = motGetHeader(c->motion);  // optional motions may have none
    if (!h) return;
    nsyActorMotionMode(c, tr->motionState, nsyMotionModeFor(h, c->motion, c->frame, m->actionState, m->actionCounter));
}

void nsyMotionFrameSync(int actor, s32 received) {
    MatchActor* m = mchActor(u32(actor));
    NetActorTrack* tr = nsyTrack(actor);
    MotionController* c = m ? m->controller.get() : nullptr;
    if (!c || !tr) return;
    const MotionHeader* h = motGetHeader(c->motion);
    f32 start = c->frame;
    const s16 frame = s16(received);
    if (frame == tr->lastSyncFrame) {
        // The same frame came twice, so the sender's motion stands still. Only kind 13 (a
        // classByte of 26 or 27) is stopped for it.
        if (h && ((h->classByte >> 1) & 0x7F) == 13) tr->motionState = 2;
    } else if (frame < tr->lastSyncFrame) {
        // The motion started again on the sender.
        tr->lastSyncFrame = frame;
        // If the local frame is already past the restarted one, a motion with flag bit 0 set is
        // left to run on. Any other starts its curve at the received frame: with 52 here and 5
        // received, from 5 instead of running backwards from 52.
        if (c->frame > f32(frame)) {
            if (h && (h->flags & 1)) return;
            start = f32(frame);
        }
    }
    const int t = nsyInterval();
    // The library's own clock says how far the sender has gone since its packet.
    const int rate = nloFrameRate() > 0 ? nloFrameRate() : 30;
    // At a rate of 30, 100 ms make 3 frames. The clamp to one interval keeps a late packet from
    // throwing the target far ahead.
    const f32 elapsed = std::clamp(f32(nloMsSinceState()) / (1000.0f / f32(rate)), 0.0f, f32(t));
    // The target lies one interval beyond the sender's estimated place: frame 20, 3 elapsed, an
    // interval of 4 and a factor of 1 give 27.
    NloCurve curve{start, f32(frame) + motFrameFactor() * (elapsed + f32(t)), 0};
    const f32 speed = c->step;
    nloCurveEval(&curve, 0, 2, nsyArrival()->f0 * f32(nsyFramesSincePacket()), f32(t));
    c->frame = curve.result;
    c->step = speed;
}
