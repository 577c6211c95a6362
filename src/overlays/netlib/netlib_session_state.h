// The session half's record inside the network library's data part: it is
// cleared with the library's area, so every load of the library starts a
// fresh session.
#pragma once

#include "console/types.h"
#include "overlays/netlib/netlib_wait.h"

inline constexpr int kNloMembers = 8;
inline constexpr int kNloLobbyRecordSize = 0x240;
inline constexpr int kNloLobbyNameSize = 49;

struct NloSession {
    s32 scene;
    s32 status;        // what nloSessionReady answers
    s32 next;          // the status the consoles agreed for after the running match
    s32 setupMode;
    u32 requests;      // in flight; each is done at the library's next tick
    u32 errorCode;
    u32 lobbyA;
    u8 lobby;          // 0 none, 1 open, 2 being released
    u8 lobbyRole;      // 1 or 2
    u8 prepared;       // 0 none, 1 asked, 2 done
    u8 ownState;       // own member: 0 none, 1 must wait, 2 past the load point, 3 in the match
    u8 loadPoint;      // 0 none, 1 waiting, 2 passed
    u8 peersIn;        // bit k: peer k has reached the load point
    u8 peersExpected;  // bit k: peer k takes part
    u8 memberCount;
    u8 open;           // the session flag: from the connect to the lobby's release
    u8 startPosted;    // the own member's match start is posted; state 3 comes at the next tick
    u8 result;         // the result request: 0 none, 1 under way, 2 done
    u8 viewCovered;    // the lobby view covers the screen (a lobby match's fades)
    u8 viewMoving;     // towards viewTarget, reached at the next tick
    u8 viewTarget;
    u8 flowSent;       // the last flow step's sequence
    u8 flowSeen[5];    // per peer 1-4: the sequence last taken, 0 none
    NloWait memberWait, resultWait, viewWait;
    u32 loadSinceMs, loadSentMs;
    u32 frameSource, frameTarget;
    u32 memberTable[kNloMembers];
    u8 frameBytes[6];
    u8 matchBytes[40];
    u8 temp[52];
    char name[kNloLobbyNameSize];
    u8 lobbyRecord[kNloLobbyRecordSize];
};

// The record while the library is resident, else null (quietly: the session
// asks every frame).
NloSession* nloSessionLive();
// The own member's state (0 none, 1 must wait, 2 past the load point, 3 in
// the match). A posted match start makes it 3 at the library's next tick; a
// member asked for past the load point is in the match at the wait's limit
// (code 8) at the latest.
int nloOwnMemberState(NloSession* s);
// The result request: under way until the library's next tick, or until the
// wait's limit (code 8).
bool nloResultUnderWay(NloSession* s);
// The match view has ended: the agreed status becomes the session's.
void nloSessionMatchOver();
