// The match engine's statistics services: the event record as resident code
// reads it, the kind classes and lists, handles, the saved log block, the
// recording steps and modules, the notification sources, the per-player and
// per-side values, the pitch zones and the summary pair.
//
// Event record (16 bytes; gmoEvData gives all of it, gmoEvSetData rewrites 0-7):
//   0 kind; 1 actor PlayerKey (side << 5 | squad slot, 255 none), for kind 1 the
//   time byte, for kinds 30, 31 and 32 the side; 2-3 position cell
//   (column + 312 x row); 4 detail; 5 outcome bits 0-1, flag bit 2, field bits 4-6
//   (kind 3: the assisting PlayerKey); kind 29: byte 2 the incoming squad slot
//   with his line value in bits 5-6; kind 30: bytes 4-14 the eleven places (squad
//   slot | line value << 5); kind 31: bytes 4-7 sixteen 2-bit line values.
//   gmoEvActor answers 255 for kinds 1, 30, 31 and 32, which name no player.
//
// Kinds the engine logs: 1 minute stamp; 3 goal (byte 5 the assist); 4 own goal
// (counts for the other side); 6 foul; 7 foul with a card (outcome 1 booked,
// flag 2 sent off, who leaves the pitch); 10 shot (detail 1 foot, 2 header;
// outcome 1 on target, 2 off target, 3 scored); 11 pass (field 1 short, 2 long,
// outcome 1 reached a team-mate, 2 lost); 13 challenge won; 21 throw-in; 22 goal
// kick; 23 corner; 29 player change; 30 line-up; 31 line values; 34 change window.
//
// Kind classes (gmoEvKindClassA..N):
//   A  no acting player: 1, 25, 30, 31, 32, 34
//   B  play stops: 4, 6, 7, 8, 21, 22, 23, 29
//   C  attempts with an outcome: 10, 11, 15
//   D  restarts after a stop: 21, 22, 23
//   E  skipped by the walks: 1, 25, 34
//   F  not counted in the turnover zones: 29, 30, 31
//   G  ends a run of play: 3, 4, 5, 6, 7, 8, 21, 22, 23
//   H  touches of the ball: 10, 11, 12, 13, 14, 15, 16, 17, 20, 27, 33
//   I  long balls: 11
//   J  end a run with the ball: 10, 11, 13
//   K  may lead to a goal: 10, 11, 15
//   L  win the ball: 13, 14
//   M  rewritable by a stop: 10, 11, 15
//   N  stops a card or foul can follow: 6, 7
// Kind lists (gmoEvKindInList, lists 0-5):
//   0 scoring 3, 4, 5; 1 actions 10, 11, 12, 13, 14, 15, 16, 17, 20, 25, 27, 33;
//   2 stops 3, 4, 5, 6, 7, 8, 21, 22, 23; 3 runs 11, 13, 15, 27; 4 after a side
//   change 9, 10, 11, 13; 5 kind-15 runs 10, 11, 13, 15.
// Each team statistic the summary counts has a counter of the engine's own
// (gmoOwnCount), so tests can hold one against the other.
#pragma once

#include "console/types.h"

struct MatchSummary;
struct SubstitutionList;

inline constexpr u32 kGmoEventBytes = 16;

// Kind classes and lists.
int gmoEvKindClassA(u8 kind);
int gmoEvKindClassB(u8 kind);
int gmoEvKindClassC(u8 kind);
int gmoEvKindClassD(u8 kind);
int gmoEvKindClassE(u8 kind);
int gmoEvKindClassF(u8 kind);
int gmoEvKindClassG(u8 kind);
int gmoEvKindClassH(u8 kind);
int gmoEvKindClassI(u8 kind);
int gmoEvKindClassJ(u8 kind);
int gmoEvKindClassK(u8 kind);
int gmoEvKindClassL(u8 kind);
int gmoEvKindClassM(u8 kind);
int gmoEvKindClassN(u8 kind);
u32 gmoEvKindScoring(u32 index);    // 1 for kinds 3, 4 and 5
int gmoEvTestM(u32 index);          // class M

// More of the log.
u32 gmoEvLast();                                  // -1 for an empty log
u32 gmoEvFindNextIn(u32 i, u32 list);             // as gmoEvFindNext
u32 gmoEvFindForwardKind(u32 i, u8 kind);         // first at or after i
u32 gmoEvFindBackKind(u32 i, u8 kind);            // nearest at or before i
u32 gmoEvNextOfActor(u32 i);                      // next event after i with an actor
u32 gmoEvHandleOf(u32 index);                     // handles are indices: handle 0 is the first event
u32 gmoEvIndexOfHandle(u32 handle);
u32 gmoLineupEventAt(u32 limit, u32 side);        // the side's last line-up before limit, -1 none

// The log as one block (count word, then 16 bytes an event), for the situation resume.
u32 gmoLogBlockSize();
u8* gmoLogBlockSave(u8* p);
const u8* gmoLogBlockLoad(const u8* p, u32 size);  // null when the block is short or too long

