// The engine's changes as the resident side keeps them: the substitution
// records of the side's team record and how long a change stays told.
#pragma once

#include "console/types.h"

#include "overlays/game/game.h"

// A change made goes into the side's substitution records at its entry index
// (incoming and outgoing slots, the minute, the code of the place taken) and
// the index moves past it; the planned changes still pending follow it, the
// one for the outgoing player used up.
void gmoChangeRecordWrite(u32 team, u8 in, u8 out, u8 place);
// The restart kick: the changes are made. Changes between periods stay told
// into the new period's first seconds, until its next restart kick at most;
// while the break's presentation still stands those seconds wait for its close.
void gmoChangesAtKick(GmoEngine* e, bool periodKickoff);
// 1 while the changes are told.
int gmoChangesOpen(const GmoEngine* e);
// The break's presentation has closed: the commentary looks for the change
// between periods now, so it stays told for the first seconds from here.
void gmoChangesAfterBreak();
// Seconds of play a change between periods stays told after the kick-off.
inline constexpr u32 kGmoBreakChangeSeconds = 10;

// The side's change: the bench player at order position `from` takes the
// place of the one at `pos`; the change is logged (`why` in the line) and made.
void gmoChangeSwap(GmoEngine* e, u32 team, u32 pos, u32 from, GmoChangeKind kind, const char* why);
// After a change the sides take the pitch again from their orders.
void gmoChangedSidesTakeThePitch();
// While play stops for a restart: each side's planned changes that are due are
// made, and those that can no longer be made are dropped; the restart then
// waits a few seconds while the players change. The number made.
u32 gmoPlannedChangesStep(GmoEngine* e);
// Why a planned change (incoming, outgoing, minute, score bytes) cannot be
// made now, or null while it can.
const char* gmoChangePlanBroken(u32 team, const u8* plan);
// The restart waits while the players change, the camera on the last
// player to come on.
void gmoChangeHoldBegin(GmoEngine* e);
// One restart step of that wait, seen on the pitch: 1 while it lasts.
int gmoChangeHoldStep(GmoEngine* e);
// Seconds the restart waits after planned changes.
inline constexpr u32 kGmoChangeHoldSeconds = 3;
// A follower takes the host's squad of a side: each bench player that the
// host brought on is a change here too (logged and counted as the host's),
// then the order, formation and place codes become the host's. 0 when a
// player id is not the one at that place here: the squad is dropped and logged.
struct NsySquad;
int gmoTakeHostSquad(int peer, const NsySquad& q);
// A resumed situation with `used` changes made: the next change writes behind
// their records and counts against the side's substitutions.
void gmoChangesResume(u32 team, u8 used);
