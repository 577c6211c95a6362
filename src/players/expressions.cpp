/*
 * Plays face and hand curves on a character's three morph slots: 0 is the face, 1 and 2 the hands.
 * chrCounterStateStep decides from the motion whether the motion or a random idle expression is in
 * charge, then calls chrApplyExpression. That one finds the curves, sets them on the players,
 * copies the resulting weights into the model and lets chrUpdateHandParts pick the visible hand
 * parts. The state, the chosen groups and the idle frame counter live in the character record
 * between calls.
 */
#include "players/expressions.h"

#include "console/memory.h"
#include "gfx3d/curve_player.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/volatile_memory.h"
#include "matchview/motion.h"
#include "players/character_pools.h"
#include "players/character_record.h"
#include "players/extra_pose.h"
#include "players/shared_data.h"
#include "runtime/packed_file.h"
#include "runtime/settings.h"
#include "runtime/sys_utils.h"

#include <cstring>

namespace {

// The values are indexes into the shared list CHR_LIST_D, so their order must match that list.
enum ExpressionFile { kFaceGroups, kIdleGroups, kHandGroups, kIdleHands };
enum State : u32 { kIdle, kMotion, kNumberedMotion, kChosen, kIdleRunning };
constexpr u8 kDefaultFace = 9, kNoHandPose = 255, kHandsInGroup = 3;
// Maps each of the nine hand weights to one of parts 31 to 35. The second hand adds 5: weight 4
// shows part 33 on the first and 38 on the second.
constexpr int kHandParts[9] = {31, 32, 34, 31, 33, 34, 34, 35, 31};
constexpr f32 kFingerWeight = 0.7f;

u8 gChosenSide = 0;

struct Curves {
    const CurveData* face = nullptr;
    const CurveData* hand[2] = {nullptr, nullptr};
};

u16 rd16(const void* p, u32 at) {
    u16 v;
    std::memcpy(&v, static_cast<const u8*>(p) + at, 2);
    return v;
}
u32 rd32(u32 at) {
    u32 v;
    std::memcpy(&v, mem::ptr(at), 4);
    return v;
}

// A group of an expression file, its index clamped to the file's groups;
// `end` is where the file's block ends. 0 when the file has no groups.
u32 fileGroup(int file, int index, u32* end) {
    const SharedFileEntry* e = chrSharedList(CHR_LIST_D);
    if (!e || !e[file].data || !e[file].packedCopy) return 0;
    const u32 block = e[file].data;
    *end = block + packOutputSize(mem::ptr<const PackedHeader>(e[file].packedCopy));
    if (*end - block < 8) return 0;
    const s32 n = s32(rd32(block));
    const u32 table = rd32(block + 4);
    // the group table must lie inside the block
    if (n <= 0 || table < block + 8 || table > *end || u64(n) * 4 > *end - table) return 0;
    // Out-of-range indexes take the nearest group: with 5 groups, 7 becomes 4 and -1 becomes 0.
    if (index < 0) index = 0;
    if (index >= n) index = n - 1;
    const u32 g = rd32(table + 4 * u32(index));
    // A group needs 20 bytes because its third curve offset sits at 4 + 4 * 3 = 16 and takes 4
    // more.
    return g >= block && g < *end && *end - g >= 20 ? g : 0;
}

// Curve k (1-3) of a group: its offset at 4 + 4k, from the group's start.
const CurveData* curveOf(u32 group, int k, u32 end) {
    if (!group) return nullptr;
    const u32 off = rd32(group + 4 + 4 * u32(k));
    if (!off) return nullptr;
    const u32 at = group + off;
    // An end of 0 means the extent is unknown, as for groups inside a motion, and skips both
    // checks.
    if (end && (off >= end - group || !crvCheckBlock(mem::ptr(at), end - at))) return nullptr;
    return mem::ptr<const CurveData>(at);
}

const CurveData* fileCurve(int file, int index, int k) {
    u32 end = 0;
    const u32 g = fileGroup(file, index, &end);
    return g ? curveOf(g, k, end) : nullptr;
}

void fromMotion(const MotionHeader* m, Curves* out) {
    if (!m) return;
    // A nonzero offset here leads to a group carried by the motion itself, which wins over the
    // selector bytes.
    const u16 own = rd16(m, 22);
    if (own) {
        const u32 g = mem::addrOf(m) + own;
        out->face = curveOf(g, 1, 0);
        out->hand[0] = curveOf(g, 2, 0);
        out->hand[1] = curveOf(g, 3, 0);
        return;
    }
    // selectors past the groups take the last group; the motion itself is never changed
    const u8 face = m->bytes14[0], hand = m->bytes14[1];
    // Selectors 0 and 1 mean no group of their own and give the default face; from 2 on they count
    // groups, so 2 is group 0 and 5 is group 3.
    out->face = face >= 2 ? fileCurve(kFaceGroups, face - 2, 1) : fileCurve(kIdleGroups, kDefaultFace, 1);
    for (int h = 0; h < 2; ++h) out->hand[h] = hand >= 2 ? fileCurve(kHandGroups, hand - 2, 1 + h) : fileCurve(kIdleHands, 0, 1 + h);
}

CurvePlayer* player(ModelInstance* in, int slot) {
    return slot < in->morphCount ? in->morphs.get()[slot].curves.get() : nullptr;
}

}  // namespace

void chrSetExpressionSide(u8 side) { gChosenSide = side; }

