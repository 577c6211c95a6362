// The ad hoc matching session: the own peer block, the hello and join
// options, and the host and client event handlers.
#pragma once

#include "console/types.h"

int adhocMatchingStartMode(u32 modeWord);
int adhocMatchingStart(int portOffset, int maxMembers);
void adhocMatchingShutdown();
void adhocMatchingFillPeerInfo();
void adhocMatchingSetOpen(u8 value);
u8* adhocMatchingGetPeerInfo();
int adhocMatchingSelectTarget(int settingsRequest);
int adhocMatchingAcceptAddrRequest(const u8* mac);
int adhocMatchingCancelTarget(const u8* mac);
int adhocMatchingCancelCurrentTarget();
void adhocMatchingSetShowAll(u8 value);
void adhocMatchingSetOpenJoin(u8 value);
void adhocMatchingClearReadyMask();
void adhocMatchingRegisterParticipants(int flag);
void adhocRestoreNetlibBlock();
void adhocParkNetlibBlock(u8* home);  // the netlib overlay's side: parks a copy of its block
inline constexpr int kNetlibBlockSize = 33660;
void adhocMatchingHostHandler(int id, int event, u8* mac, int optLen, void* opt);
void adhocMatchingClientHandler(int id, int event, u8* mac, int optLen, void* opt);

s32 adhocMatchingId();
s32 adhocMatchingGroupNumber();
int adhocMatchingIsEstablished();  // client: the host's established event came
void adhocMatchingClearEstablished();
u8* adhocMatchingEnvBlock();       // the 60-byte environment settings block
u16 adhocMatchingPort();
// The game-connect step's counters (reset when the session is first started).
s32* adhocGameConnectStep();
s32* adhocGameConnectCount();
