// The ad hoc match itself: the network game record filled when the match is
// prepared, and the match traffic between the consoles of the set-up.
#pragma once

#include "console/types.h"

inline constexpr int kGamePeerInfoSize = 416;

struct AdhocGameRecord {
    u8 peerInfo[kGamePeerInfoSize];  // the host's peer block
    s32 playerNo;                    // 1 the host, 2-4 a client
    s32 team;
    u8 peerMac[6];                   // the host: its first client; a client: the host
};

AdhocGameRecord* mod_adhoc_game_record();
void mod_adhoc_game_prepare();

// The set-up has ended towards the match: the record is filled, the library
// learns the console's part (host or follower) and its peers, and the session
// runs the match traffic until the console is back on the menu. -1 when the
// traffic socket cannot be opened (the match is then played alone).
int adhMatchTrafficBegin();
void adhMatchTrafficEnd();
// The match flow has begun: the match's preparation gave it one user at the
// first pad, so the members' users are put in again.
void adhMatchEntered();
// Once a frame in the match: a peer silent for five seconds has lost the
// link and the match ends. 0 from the loss on (the traffic stops).
int adhMatchTrafficFrame();
int adhMatchLinkLost();
// On the menu after such a match: the lost-link dialog with its code; 1
// while it holds the menu.
int adhAfterMatchStep();
// Once: whether the party's last match ended linked with its result recorded.
int adhTakePointsDue();
