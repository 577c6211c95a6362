/*
 * Generates swinging player animations and a walking figure, and lays them out with their motion
 * headers as relocatable blocks. playerMotion makes the poses, motionOf wraps them with the flag
 * and class bytes, and buildMotionFile places the finished motions behind a table of offsets. The
 * slot files and the mascot file take that last step, while the default animation file writes its
 * one motion header by hand and lets RelocBlockWriter place it. Positions are kept as offsets into
 * the growing byte vector, because growth can move its storage.
 */
#include "motion_writer.h"

#include <cmath>
#include <cstring>

namespace motw {

namespace {

// Stores low byte first into bytes that must already exist, so each field is reserved with grow
// before it is written.
void put32(std::vector<u8>& b, u32 at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = u8(v >> (8 * i));
}
void align(std::vector<u8>& b, u32 n) {
    while (b.size() % n) b.push_back(0);
}
u32 grow(std::vector<u8>& b, u32 n) {
    const u32 at = u32(b.size());
    b.resize(at + n, 0);
    return at;
}

}  // namespace

// Reserves the tables first and patches their words as each motion is placed. Without table B the
// entry words end at 12, the zero bytes before block A start at 16 and block A at 48. A motion
// index that is not supplied keeps offset 0 in both tables.
std::vector<u8> buildMotionFile(u32 count, const std::vector<Motion>& motions, bool withTableB) {
    std::vector<u8> b;
    const u32 entries = withTableB ? 2 : 1;
    grow(b, 8 + 4 * entries);
    put32(b, 0, entries);
    put32(b, 4, 8);
    u32 tableB = 0;
    if (withTableB) {
        align(b, 16);
        tableB = grow(b, 4 * count);
        put32(b, 12, tableB);
    }
    align(b, 16);
    const u32 x = grow(b, 32);
    put32(b, 8, x);
    const u32 a = grow(b, 8 + 4 * count);
    put32(b, a, count);
    put32(b, a + 4, 8);
    for (const Motion& m : motions) {
        // An index beyond the table would write its offset over the bytes that follow, so such a
        // motion is dropped.
        if (m.index >= count) continue;
        align(b, 16);
        const u32 at = grow(b, 32);
        // Motion offsets count from block A, not from the start of the file.
        put32(b, a + 8 + 4 * m.index, at - a);
        b[at + 0] = m.flags;
        b[at + 1] = m.loopStart2;
        b[at + 2] = m.loopEnd2;
        std::memcpy(&b[at + 4], &m.followPos, 2);
        std::memcpy(&b[at + 6], &m.followMotion, 2);
        std::memcpy(&b[at + 8], &m.eventFrame2, 2);
        b[at + 12] = m.byte12;
        b[at + 13] = m.classByte;
        const u16 animOffset = 32;
        std::memcpy(&b[at + 24], &animOffset, 2);
        b.insert(b.end(), m.anim.begin(), m.anim.end());
        // Table B falls back to the animation block, which directly follows the 32-byte motion
        // header; a root table, when present, takes its place.
        u32 word = at + animOffset;
        if (!m.root.empty()) {
            align(b, 4);
            word = u32(b.size());
            b.insert(b.end(), m.root.begin(), m.root.end());
        }
        if (withTableB) put32(b, tableB + 4 * m.index, word - tableB);
    }
    align(b, 16);
    return b;
}

// Every parent has a lower index than its children, and -1 marks the root.
const std::vector<s16>& playerParents() {
    static const std::vector<s16> p = {-1, 0, 1, 1, 2, 3, 0, 6, 6, 7, 8, 6, 4, 5, 9, 10, 11, 14, 15};
    return p;
}

const float kPlayerJointPos[19][3] = {
    {0, -50, 0},   {0, -48, 0},   {-5, -46, 0},  {5, -46, 0},  {-5, -25, 0}, {5, -25, 0}, {0, -60, 0},
    {-9, -72, 0},  {9, -72, 0},   {-13, -70, 0}, {13, -70, 0}, {0, -76, 0},  {-5, -4, 0}, {5, -4, 0},
    {-15, -58, 0}, {15, -58, 0},  {0, -82, 0},   {-16, -46, 0}, {16, -46, 0}};

// Three keys at the start, middle and end: 30 frames give times 0, 0.25 and 0.5 s. The sine is 0,
// 1 and practically 0 there, so the motion ends in the pose it began with and can loop.
animw::SkelAnim playerMotion(u32 frames, u32 style) {
    animw::SkelAnim a;
    a.parents = playerParents();
    const u32 keys = 3;
    const f32 len = f32(frames) / 60.0f, swing = 0.2f + 0.1f * f32(style % 5);
    for (u32 k = 0; k < keys; ++k) {
        const f32 s = std::sin(3.1415927f * f32(k) / f32(keys - 1));
        a.times.push_back(len * f32(k) / f32(keys - 1));
        std::vector<animw::BonePose> pose(a.parents.size());
        for (u32 j = 0; j < pose.size(); ++j) {
            // legs (2-5) and arms (9, 10, 14, 15) swing against each other about x
            const f32 sign = (j == 2 || j == 5 || j == 10 || j == 14) ? 1.0f : -1.0f;
            // Joints 4, 5, 14 and 15 get the opposite sign to their parents 2, 3, 9 and 10, so the
            // second joint of a limb turns back against the first.
            const bool limb = (j >= 2 && j <= 5) || j == 9 || j == 10 || j == 14 || j == 15;
            // Halved because a quaternion holds the sine and cosine of half the rotation angle.
            const f32 ang = limb ? 0.5f * sign * swing * s : 0.0f;
            pose[j].rot[0] = std::sin(ang);
            pose[j].rot[3] = std::cos(ang);
            // each bone keeps its rest offset from its parent, so the body holds together
            const s16 parent = a.parents[j];
            // Joint 4 at y -25 under joint 2 at y -46 gets the offset 21; the root keeps its
            // model-space position.
            for (int c = 0; c < 3; ++c)
                pose[j].trans[c] = kPlayerJointPos[j][c] - (parent >= 0 ? kPlayerJointPos[parent][c] : 0.0f);
        }
        a.keys.push_back(pose);
    }
    return a;
}

// Contact 19 with looping gives flags 1 | 19 << 1 = 39. The mask keeps the code within bits 1-5,
// and the fields not set here stay zero for the caller to fill.
Motion motionOf(u32 index, u32 frames, u8 contact, u8 cls, bool loop, u32 style) {
    Motion m;
    m.index = index;
    m.flags = u8((loop ? 1 : 0) | (contact & 31) << 1);
    m.classByte = u8(cls << 1);
    m.anim = animw::buildSkeletal(playerMotion(frames, style), false, true);
    return m;
}

}  // namespace motw

