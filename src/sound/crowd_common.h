// What the crowd processes share: the match inputs in the crowd's terms.
#pragma once

#include "match/match_actors.h"
#include "match/match_host.h"
#include "menu/director_cues.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"
#include "sound/crowd_director.h"
#include "sound/crowd_processes.h"

#include <cmath>
#include <cstdlib>

namespace crowd {

inline MatchActor* actor(u32 i) { return mchActor(i); }   // 255 is actor 1, others modulo 23
inline u8 teamOf(u32 i) { return actor(i)->team; }
inline u8 slotOf(u32 i) { return actor(i)->side; }
inline f32 factor(u32 i) { return f32(actor(i)->sideFactor); }
inline f32 posX(u32 i) { return actor(i)->pos[0]; }
inline f32 posZ(u32 i) { return actor(i)->pos[2]; }
inline f32 forward(u32 i) { return posX(i) * factor(i); }
inline bool flag(u32 team) { return crwdSideFlag(int(team)) != 0; }
inline MatchRunState* run() { return &gwbGet()->run; }
inline BallState* ball() { return balGet(); }
inline GmoPresentationState* pres() { return gmoPresentationState(); }
inline const GmoPresentationEvent& ev() { return pres()->events[0]; }
inline u32 stepNow() { return mchRun()->stepCount; }
inline u32 stepsSince(u32 step) { return u32(std::abs(s32(step - stepNow()))); }
inline s32 flow(int level) { return gmoCrowdFlow(level); }
inline bool replay() { return gmoCrowdReplay() != 0; }
inline int fps() { return crwdFps(); }
inline u32* W(DirectorNode* n) { return n->work->w; }
inline s32 whole(f32 v) { return s32(v); }
inline u8 focus() { return pres()->focusBody; }

// The goalkeeper on the ball's side of the pitch, or the other one.
inline u32 keeperNearBall(bool near) {
    const bool same = (posX(1) < 0) == (ball()->x < 0);
    return (same == near) ? 1 : 12;
}

// Starts a reaction: the cue at base + v unless another process plays it.
bool react(DirectorNode* n, int base, u32 v, u32 hold, int (*holdState)(DirectorNode*));
// Stops the playing cue; with peerRule only while no other process plays it.
void stopPlaying(DirectorNode* n, int base, bool peerRule);

}  // namespace crowd
