// The network library's session entries the online session steps call, and
// the library data they read and clear.
#pragma once

#include "console/types.h"

// Per-frame service and late hooks.
void nloSessionTick();
void nloNetTick();
void nloFrame();
s32 nloStepHookMatch();
s32 nloStepHookMenu();

// Step handlers of steps 2, 3 and 10.
void nloStep2(s32 arg);
void nloStep3(s32 arg, s32 online);
void nloStep10(s32 arg);

void nloStart();
void nloSetScene(s32 scene);
s32 nloGetScene();
void nloViewSetup(s32 arg);
s32 nloConnectPoll(s32 a, s32 b, s32 c, s32 d);   // < 0 failed, > 0 connected, 0 connecting
s32 nloSessionReady();
void nloSetSetupMode(s32 mode);
void nloSetupBegin();
void nloSetupEnter();
void nloMatchPrepare(u32 memberByte);
s32 nloMatchPrepareDone();
s32 nloMatchCheck();
void nloMatchCheckEnd();
void nloMatchSyncEnd();
void nloMatchSyncReset();
u32 nloLastErrorCode();
void nloClearError();
s32 nloRequestIdle();
void nloMemberReset();
void nloMemberClose();
// The member table's entry of a member id: the id itself, or 0xffffffff when
// the table does not hold it. nloMemberState takes the entry.
u32 nloMemberLookup(const void* table, u32 memberId);
void nloMatchLoadTick();
s32 nloMatchLoadReady(s32 arg);
void nloMatchLoadDone();
void nloMatchEnterA();
void nloMatchEnterB();
void nloMatchEnterC();
void nloMatchLoadEnd();
void nloMatchLoadFinish();
s32 nloSoundLoad();
void nloMatchStep();
// 1 while a follower's match, over here, plays on until the host's end notice.
int nloMatchHeldForEnd();
void nloMatchStepEnd();
void nloSetBusy(s32 busy);
void nloSetMatchMode(s32 mode);
void nloMatchEndView();
void nloLeaveMatch();
void nloLobbyReturn();
s32 nloLobbyClosed();
void nloLobbyRelease();
void* nloLobbyObject();
void nloLobbyBegin();
s32 nloLobbyHasOwner();
char* nloLobbyNameBuffer();   // 49 bytes, or null
void nloLobbySetRole1();
void nloLobbySetRole2();
void nloLobbySetA(u32 value);
void nloLobbySetB(const void* record);
void nloLobbySetC(const void* members);
void nloLobbyCommitA();
void nloLobbyCommitB();
void nloLobbyCommitC();
void nloMatchEndA();
void nloMatchEndB();
void nloFinishOutcome1();
void nloFinishOutcome3();
void nloFinishOutcome4();
void nloFinishOutcome5();
void* nloAllocTemp(s32 a, s32 b, s32 size);
void nloUseTemp(void* block);

// A session command is in flight until the library's next tick.
void nloSessionPost(u32 command);
// The status the consoles agreed for after the running match: 1 the same
// match again with everything kept, 2 or 3 a further match (formation or
// menus first), 4, 6 or 7 the lobby, 0 the end. The match's end makes it the
// session status until the next match has loaded.
void nloSessionSetNext(s32 status);
// After a party's match the members agree what follows (the party's
// question, through the host), once a frame until they have: the same
// members play again (2), a split party's next round meets other peers and
// connects again (4), or the session ends (0). 1 once the status is set.
s32 nloAfterMatchAgree();

// The load point: before the match loads, every console of the match traffic
// waits there until all have come; the host counts its peers in and lets them
// go. Its packets: {kind, phase (1 in, 2 go), 0, 0}.
inline constexpr u8 kNloLoadPointPacket = 0xF1;
inline constexpr int kNloLoadPointPacketSize = 4;
// Takes a received packet of the traffic: the load point's own, and anything
// else while this console waits there (no match runs yet). 1 when taken.
int nloLoadPointTake(int peer, const u8* packet, int size);

// Library data.
u8 (&nloFrameBytes())[6];
u8 (&nloMatchBytes())[40];
u8 nloStatusBits();
u8 nloEndKind();
u8 nloOwnSide();
u32* nloFrameSource();
u32* nloFrameTarget();
void* nloMemberTable();
