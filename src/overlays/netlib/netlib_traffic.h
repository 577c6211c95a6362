// The network library's match traffic: sends to peers 1-4 over PDP on the
// game group and hands received block packets to the block transfer.
#pragma once

#include "console/types.h"

#include <functional>

int nloSendToPeer(int peer, int flags, const void* data, int size);
// Peer k (1-4) is the console with this MAC; a null MAC forgets it.
void nloSetPeerMac(int peer, const u8* mac);
// 1 while peer k (1-4) has a MAC.
int nloPeerKnown(int peer);
// Opens the traffic socket on the port (0 closes it).
int nloTrafficOpen(u16 port);
// Receives what arrived; block packets go to nbxReceive.
void nloTrafficPoll();
// Hands a fresh block of a type above 8 to each reader on the transfer's list 0
// (nodes whose code takes peer, packet and size; other nodes are not readers).
void nloReadBlock(int peer, const u8* packet, int size);
// Tests: takes every send in place of the socket.
void nloSetSendHook(std::function<int(int peer, const u8* data, int size)> hook);

// Timing and curves of the match traffic.
f32 nloTimeScale(int index);  // the timing values r0 (0) and r2 (2): 1 unless set
void nloSetTimeScale(int index, f32 value);
struct NloCurve {
    f32 from, to, result;
};
// Kind 2 is a straight line, kind 3 smoothstep (3t^2 - 2t^3); t = parameter /
// interval, held in 0..1. Other kinds give `to`.
void nloCurveEval(NloCurve* curve, int zero, int kind, f32 parameter, f32 interval);
// The send-interval mode (NloJitterIndex) 0-2 and the match logic rate.
int nloJitterIndex();
void nloSetJitterIndex(int mode);