int chrApplyExpression(CharacterRecord* c, const MotionHeader* motion, s32 frame, int mirror) {
    ModelInstance* in = c ? c->instance.get() : nullptr;
    if (!in) return 0;
    Curves cv;
    bool set = true;
    switch (c->expressionState) {
    // Leaves the curves already on the players as they are instead of clearing them.
    case kIdle: set = false; break;
    case kMotion: fromMotion(motion, &cv); break;
    case kNumberedMotion: fromMotion(motGetHeader(c->expressionFace), &cv); break;
    case kChosen:
        cv.face = fileCurve(kFaceGroups, c->expressionFace, 1);
        for (int h = 0; h < 2; ++h) cv.hand[h] = fileCurve(kHandGroups, c->handPose, 1 + h);
        break;
    case kIdleRunning: {
        u32 end = 0;
        const u32 g = fileGroup(kIdleGroups, c->expressionFace, &end);
        cv.face = curveOf(g, 1, end);
        // A group whose first word is 3 brings its own hands as curves 2 and 3; otherwise they
        // come from the idle hands file.
        if (g && rd32(g) == kHandsInGroup) {
            for (int h = 0; h < 2; ++h) cv.hand[h] = curveOf(g, 2 + h, end);
        } else {
            // no hand pose: the default hands
            const int pose = c->handPose == kNoHandPose ? 0 : c->handPose;
            for (int h = 0; h < 2; ++h) cv.hand[h] = fileCurve(kIdleHands, pose, 1 + h);
        }
        // An idle expression runs on the record's own counter, independent of the motion's frame.
        frame = c->expressionFrames;
        break;
    }
    default: return 0;
    }
    if (set) {
        crvSetCurve(player(in, 0), cv.face);
        // Mirroring swaps the hands: the first hand's curve then plays in slot 2 and the second's
        // in slot 1.
        crvSetCurve(player(in, mirror ? 2 : 1), cv.hand[0]);
        crvSetCurve(player(in, mirror ? 1 : 2), cv.hand[1]);
    }
    int done = 1;
    for (int s = 0; s < 3; ++s)
        if (frame < crvFrameCount(player(in, s))) done = 0;
    // The result is worked out before this exit, so expressions of hidden or distant characters
    // still come to an end. In a net session the weights are updated for them as well.
    if (!sysIsNetSession() && (c->hidden || c->detailLevel >= 2)) return done;
    for (int s = 0; s < 3 && s < in->morphCount; ++s) {
        CurvePlayer* p = player(in, s);
        if (!p) continue;
        crvSetFrame(p, frame);
        crvTick(p, 0);
        const ModelWork* w = in->morphs.get()[s].work.get();
        if (w && w->morphWeights.get()) crvCopyValues(p, w->morphWeights.get());
    }
    chrUpdateHandParts(c, mirror);
    return done;
}

void chrUpdateHandParts(CharacterRecord* c, int mirror) {
    ModelInstance* in = c ? c->instance.get() : nullptr;
    if (!in || c->kind == 0) return;
    for (int hand = 0; hand < 2; ++hand) {
        const int slot = 1 + hand, first = 31 + 5 * hand;
        const CurvePlayer* p = player(in, mirror ? 3 - slot : slot);
        // The weights are matched to kHandParts by position, so just curves with exactly nine
        // channels qualify.
        if (!crvIsActive(p) || crvChannelCount(p) != 9) continue;
        const ModelWork* w = slot < in->morphCount ? in->morphs.get()[slot].work.get() : nullptr;
        const f32* weights = w ? w->morphWeights.get() : nullptr;
        if (!weights) continue;
        for (int k = 0; k < 5; ++k) mdiSetPartVisibility(in, first + k, 0x20000000u);
        int shown = first;
        for (int t = 0; t < 9; ++t)
            if (weights[t] > kFingerWeight) {
                shown = kHandParts[t] + 5 * hand;
                break;
            }
        mdiSetPartVisibility(in, shown, 0x20000011u);
    }
}

int chrCounterStateStep(CharacterRecord* c, const MotionHeader* motion, s32 frame, int mirror) {
    if (!c || gfxGetVolatileState() != GFX_VOLATILE_HELD) return 0;
    const ModelInstance* in = c->instance.get();
    if (!in || !in->morphCount) return 0;
    const u8 face = motion ? motion->bytes14[0] : 0, hand = motion ? motion->bytes14[1] : 0;
    // The motion takes over as soon as it has its own group or a selector above 1. Once it has
    // neither, kMotion falls back to kIdle, while kNumberedMotion and kChosen stay.
    if ((motion && rd16(motion, 22)) || face > 1 || hand > 1) c->expressionState = kMotion;
    else if (c->expressionState == kMotion) c->expressionState = kIdle;
    // Counted before a new idle expression resets it, so that one starts at frame 0 and reaches 1
    // on the next call.
    if (c->expressionState != kIdle) ++c->expressionFrames;
    if (c->expressionState == kIdle) {
        if (face == 1) {
            c->expressionFace = u8(c->side == gChosenSide ? rndIntOn(1, 5) : 5 + rndIntOn(1, 4));
            c->handPose = kNoHandPose;
        } else {
            c->expressionFace = u8(9 + rndIntOn(1, 3));
            c->handPose = u8(rndIntOn(1, 2));
        }
        c->expressionState = kIdleRunning;
        c->expressionFrames = 0;
    }
    const int done = chrApplyExpression(c, motion, frame, mirror);
    // Going back to kIdle makes the next call draw a new random expression.
    if (done && c->expressionState == kIdleRunning) c->expressionState = kIdle;
    return done;
}
