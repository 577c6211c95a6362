/*
 * Answers the session entries with fixed results and keeps no session record, so nothing here
 * waits for a tick. Callers that poll for an end, such as of a request, the match preparation or
 * the lobby's closing, have it at their first call. The only state is one static block: the scene
 * number and the buffers whose addresses are handed out, which callers read and write directly.
 */
#include <cstring>

#include "net/online.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_session.h"

// Least forms of the library's session half: no lobby, every request done at
// once, and a connection that holds only when a wireless set-up has already
// opened the match traffic to its peers.
namespace {
struct Least {
    s32 scene;
    u8 frameBytes[6];
    u8 matchBytes[40];
    u32 frameSource, frameTarget;
    u8 temp[52];
    u32 memberTable[8];
};
// Zero at program start and not cleared here afterwards: nloStart is empty, so the scene and the
// buffers' contents last from one session to the next.
Least gL{};
}  // namespace

void nloSessionTick() {}
void nloNetTick() {}
void nloFrame() {}
s32 nloStepHookMatch() { return 0; }
s32 nloStepHookMenu() { return 0; }
void nloStep3(s32, s32) { onlGoStep(4); }
void nloStep10(s32) { onlGoStep(11); }
void nloStart() {}
void nloSetScene(s32 scene) { gL.scene = scene; }
s32 nloGetScene() { return gL.scene; }
void nloViewSetup(s32) {}
// The role is read afresh at each call and 0 (still connecting) is never answered: role 0 gives
// -1, any other 1.
s32 nloConnectPoll(s32, s32, s32, s32) { return nloMatchRole() != 0 ? 1 : -1; }
s32 nloSessionReady() { return 0; }
void nloSetSetupMode(s32) {}
void nloSetupBegin() {}
void nloSetupEnter() {}
void nloMatchPrepare(u32) {}
s32 nloMatchPrepareDone() { return 1; }
s32 nloMatchCheck() { return 0; }
void nloMatchCheckEnd() {}
void nloMatchSyncEnd() {}
void nloMatchSyncReset() {}
u32 nloLastErrorCode() { return 0; }
void nloClearError() {}
s32 nloRequestIdle() { return 1; }
void nloMemberReset() {}
void nloMemberClose() {}
void nloMatchLoadTick() {}
// Lets the match load go ahead at once; no packets are exchanged with the peers.
s32 nloMatchLoadReady(s32) { return 1; }
void nloMatchLoadDone() {}
void nloMatchEnterA() {}
void nloMatchEnterB() {}
void nloMatchEnterC() {}
void nloMatchLoadEnd() {}
void nloMatchLoadFinish() {}
s32 nloSoundLoad() { return 0; }
void nloSetBusy(s32) {}
void nloSetMatchMode(s32) {}
void nloLeaveMatch() {}
void nloLobbyReturn() {}
s32 nloLobbyClosed() { return 1; }
void nloLobbyRelease() {}
void* nloLobbyObject() { return nullptr; }
void nloLobbyBegin() {}
// Answers 1 although nloLobbyObject gives null, so a 1 here does not mean there is a record to
// read.
s32 nloLobbyHasOwner() { return 1; }
char* nloLobbyNameBuffer() { return nullptr; }
void nloLobbySetRole1() {}
void nloLobbySetRole2() {}
void nloLobbySetA(u32) {}
void nloLobbySetB(const void*) {}
void nloLobbySetC(const void*) {}
void nloLobbyCommitA() {}
void nloLobbyCommitB() {}
void nloLobbyCommitC() {}
void nloMatchEndA() {}
void nloMatchEndB() {}
void nloFinishOutcome1() {}
void nloFinishOutcome3() {}
void nloFinishOutcome4() {}
void nloFinishOutcome5() {}
// Every request that fits gets the same block, so a second one shares its bytes with the first. A
// size of 52 still fits; 53 gives null.
void* nloAllocTemp(s32, s32, s32 size) { return size <= s32(sizeof gL.temp) ? gL.temp : nullptr; }
void nloUseTemp(void*) {}
u8 (&nloFrameBytes())[6] { return gL.frameBytes; }
u8 (&nloMatchBytes())[40] { return gL.matchBytes; }
u8 nloStatusBits() { return 0; }
u8 nloEndKind() { return 0; }
u8 nloOwnSide() { return 0; }
u32* nloFrameSource() { return &gL.frameSource; }
u32* nloFrameTarget() { return &gL.frameTarget; }
void* nloMemberTable() { return gL.memberTable; }