// Recording: the flag word, the step lists, the saved modules.
void gmoStatFlagsSet(const u32* flags);
void gmoStatFlagsClear();
int gmoStatRecording();
void gmoStatStartStep(u32 k);      // 1-16
void gmoStatEndStep(u32 k);        // 1-17 (step 14 is gmoStatFlagsClear)
int gmoStatFrameStep(u32 k);       // 1-11
void gmoStatFinalStep(u32 k);      // 1-13
void gmoStatsReset(u32 v);
void gmoStatStartLast();
void gmoSideLineupFill(u8* out11, u32 side);
void gmoSideValuesFill(u8* out8, u32 side);
u8* gmoStatModuleSave(u32 k, u8* p);                 // modules 0-12 and 14
const u8* gmoStatModuleLoad(u32 k, const u8* p, u32 size);
u32 gmoStatModuleSize(u32 k);
u32 gmoStatStepTrace(u8* out, u32 max);               // steps run since the load: 0x10 start, 0x40 end, 0x80 final | k

// Notification sources A-H. A handler of A, C, D, E, F and G is void(u32 code,
// const u8* record); of B void(u32 side, const SubstitutionList*); of H void(u32, u32 index).
struct StatListenerNode {
    u32 words[2];
};
void gmoNotifyAddA(StatListenerNode* node, u32 fn);
void gmoNotifyAddB(StatListenerNode* node, u32 fn);
void gmoEvHandlerSet(StatListenerNode* node, u32 fn);
void gmoNotifyAddD(StatListenerNode* node, u32 fn);
void gmoNotifyAddE(StatListenerNode* node, u32 fn);
void gmoNotifyAddF(StatListenerNode* node, u32 fn);
void gmoNotifyAddG(StatListenerNode* node, u32 fn);
void gmoEvLoggedAdd(StatListenerNode* node, u32 fn);
void gmoNotifyPostA(u32 code, const u8* record);
void gmoNotifyPostB(u32 side, const SubstitutionList* list);
void gmoNotifyPostC(u32 code, const u8* record);
void gmoNotifyPostD(u32 code, const u8* record);
void gmoNotifyClearAll();   // every listener unlinked (the end of recording)

// The engine's own handlers, which the resident module links into the sources.
void gmoStatHandlerA(u32 code, const u8* record);
void gmoStatHandlerB(u32 side, const SubstitutionList* list);
void gmoStatHandlerC(u32 code, const u8* record);
void gmoStatHandlerD(u32 code, const u8* record);
void gmoStatHandlerE(u32 code, const u8* record);
void gmoStatHandlerF(u32 code, const u8* record);
void gmoStatHandlerG(u32 code, const u8* record);
void gmoStatHandlerH(u32 code, const u8* record);
void gmoStatHandlerI(u32 code, const u8* record);
void gmoStatHandlerJ(u32 code, const u8* record);
void gmoStatHandlerK(u32 code, const u8* record);
u32 gmoStatHandlerCalls();   // calls of the handlers above since the load

// Per-player and per-side values.
u32 gmoPlayerValue(u32 side, u32 slot);     // touches of the ball
u32 gmoPlayerRating(u32 side, u32 slot);    // 60 + 8 a goal + 3 an assist, capped at 100
u32 gmoSideValue(u32 side);                 // possession steps
u32 gmoPlayedSteps();                        // steps in which one side had the ball
u8 gmoPlayerPresent(u32 side, u32 slot);    // 255 when not in the squad
u8 gmoCurrentTimeCode(u32 a, u32 b);        // the form the handlers call
u8 gmoMatchTimeCode();
u8 gmoPlayerTeamSlot();                      // the current minute
void gmoPlayerTimeOp(u32 t, u32 side, u32 slot);
void gmoPlayerPairOp(u32 side, u32 in, u32 out);
void gmoSlotOpA(u32 side, u32 slot);
void gmoSlotOpB(u32 side, u32 slot);
void gmoMarkLineupEvent(u32 index);
void gmoMarkTimeEvent(u32 index);
u16 gmoCameraValue();
u32 gmoOwnCount(u32 side, u32 what);        // 0 goals, 1 shots, 2 on target, 3 passes, 4 fouls, 5 cards

// Statistic queries: an 8-byte key, two value queries.
struct StatQueryKey {
    u8 bytes[8];
};
void gmoStatQueryInit(StatQueryKey* out, u32 kind, u32 team, u32 player, u32 index);
f32 gmoStatQueryValue(const StatQueryKey* key, u32 column, u32 row);
s32 gmoStatQueryValueB(const StatQueryKey* key, u32 column, u32 row);

// Zones of the 8 x 6 grid: {x, z, width, depth}.
void gmoZoneRect(u32 c, u32 r, f32 out[4]);
u32 gmoZoneColumn(f32 x);
u32 gmoZoneRow(f32 z);

// The summary pair: live during play, the copy handed over from full time on.
void gmoSummariesTake(const u8* pair1512);
const MatchSummary* gmoMatchResultPtr();

// Full time: the summaries built and taken, and both sides' figures in the log.
void gmoFullTimeReport();
// The logged-event source H, run for each new event.
void gmoStatPostLogged(u32 index);
