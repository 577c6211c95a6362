// The network library's match traffic: sends to peers 1-4 over PDP on the
// game group and hands received block packets to the block transfer.
#pragma once

#include "console/types.h"

#include <functional>

int nloSendToPeer(int peer, int flags, const void* data, int size);
// Peer k (1-4) is the console with this MAC; a null MAC forgets it.
void nloSetPeerMac(int peer, const u8* mac);
// Opens the traffic socket on the port (0 closes it).
int nloTrafficOpen(u16 port);
// Receives what arrived; block packets go to nbxReceive.
void nloTrafficPoll();
// Tests: takes every send in place of the socket.
void nloSetSendHook(std::function<int(int peer, const u8* data, int size)> hook);
