// The ad hoc match itself: the network game record filled when the match is
// prepared, and the match traffic between the consoles of the set-up.
#pragma once

#include "console/types.h"
#include "match/match_users.h"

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
// A member's user in the network match: its side (-1 left, 1 right, 0 none)
// and the byte its side-select record's slot holds, a squad order byte 0-31
// from the cursor or player lock or 255 for none.
struct AdhocMatchMember {
    s8 side;
    u8 slot;
};
// The match's user choices for the members (member n at controller n): one
// with a squad order byte is locked to that player, every other one switches.
// The mask of members whose byte was neither (they switch).
u32 adhMemberUserChoices(const AdhocMatchMember* members, int count, UserChoice out[kMatchUsers]);
// Puts the first `members` members of the set-up into the match's users, as
// every console of the match does alike; with `log` the users and their
// locks are logged.
void adhMatchUsersFromMembers(int members, bool log);
// The match flow has begun: the match's preparation gave it one user at the
// first pad, so the members' users are put in again.
void adhMatchEntered();
// Once a frame in the match: a peer silent for five seconds has lost the
// link and the match ends. 0 from the loss on (the traffic stops).
int adhMatchTrafficFrame();
int adhMatchLinkLost();
// 1 when the link was lost once the match's result stood (its full-time page
// or later): the match counts on this console as far as it knows the result.
int adhMatchLostAfterFullTime();
// On the menu after such a match: the lost-link dialog with its code; 1
// while it holds the menu.
int adhAfterMatchStep();
// Once: whether the party's last match ended linked with its result recorded.
int adhTakePointsDue();
