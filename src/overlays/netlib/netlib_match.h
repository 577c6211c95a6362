// The network library's match traffic, the host's side: the match runs on the
// host, which sends a state packet of variant 1 to every follower each T
// frames; the followers apply it with the resident receiver and relay their
// pads back.
#pragma once

#include "console/types.h"

// The library's own header bytes of the traffic packets (+0).
inline constexpr u8 kNloStatePacket = 0xE1;
inline constexpr u8 kNloPadPacket = 0xE2;
// 0xE3 is the engine's event block. The other state packets' receivers:
inline constexpr u8 kNloState2Packet = 0xE4;
inline constexpr u8 kNloState3Packet = 0xE5;
inline constexpr u8 kNloState4Packet = 0xE6;
inline constexpr u8 kNloSettingsPacket = 0xE7;
inline constexpr u8 kNloPeerBytePacket = 0xE8;
// The end-of-match notice: a console whose match is over says so before it
// stops sending, so its peers do not take the silence for a lost link.
inline constexpr u8 kNloEndPacket = 0xE9;
inline constexpr int kNloEndPacketSize = 4;
inline constexpr int kNloPadPacketSize = 8;

// Writes the state packet of the running match (kNsyState1Size bytes) with the
// sequence word; 0 when `cap` is too small.
int nloBuildState1(u8* out, int cap, u32 sequence);

// Once a frame on the host: every T frames the packet goes to peers 1-4.
// Returns how many peers it went to this frame.
int nloHostTrafficFrame();
// The host's new events go into the block transfer, one block for each
// follower that has relayed a pad; the number placed. nloHostTrafficFrame runs it.
int nloHostSendEvents();
// Once a frame on a follower: its pad goes to the host (peer 1).
int nloRelayPad(u16 buttons, u8 stickX, u8 stickY);
// What peer k (1-4) last relayed; false before its first pad.
bool nloPeerPad(int peer, u16* buttons, u8* stickX, u8* stickY);
// Routes one received traffic packet: state packets to the receiver, pads to
// the host's table, the rest to the block transfer.
void nloRouteTraffic(int peer, const u8* packet, int size);
void nloMatchTrafficReset();
// A match's traffic: the role, peer k's MAC (macs[k - 1], at most four) and
// the socket's port; the socket, or a negative code when it cannot be opened
// (nothing is then set). The end forgets the peers and closes the socket.
int nloMatchTrafficBegin(int role, const u8 (*macs)[6], int peers, u16 port);
void nloMatchTrafficEnd();
struct NloTrafficCounts {
    u32 statesSent, statesReceived;  // state packets (sent: once per packet, not per peer)
    u32 padsSent, padsReceived;
    u32 blocksSent, blocksReceived;  // blocks placed for the peers, and new ones taken (not acks or resends)
};
const NloTrafficCounts* nloTrafficCounts();
// The first peer heard during the match's traffic that has then been silent
// for more than `limitMs`; 0 none. A peer that has sent its end-of-match
// notice is never silent.
int nloSilentPeer(u32 nowMs, u32 limitMs);
// The first peer of the match's traffic not heard since it began and without
// its end-of-match notice; 0 none.
int nloUnheardPeer();
// Sends the end-of-match notice to every peer (a few copies, as packets can be
// lost); the number of peers reached.
int nloSendMatchEnd();
// 1 once peer k (1-4) has sent its notice.
int nloPeerEnded(int peer);
// The members' states as the session knows them (1: waiting); up to eight
// members, 0 for one never set.
void nloSetMemberState(u32 memberId, int state);
int nloMemberStateOf(u32 memberId);
void nloMemberStatesClear();
// Milliseconds since the last state packet came (0 before any), and the frame
// rate the library counts the match's time in.
u32 nloMsSinceState();
int nloFrameRate();
// The console's part in the match: 0 none (no traffic), 1 the host, 2 a follower.
// The session set-up sets it.
void nloSetMatchRole(int role);
int nloMatchRole();
// The side (0 or 1) this console's own user plays in the match; 0 without
// match traffic (a single console edits the home side), -1 when the console's
// member plays no side.
int nloConsoleSide();
// On the host: the side the users at peer k's controller play; -1 none.
int nloPeerSide(int peer);

// The library's words that the resident synchronisation reads and writes.
struct NloSyncFlags {
    u8 status;       // bit 1: in a match (a role is set); bits 0 and 3 the session's
    u8 pause;        // set while the match is paused for every peer
    u8 sideByte;     // bit 1: the side this console plays
    u8 peerFlags;    // bit 0: the side whose turn it is
    s32 cameraCountdown;  // frames, while running
    u8 cameraState;  // the saved camera state byte
    u8 mismatches;   // differing state bytes told
    u16 ballDir;     // the library's copy of the ball direction
    u8 hold;         // frames are held while set (nloHoldByte)
    u8 lastEvent;    // the last event posted, and how many
    u16 lastEventMember;
    u32 eventsPosted;
};
NloSyncFlags* nloSyncFlags();
// Non-zero when that side bit is the one to act: always during a match here.
int nloSideActs(int sideBit);
void nloStateMismatch(int kind);
// The input the host took from a peer this frame: the user it drives and a
// linked record with the peer's member id; null when no pad came.
struct NloInputRecord {
    u8 user;
    u16 memberId;
    const NloInputRecord* link;
};
const NloInputRecord* nloCurrentInput();
// On the host, once a frame: each peer's last pad goes to the users whose
// controller number is that peer's, the host's own pad to controller 0's.
// The number of users given a pad.
int nloHostApplyPads(u16 ownButtons, u8 ownX, u8 ownY);
