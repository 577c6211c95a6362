// A pause in a network match pauses every console of it: in an online match
// START asks the library, and START again resumes; a wireless match's own
// pause page is seen and told the same way. Only the console that paused
// resumes the others.
#pragma once

#include "console/types.h"

// +1: 1 paused, 0 resumed. The host passes a guest's message on to the others.
inline constexpr u8 kNloPausePacket = 0xEA;
inline constexpr int kNloPausePacketSize = 4;

int nloPauseRequest(int pad);
// Once a frame of the match traffic, with this console's own pad.
void nloPauseFrame(u16 buttons);
// A peer's pause message: 1 taken, 0 dropped as malformed.
int nloPauseTake(int peer, const u8* packet, int size);
// Who paused the match: -1 nobody, 0 this console, 1-4 that peer.
int nloPausedBy();
void nloPauseClear();
