// The referee's and the players' football beside the engine's ball play:
// offside at the pass, the shot's aim, clearances and crosses, blocks and
// saves of a ball in flight, advantage, and the restart kicks' own types.
#pragma once

#include "console/types.h"

struct MatchActor;
struct GmoEngine;

// Kick types of the restart kicks and of the finishes from a cross.
enum GmoSetKickType : u8 {
    GMO_KICK_HEADER = 6,       // a header at goal from a cross
    GMO_KICK_THROW = 9,        // a throw-in, by hand
    GMO_KICK_GOAL_KICK = 10,
    GMO_KICK_CORNER = 11,
    GMO_KICK_FREE_SHOT = 12,   // a direct free kick at goal
    GMO_KICK_PENALTY = 13,
    GMO_KICK_FREE_PASS = 14,   // a free kick played on
    GMO_KICK_CLEARANCE = 15,   // hit clear to nobody, often into touch or behind
    GMO_KICK_VOLLEY = 16,      // a volley at goal from a cross
};

// The play's own record, kept in the engine's area.
struct GmoPlayWork {
    u8 flight;          // the ball in flight: 0 nothing watched, 1 shot, 2 cross, 3 clearance
    u8 kicker;          // its kicker's actor id
    u8 setKick;         // the restart kind whose first kick is to come, 0 none
    u8 offsideBy;       // the receiver a pass found offside, 0 none
    u8 advantage;       // steps of advantage left, 0 none
    u8 advTeam;         // the team that has it
    u8 penalty;         // the free kick to come is a penalty
    u8 shotOn;          // the shot in flight is on target
    f32 offX, offZ;     // where the offside receiver stood at the pass
    u8 abandoned;       // a side fell below seven players: no more periods
    u8 placesKept;      // the restart to come keeps the players where play stopped
    u8 receiver;        // the team-mate an open pass is meant for, 0 none
    u8 pad1;
    f32 places[22][2];  // where each actor stood as play stopped (x, z)
};

// Play stops for a restart other than a kick-off: where everyone stands is
// kept, so that the restart's players take up from there.
void gmoKeepPlaces(GmoEngine* e);
// At the restart's set-up: everyone back where play stopped, the other side
// the restart's distance from the ball.
void gmoRestorePlaces(GmoEngine* e);

// Is `receiver` offside when `passer` plays the ball forward to him: in the
// other half, beyond the ball and beyond the second-last opponent (the keeper
// counts among them); level is onside.
bool gmoOffsideAt(const MatchActor* passer, const MatchActor* receiver, f32 ballX);

// The restart kind the next kick is taken from (0: open play); no offside from
// a throw-in, a goal kick or a corner.
bool gmoRestartKeepsOnside(u8 restartKind);

// The shot's aim: the point on the goal line, the lift and the pace; true when it is on
// target. A shot from the spot, a volley or a header aims as its kind does.
bool gmoShotAim(const MatchActor* shooter, f32* tz, s32* lift, s32* speed);

// The open-play choices besides the pass and the shot: a defender under
// pressure near his own goal clears, a wide player in the attacking third
// crosses. True when the holder kicked.
bool gmoClearOrCross(GmoEngine* e, MatchActor* holder, f32 pressed);

// Each step while the ball is in the air or rolling after a kick: a defender in
// the lane blocks a shot, the keeper catches, parries or punches it.
void gmoFlightStep(GmoEngine* e);

// A foul that the fouled side's play outlives: advantage; true when play goes on.
bool gmoAdvantage(GmoEngine* e, const MatchActor* fouled, bool penalty);
void gmoAdvantageStep(GmoEngine* e);

// Where a forward of the side with the ball waits to run: beyond the
// second-last opponent's line; `tx` elsewhere.
f32 gmoForwardRunX(const MatchActor* forward, f32 tx, u32 step);

// A loose ball near a line whose path takes it over it, wide of the goal:
// nobody runs after it or plays it.
bool gmoBallRunningOut();

// A side left with fewer than seven players on the pitch cannot play on: the
// match ends once the stoppage is over, with no extra time (the engine's play).
void gmoCheckSevenFloor(u8 team);

// A forward on or beyond the last line for a ball played through to him, null
// when none or the holder does not see him.
MatchActor* gmoThroughBallTarget(const MatchActor* holder);

// A tackle that wins the ball off the holder's feet but pokes it away loose;
// true when it did.
bool gmoTacklePoke(GmoEngine* e, MatchActor* tackler);

// A shot by `shooter` at (tx, tz): its event, counts, history entries and the
// flight the keeper watches (the engine's play).
void gmoShotTaken(MatchActor* shooter, bool onTarget, u8 kickType, f32 tx, f32 tz);

// A receiver out wide takes a ball that comes at him fast with a heavy touch
// now and then: it runs off him toward the touchline. True when it did.
bool gmoHeavyTouch(GmoEngine* e, MatchActor* receiver);

// The lift that carries a lofted kick of `speed` about `distance` before it lands.
s32 gmoLiftFor(f32 distance, s32 speed);

// A kick's angle error from the kicker's ability.
u16 gmoKickSpread(const MatchActor* kicker, u16 dir, u32 range);

// An open-play pass that goes astray: one to a man out wide now and then runs
// on into touch, a ball through the last line overhit behind it. `tx`, `tz`
// the pass's aim, moved when it goes astray.
void gmoMisplacedPass(const MatchActor* passer, bool through, f32* tx, f32* tz);

// The receiver of a pass found offside plays for the ball: the nearest of his
// side to it and close to it, or the ball at him.
bool gmoOffsideInvolved(const MatchActor* receiver);

// A holder pressed close to the touchline or to the goal line out wide: now
// and then his marker knocks the ball out of play there, or he runs it out
// himself. True when it went.
bool gmoWingDuel(GmoEngine* e, MatchActor* holder, MatchActor* marker, f32 pressed);
