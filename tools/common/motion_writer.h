// Writer of character motion files and the sample motions of the disc, made
// for the 19-joint player skeleton.
#pragma once

#include <vector>

#include "anim_writer.h"
#include "console/types.h"
#include "matchview/motion.h"

namespace motw {

// One motion: its 28-byte header fields and its skeletal animation block.
struct Motion {
    u32 index = 0;         // position in the file's motion table
    u8 flags = 0;          // bit 0 loops, bits 1-5 contact code, bit 7 follow-on on the whole motion
    u8 loopStart2 = 0, loopEnd2 = 0;
    u16 followPos = 0, followMotion = 0, eventFrame2 = 0;
    u8 byte12 = 0;
    u8 classByte = 0;      // class << 1
    std::vector<u8> anim;  // AnimBlock; its float at +8 is the length
    std::vector<u8> root;  // root movement: direction and speed bytes per two frames
};

// The installed form (a relocatable block, without the packed header): entry 0
// points 32 bytes before block A {count, table of motion offsets}; entry 1,
// when asked, is table B of per-motion offsets from B's start, each pointing
// at its motion's root table, or its animation block without one (the motion
// itself for a null one: none).
std::vector<u8> buildMotionFile(u32 count, const std::vector<Motion>& motions, bool withTableB);

// The player skeleton's parents in joint order.
const std::vector<s16>& playerParents();
// Model-space joint positions of the player skeleton at rest, y negative above the ground.
extern const float kPlayerJointPos[19][3];
// A 19-joint animation of `frames` frames at 60 per second; style varies the swing.
animw::SkelAnim playerMotion(u32 frames, u32 style);
// Header fields from the engine's contact code, class and loop.
Motion motionOf(u32 index, u32 frames, u8 contact, u8 cls, bool loop, u32 style);

}  // namespace motw

namespace motw {

// The four common motion files by slot: file id, first motion, motion count.
struct SlotFile {
    u32 fileId;
    u32 first;
    u32 count;
};
inline constexpr SlotFile kSlotFiles[4] = {
    {0x104db, 0, 541}, {0x104da, 541, 466}, {0x104d7, 1007, 201}, {0x104d6, 1208, 274}};
inline constexpr u32 kDefaultMotionFile = 0x104d9;
inline constexpr u32 kDefaultMotionFrames = 30;

// The installed forms of the sample files: the engine's motions of the slot's
// range (the rest null), and the default animation list with the default
// motion (contact 19, class 0) as entry 0.
std::vector<u8> sampleSlotFile(int slot);
std::vector<u8> defaultAnimationFile();

// The presentation's extra motion file (character slot 5, motions from 1434):
// the sample figure's walk as motion 1434, four seconds with its root table.
inline constexpr u32 kMascotMotionFile = kMotionWalkFile;
inline constexpr u32 kMascotMotionFrames = 240;
std::vector<u8> mascotMotionFile();

}  // namespace motw
