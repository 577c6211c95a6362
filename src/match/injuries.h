// Injuries: the level rule, the decision at each rated contact, the draws of
// kind and severity, treatment, removal and the seven-player floor.
#pragma once

#include "console/types.h"

struct InjuryRecord;
struct MatchPlayer;
struct InjuryEvent;

// Match-wide records.
struct ContactRecord {
    u8 active;
    u8 actorA, teamA, slotA;
    u8 actorB, teamB, slotB;
    u8 pad;
    u32 kindA, kindB;
    u16 loadA, loadB;
};
struct DownRecord {   // InjuredRecord has the same layout
    u8 active;
    u8 actor, team, slot;
    u32 values[2];
};
struct InjurySnapshot {
    u8 injury[60];     // the record and the 52 bytes after it
    u8 injured[4];
    u32 injuredValues[2];
    u8 down[4];
    u32 downValues[2];
    u8 engineState;
};
struct InjuryWork {
    ContactRecord contact;
    DownRecord down;
    DownRecord injured;
    InjurySnapshot snapshot;
};
InjuryWork* mchInjuryWork();

// ---- the level rule
u32 mchInjuryValueAt(const InjuryRecord* r, int column);   // V(c)
u32 mchInjuryValue(const InjuryRecord* r);                 // V(length)
u32 mchInjuryValueFifth(const InjuryRecord* r);
int mchInjuryLevelOf(const InjuryRecord* r, int current);
int mchGetInjuryLevel(const InjuryRecord* r);              // full level 0-2
int mchInjuryLengthFor(const InjuryRecord* r, u32 threshold, int flag);
int mchInjuryIsLengthTwo(const InjuryRecord* r);
void mchInjurySetHealing(InjuryRecord* r, u8 value);
int mchInjuryCode(const InjuryRecord* r, int type);
int mchInjuryTreatState(const MatchPlayer* p, int flag);
int mchInjuryDecide(const MatchPlayer* p, u32 team, int flag);
void mchInjuryDowngrade(InjuryRecord* r);

// ---- draws: source 0 the engine's stream (kinds from the contact record), 1 rndInt
void mchInjuryDrawRow(InjuryRecord* r, int source);
void mchInjuryDrawKind(InjuryRecord* r, int source, int type, int party);
void mchInjuryDrawKindA(InjuryRecord* r, int source, int type);

// ---- the match's entries
int mchContactInjuryCheck(u32 actorA, u32 actorB, u16 loadA, u16 loadB);
int mchInjuryCheck(u32 actor);
int mchInjuryFallFrame(u32 actor);
void mchInjuryTreat(u32 actor);
void mchInjuryHealPending(u32 actor);
void mchInjuryHealPendingAll();
void mchInjuryEndTreatment(u32 team, u32 slot, int type);
void mchInjuryKeepSeven(int zero, int useSubs);
void mchInjuryMark(u32 actor);
void mchRemovePlayer(u32 team, u32 slot, int keeper, u32 detail);
void mchRemoveActorPlayer(u32 actor, u32 detail);
void mchApplyInjury(u32 team, u32 slot);
void mchActorApplyInjury(u32 actor);
int mchSideHasInjuryEvent(u32 actorId);
InjuryEvent* mchActorInjuryEvent(u32 actor);
InjuryEvent* mchActorInjuryEventById(u32 actorId);
void mchInjurySaveSnapshot(u32 actor);
int mchInjuryPostEvent(u32 actor, int which);
u32 mchActorTestMask();

// ---- resets, in the order the period start runs them after the users
void mchClearInjuryEvents();
void mchResetInjuryPending();
void mchStampInjuryTimes(u32 period);
u32 mchMatchSquadSize();
// The record set-up's clearing of one player's injury state.
void mchClearInjuryState(MatchPlayer* p);

// The match's injury switch (0: nobody is hurt in this match).
void mchSetInjurySwitch(u8 on);
u8 mchInjurySwitch();
