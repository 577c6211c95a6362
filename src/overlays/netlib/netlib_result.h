// The network library's part in the result screen of an online match: its
// session word, the result request, and the flow step it tells the peers.
#pragma once

#include "console/types.h"

// 1 from the connect until the lobby's release, while the link holds.
s32 nloSessionFlag();
// The result request that nloResultBegin posts is under way until the
// library's next tick; nloRequestDone(0) says when it is done.
int nloResultPending();
int nloResultRequest();   // non-zero while the request is under way
void nloResultBegin();
// The result's background job in the runtime's job list: queued with the
// result (its id, 0 when none could be had), cancelled when the result goes.
u32 nloResultJobQueue();
void nloResultJobCancel(u32 id);
u32 nloResultJob();   // the live job's id, 0 none
// Sends the flow step to the match's peers over its traffic: the host to each
// follower, a follower to the host. Its packet: {kind, level, sequence, 0,
// step (s16), value (s16)}, sent a few times as packets can be lost.
void nloSendFlow(s32 level, s32 step, s32 value);
inline constexpr u8 kNloFlowPacket = 0xEB;
inline constexpr int kNloFlowPacketSize = 8;
// Takes a received flow packet (1) and logs each step once; other kinds 0.
int nloFlowTake(int peer, const u8* packet, int size);
