// An instance's side of qal-netbroker: the stepped clock's gate and the
// sockets that travel through the broker.
//
// Once connected, every socket the network stand-ins open is one of the
// broker's (see console/netsock.h): datagrams and streams go to the broker and
// reach their peers at the next step, in the order of (sender, sequence).
#pragma once

#include "console/types.h"

#include <string>

namespace netbroker {

// Connects to the broker's socket as instance `instance` (1-8) with the card
// folder `identity` (empty: none), waiting at most `waitMs` for the socket to
// appear. False with `err` set when the broker is missing or refuses.
bool connect(const std::string& path, int instance, const std::string& identity, std::string& err, int waitMs = 5000);
bool active();
// The kernel's gate: the clock has reached `reached`; returns the next grant.
// Delivers what peers sent in the step. Losing the broker stops the process
// with a message (exit status 3).
u64 gate(u64 reached);
// Drops the connection (tests).
void disconnect();

// Datagrams carry a checksum, as the radio's frames and UDP do: one changed
// on the way is dropped and counted by its kind.
struct Counts {
    u32 delivered = 0, unbound = 0, badFrames = 0;
    u32 badSum[3] = {};  // ad hoc PDP, matching, other (internet sockets)
};
Counts counts();
std::string countsText();

}  // namespace netbroker
