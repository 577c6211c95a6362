// The engine's presentation history entries for the commentary: kicks,
// controls, take-overs, the kick-off and a ball gone dead after a kick.
#pragma once

#include "console/types.h"

struct MatchActor;

// A new newest history entry of a type and an actor (255 none); the address of
// its code word, the rest of it zero but the serial word. A second entry in one
// frame waits for the next frame (gmoEntriesFrame).
u8* gmoHistoryPush(u32 type, u8 actor);

// Kick types of the entries.
enum GmoKickType : u8 {
    GMO_KICK_PASS = 4, GMO_KICK_LONG = 5, GMO_KICK_SHOT_ON = 7, GMO_KICK_SHOT_OFF = 8,
};

// A kick by `kicker` toward (tx, tz), for `target` (null none); `quick` for a
// first-time touch, `lifted` for a lofted ball.
void gmoPostKick(const MatchActor* kicker, const MatchActor* target, u8 kickType, f32 tx, f32 tz, bool quick,
                 bool lifted);
// The ball collected (a lofted ball: type 5; one the other side kicked: a
// take-over); an opponent winning it (type 10).
void gmoPostControl(const MatchActor* by, bool aerial);
// `how` 1 won in a challenge, 2 cut out of the other side's kick.
void gmoPostTakeOver(const MatchActor* winner, u8 how = 1);
// A restart: the kick-off posts its entry; any restart's first kick is a set kick.
void gmoPostRestart(const MatchActor* taker, bool kickoff);
// A shot-type entry (type 2) behind the kick at goal toward (tx, tz).
void gmoPostShot(const MatchActor* shooter, f32 tx, f32 tz);
// The ball went dead after a kick (type 13).
void gmoPostDeadBall(u8 lastActor);
// Once a frame, before play: the newest waiting entry comes into the history.
void gmoEntriesFrame();
void gmoEntriesReset();
// Each step: the player on the ball in open play is the marked actor (none while
// it runs loose), and the side keeping it is timed for its player flag.
void gmoMarkCarrierStep();
// gmoBodyMetric (game_crowd.h), which the crowd and the commentary ask alike,
// answers from here: the squared distance of a player to his nearest opponent.
// What the commentary asks as a side's player flag: 1 for the side that has
// kept the ball ten seconds. The crowd's gmoPlayerFlag stays 0: its
// reactions to a side's flag would fire all through such a spell.
int gmoSpellFlag(u32 sideSlot);
