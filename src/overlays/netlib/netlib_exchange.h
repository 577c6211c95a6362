// The network library's exchange channel: a datagram socket on the game
// group beside the match traffic, for the records sent at a match's end.
#pragma once

#include "console/types.h"

#include <functional>

// Opens the socket on the port (0 closes it): the socket, or negative.
// With a send hook no socket is needed: 1.
int nloExchangeOpen(u16 port);
// One datagram to the console with this MAC: negative when it did not go.
int nloExchangeSend(const u8* mac, const void* data, int size);
// The next datagram waiting: its size and sender, or -1 when none waits.
int nloExchangeRecv(u8* mac, void* buffer, int capacity);
// Tests: takes every send in place of the socket.
void nloExchangeSetSendHook(std::function<int(const u8* mac, const u8* data, int size)> hook);
