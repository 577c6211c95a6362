// A pause in a network match pauses every console of it: in an online match
// START asks the library, and START again resumes; a wireless match's own
// pause page is seen and told the same way. The pause holds while any console
// holds it: the host keeps the holders, each console's resume releases only
// its own hold, and the host's word resumes every console together.
#pragma once

#include "console/types.h"

// +1: a guest's word to the host, 1 it holds the pause, 0 it releases its
// hold; the host's word to the guests, 1 the match is paused, 0 it resumes.
// +2, +3: 0.
inline constexpr u8 kNloPausePacket = 0xEA;
inline constexpr int kNloPausePacketSize = 4;

int nloPauseRequest(int pad);
// Once a frame of the match traffic, with this console's own pad.
void nloPauseFrame(u16 buttons);
// A peer's pause message: 1 taken, 0 dropped as malformed.
int nloPauseTake(int peer, const u8* packet, int size);
// Who holds the pause: -1 nobody, 0 this console, else the lowest peer (1-4)
// that holds it as this console knows.
int nloPausedBy();
// The holders as a mask: bit 0 this console, bit k peer k (on a guest, bit 1
// the host's word that someone holds it).
u8 nloPauseHolders();
void nloPauseClear();