#include "overlays/game/game_motions.h"
#include "packed_writer.h"

namespace motw {

// The slot must be 0 to 3. Motion ids become positions within the slot's range: in slot 1, which
// starts at 541, id 600 becomes index 59. The id also serves as the style, so neighbouring motions
// swing differently.
std::vector<u8> sampleSlotFile(int slot) {
    const SlotFile& f = kSlotFiles[slot];
    std::vector<Motion> ms;
    for (u32 i = 0; i < kGmoMotionCount; ++i) {
        const GmoMotionDef& d = kGmoMotions[i];
        if (d.id < f.first || d.id >= f.first + f.count) continue;
        Motion m = motionOf(d.id - f.first, d.length, d.contact, d.cls, d.flags & 1, d.id);
        m.loopStart2 = d.loopStart2;
        m.loopEnd2 = d.loopEnd2;
        m.followMotion = d.followMotion;
        m.followPos = d.followPos;
        m.eventFrame2 = d.eventFrame2;
        ms.push_back(std::move(m));
    }
    return buildMotionFile(f.count, ms, false);
}

// Entry 0 points straight at the motion here, with no block A between. Byte 24 holds the offset of
// the animation, which follows the 32 header bytes.
std::vector<u8> defaultAnimationFile() {
    const Motion m = motionOf(0, kDefaultMotionFrames, 19, 0, true, 0);
    std::vector<u8> motion(32, 0);
    motion[0] = m.flags;
    motion[13] = m.classByte;
    motion[24] = 32;
    motion.insert(motion.end(), m.anim.begin(), m.anim.end());
    packw::RelocBlockWriter w(1);
    w.add(0, motion.data(), motion.size());
    return w.finish();
}

std::vector<u8> mascotMotionFile() {
    // the walk cycle four times over
    const animw::SkelAnim cycle = animw::figureWalk();
    animw::SkelAnim a;
    a.parents = cycle.parents;
    const u32 cycles = kMascotMotionFrames / 60;
    // Cycles after the first leave out key 0, so that the join with the cycle before is not keyed
    // twice.
    for (u32 c = 0; c < cycles; ++c)
        for (size_t k = c ? 1 : 0; k < cycle.times.size(); ++k) {
            a.times.push_back(cycle.times[k] + animw::kWalkLength * f32(c));
            a.keys.push_back(cycle.keys[k]);
        }
    Motion m;
    m.index = 0;
    m.flags = 1;
    // Counted in steps of two frames: 240 / 2 = 120, which fits the byte.
    m.loopEnd2 = u8(kMascotMotionFrames / 2);   // the loop window is the whole walk
    m.anim = animw::buildSkeletal(a, false, true);
    // straight ahead at 3/4 of the base speed, a slower step at each cycle's start
    for (u32 i = 0; i < kMascotMotionFrames / 2; ++i) {
        // One direction and speed pair per two frames, 120 pairs in all. Each 60-frame cycle is 30
        // pairs, of which the first four run at half the speed of the others.
        m.root.push_back(0);
        m.root.push_back(i % 30 < 4 ? 96 : 192);
    }
    return buildMotionFile(1, {m}, true);
}

}  // namespace motw
