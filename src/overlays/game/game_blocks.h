// The match engine's reader of the match traffic's blocks: a follower logs the
// host's events as they arrive, so its watchers and records see the same match.
#pragma once

#include "console/types.h"

// Block types above the transfer's own control blocks.
inline constexpr u8 kGmoEventBlock = 9;
// Library kind byte of an event block, and its size: 4 header bytes, then the
// 16-byte event record.
inline constexpr u8 kGmoEventBlockKind = 0xE3;
inline constexpr int kGmoEventBlockSize = 4 + 16;

// 1 while the engine is in its area (asked without a log line).
int gmoEngineResident();
// On a follower, what a host's event just logged at index i sets off: its
// minute reaches the minute watchers, its goal counts and has its scene.
void gmoFollowHostEvent(u32 i);
// Reads one block of a type above 8 (events, and the host's notes behind
// them); 0 always. Short or unknown blocks are dropped and logged.
int gmoReadNetBlock(int peer, const u8* packet, int size);
// The handler node (12 bytes in console memory) for the transfer's list 0.
u32 gmoNetBlockNode();
// Puts the node on list 0 unless it is there already.
void gmoJoinBlockList();
