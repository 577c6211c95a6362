/*
 * Plays body motions on controllers, reading headers and lengths from one shared bank in console
 * memory. A change normally goes through motSet, which saves the outgoing motion, and then a blend
 * start, which takes that saved motion as its source. motAdvance then runs once per logic frame,
 * moving the blend weight and the frame and marking the end in the counter. The queries read that
 * state, so their answers depend on whether a blend is holding the motion. Motion frames count at
 * 60 Hz, and the bank's frame factor scales the step for slower logic rates.
 */
#include "matchview/motion.h"

#include "console/memory.h"
#include "players/camera_services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

MotionBank* gBank = nullptr;
u32* gKeys = nullptr;
void (*gFlipHook)(u32 character) = nullptr;

// Motions whose phase carries over in motChangeKeepPhase. Both the old and the new motion must be
// listed, otherwise the new one begins at its loop start.
constexpr u16 kCyclic[] = {17,  20,  21,  22,  23,  33,  34,  35,  38,  39,  42,   43,   45,   51,   52,   182,
                           190, 191, 194, 195, 196, 197, 198, 199, 554, 555, 562,  650,  692,  696,  701,  702,
                           703, 704, 908, 915, 1032, 1033, 1034, 1035, 1036, 1158, 1159};
// On a variant change these shift by half their loop section; other motions shift by half their
// length.
constexpr u16 kHalfLoop[] = {182, 191, 696, 704, 908, 915};

const MotionHeader* header(u32 motion) { return motGetHeader(motion); }

// Calls the hook at most once per blend, because a second toggle would undo the first. motEndBlend
// clears poseFlipped and so permits the next flip.
void flipPose(MotionController* c) {
    if (c->poseFlipped) return;
    if (gFlipHook && c->character) gFlipHook(c->character);
    c->poseFlipped = 1;
}

void armFlags(MotionController* c) {
    c->blendAdvance = 1;
    c->blendRequested = 1;
    flipPose(c);
}

bool inList(const u16* list, size_t n, u32 motion) { return std::find(list, list + n, u16(motion)) != list + n; }

}  // namespace

MotionBank* motBank() {
    if (!gBank) {
        gBank = mem::staticRecord<MotionBank>();
        gBank->frameFactor = 1.0f;
    }
    return gBank;
}

// The frame factor and key table survive because they are set apart from the slots being emptied.
void motBankClear() {
    MotionBank* b = motBank();
    const f32 f = b->frameFactor;
    const Ptr32<const u32> keys = b->keyTable;
    std::memset(static_cast<void*>(b), 0, sizeof *b);
    b->frameFactor = f;
    b->keyTable = keys;
}

void motSetFrameFactor(f32 f) { motBank()->frameFactor = f; }
f32 motFrameFactor() {
    const f32 f = motBank()->frameFactor;
    return f > 0.0f ? f : 1.0f;   // a bank not set up yet runs at 60 Hz
}

// The player models toggle the skeleton buffer of a character's instance here.
void motSetPoseFlipHook(void (*fn)(u32 character)) { gFlipHook = fn; }

const MotionHeader* motGetHeader(u32 motion) {
    return motion < kMotionCount ? motBank()->headers[motion].get() : nullptr;
}

u32 motGetMotionWord(u32 motion) { return motion < kMotionWordCount ? motBank()->words[motion] : 0; }
s32 motLength(u32 motion) { return motion < kMotionCount ? motBank()->lengths[motion] : 0; }

const u32* motBuiltKeyTable() {
    if (!gKeys) gKeys = static_cast<u32*>(mem::staticAlloc(kMotionKeyCount * 4));
    // written each time: console memory may have been cleared since
    for (u32 i = 0; i < kMotionKeyCount; ++i) gKeys[i] = 0x10067 + i;
    // Entry 173 breaks the consecutive run of ids, so it must be written after the loop.
    gKeys[kMotionKeyWalk] = kMotionWalkFile;
    return gKeys;
}

void motSetKeyTable(const u32* table) { motBank()->keyTable.set(table); }

// Returns kMotionKeyCount when there is no table or no match. motKeyAt gives 0 for that index, so
// a failed lookup can be passed on to it.
u32 motKeyIndex(u32 fileId) {
    const u32* t = motBank()->keyTable.get();
    if (!t) return kMotionKeyCount;
    for (u32 i = 0; i < kMotionKeyCount; ++i)
        if (t[i] == fileId) return i;
    return kMotionKeyCount;
}

u32 motKeyAt(u32 index) {
    const u32* t = motBank()->keyTable.get();
    return t && index < kMotionKeyCount ? t[index] : 0;
}

int motIsCyclic(u32 motion) { return inList(kCyclic, std::size(kCyclic), motion) ? 1 : 0; }

u8 motClass(u32 motion) {
    const MotionHeader* h = header(motion);
    return h ? u8(h->classByte >> 1) : 0;
}
u8 motRawClass(u32 motion) {
    const MotionHeader* h = header(motion);
    return h ? h->classByte : 0;
}
u8 motContactCode(u32 motion) {
    const MotionHeader* h = header(motion);
    return h ? u8(h->flags >> 1 & 31) : 19;
}
s32 motBankWord3(u32 motion) { return motLength(motion); }

// ---- playback

void motInit(MotionController* c, u32 character) {
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    c->character = character;
    c->active = 1;
    c->lookTimer = 128;
    c->blendWeight = 1.0f;
    c->step = motFrameFactor();
    c->motion = kMotionIdle;
    c->header.set(header(kMotionIdle));
    // the character is posed afresh from the new motion
    if (character) chrMarkDirty(character);
}

// An out-of-range motion leaves the controller untouched. A running blend is not ended here, since
// none of the blend fields are written.
void motSet(MotionController* c, u32 motion, s32 frame) {
    if (motion >= kMotionCount) return;
    // Saved before anything is overwritten: motStartBlend later copies these into the prev fields
    // as the blend's source.
    c->savedMotion = c->motion;
    c->savedFrame = c->frame;
    c->savedVariant = c->variant;
    if (motion != c->motion) c->motionChanged = 1;
    c->motion = u16(motion);
    c->step = motFrameFactor();
    c->frame = f32(frame);
    c->counter = 0;
    c->setByte = 0;
    const MotionHeader* h = header(motion);
    c->header.set(h);
    // An absent optional motion keeps the requested frame, as the range check below is skipped.
    if (motion >= kMotionOptionalFrom && !h) return;
    if (frame > motLength(motion) || frame < 0) c->frame = 0.0f;
}

// The frame is written after motSet, so its range check does not apply and a fraction is kept.
void motSetAtFrame(MotionController* c, u32 motion, f32 frame) {
    motSet(c, motion, 0);
    c->frame = frame;
}

void motSetAtPercentOfLoop(MotionController* c, u32 motion, u32 p) {
    motSet(c, motion, 0);
    // Values above 10000 wrap, so 12500 becomes 2500, while 10000 itself still means the loop end.
    // The whole-length version below clamps instead.
    c->frame = f32(motFrameForPercent(motion, p <= 10000 ? p : p % 10000, 0));
}

void motSetAtPercentOfLength(MotionController* c, u32 motion, u32 p) {
    motSet(c, motion, 0);
    c->frame = f32(motFrameForPercent(motion, std::min(p, 10000u), 1));
}

// p is the difference from normal speed: 0 is normal, -50 is half speed, and -100 gives step 0,
// which freezes motAdvance. The next motSet restores normal speed.
void motSetSpeedPercent(MotionController* c, s32 p) { c->step = motFrameFactor() * f32(p + 100) / 100.0f; }

void motAdvance(MotionController* c) {
    c->header.set(header(c->motion));
    if (c->step == 0.0f) return;
    if (c->blendFrames != 0) {
        c->blendWeight += 1.0f / f32(c->blendFrames);
        // A finished blend falls through, so the motion advances in this same call. An unfinished
        // one holds the motion still unless blendAdvance is set.
        if (c->blendWeight >= 1.0f) motEndBlend(c);
        else if (!c->blendAdvance) return;
    }
    c->justArmed = 0;
    c->counter = s16(c->counter + 1);
    c->frame += c->step;
    const f32 len = f32(motLength(c->motion));
    // The small tolerance stops rounding in the summed steps from delaying the end by a frame. A
    // looping motion keeps the excess: with length 40, frame 41 becomes 1. Others stay on the last
    // frame and are marked ended again on each advance.
    if (len <= c->frame + 0.001f) {
        const MotionHeader* h = c->header.get();
        if (h && (h->flags & 1)) c->frame = std::max(c->frame - len, 0.0f);
        else c->frame = len;
        c->counter = kMotionEnded;
    }
    // Catches a frame still past the end after one wrap, a looping motion of length 0, and a
    // negative step running below 0.
    if (c->frame > len || c->frame < 0.0f) {
        c->frame = 0.0f;
        c->counter = 0;
    }
}

void motApplyLoopSection(MotionController* c) {
    const MotionHeader* h = c->header.get();
    if (!h) return;
    // At the end, a looping motion restarts from 0 and one with a loop section returns to that
    // section's start. With neither, it stays at the end.
    if (motIsAtEnd(c)) {
        if (h->flags & 1) c->frame = 0.0f;
        else if (h->loopStart2) c->frame = f32(2 * h->loopStart2);
        return;
    }
    // With stored bounds 5 and 20, frame 40 jumps back to 10. A stored end of 0 fails the second
    // test, so such a motion plays on to its real end.
    if (c->frame >= f32(2 * h->loopEnd2) && h->loopStart2 < h->loopEnd2) c->frame = f32(2 * h->loopStart2);
}

// ---- blends

void motStartBlend(MotionController* c, u32 motion, u32 frame, u32 frames) {
    if (motion >= kMotionCount) return;
    c->prevMotion = c->savedMotion;
    c->prevFrame = c->savedFrame;
    c->prevAngle = c->savedAngle;
    c->prevVariant = c->savedVariant;
    c->header.set(header(motion));
    c->motion = u16(motion);
    c->frame = f32(frame);
    c->counter = 0;
    // A blend shorter than one step of the frame factor still takes a frame.
    const u32 ff = std::max<u32>(u32(motFrameFactor()), 1);
    const u8 n = u8(std::max<u32>(u8(frames / ff), 1));
    // A new blend can lengthen the running one but not shorten it. At frame factor 2, a request
    // for 4 frames gives 2 here.
    c->blendFrames = std::max(c->blendFrames, n);
    const f32 w = 1.0f / f32(c->blendFrames);
    // The extra tenth keeps the summed weight clear of 1 despite rounding. For 4 frames it starts
    // at 0.275 and goes 0.525, 0.775, 1.025, so the third advance ends the blend.
    c->blendWeight = w + w / 10.0f;
    c->justArmed = 1;
    c->blendThird = 0;
    c->setByte = 0;
}

void motBlendFromCurrentPose(MotionController* c, u32 frames) {
    armFlags(c);
    // The frame is clamped because converting a negative float to unsigned is undefined. Its
    // fraction is dropped.
    motStartBlend(c, c->motion, u32(std::max(c->frame, 0.0f)), frames);
}

void motBlendInto(MotionController* c, u32 motion, u32 frame, u32 frames) {
    armFlags(c);
    c->step = motFrameFactor();
    motStartBlend(c, motion, frame, frames);
}

// Unlike motBlendInto, this leaves blendAdvance alone, so the new motion waits on its start frame
// until the blend ends, unless a blend already running had set the flag.
void motArmBlend(MotionController* c, u32 motion, u32 frame, u32 frames) {
    c->step = motFrameFactor();
    motStartBlend(c, motion, frame, frames);
}

void motEndBlend(MotionController* c) {
    c->blendWeight = 1.0f;
    c->blendFrames = 0;
    c->blendAdvance = 0;
    c->justArmed = 0;
    c->poseFlipped = 0;
    c->prevMotion = c->motion;
    c->prevFrame = c->frame;
}

void motChangeWithBlend(MotionController* c, u32 motion, s32 frame) {
    if (motion == c->motion) return;
    motSet(c, motion, frame);
    motBlendFromCurrentPose(c, 4);
}

// x only decides whether the old motion counts as before, after or inside its loop; the phase
// itself comes from the controller's frame.
void motChangeKeepPhase(MotionController* c, u32 motion, s32 x) {
    if (motion == c->motion || motion >= kMotionCount) return;
    motBlendFromCurrentPose(c, 3);
    const u32 cur = c->motion;
    if (!motIsCyclic(motion) || !motIsCyclic(cur)) {
        motSet(c, motion, motLoopStart(motion));
        return;
    }
    const s32 cs = motLoopStart(cur), ce = motLoopEnd(cur), cr = motLoopRange(cur);
    if (x < cs) {
        motSet(c, motion, motLoopStart(motion));
    } else if (x > ce) {
        motSet(c, motion, motLoopEnd(motion));
    } else {
        const f32 phase = cr != 0 ? (c->frame - f32(cs)) / f32(cr) : 0.0f;
        // Example: frame 20 in a loop from 10 with range 40 is phase 0.25. In a loop from 0 with
        // range 60 that gives 15.5.
        f32 h = f32(motLoopStart(motion)) + 0.5f + f32(motLoopRange(motion)) * phase;
        const f32 L = f32(motLength(motion) & 255);
        if (h >= L) h = h - L + f32(motLoopStart(motion));
        // Set at 0 first and overwritten next, because motSet takes whole frames and would lose
        // the fraction.
        motSet(c, motion, 0);
        c->frame = h;
    }
}

void motChangeVariant(MotionController* c, u32 motion, u8 variant) {
    const u32 before = c->motion;
    // Entering motion 199 lengthens the 3-frame blend that motChangeKeepPhase has just armed.
    auto rule199 = [&] {
        if (c->motion != before && c->motion == 199) motBlendFromCurrentPose(c, 6);
    };
    if (variant == c->variant) {
        motChangeKeepPhase(c, motion, s32(c->frame));
        rule199();
        return;
    }
    c->variant = variant;
    motChangeKeepPhase(c, motion, s32(c->frame));
    const u32 m = c->motion;
    if (inList(kHalfLoop, std::size(kHalfLoop), m)) {
        const s32 s = motLoopStart(m), e = motLoopEnd(m);
        if (c->frame >= f32(s) && c->frame <= f32(e)) {
            // In a loop from 10 to 50, frame 20 moves to 40, and frame 40 moves to 60 and wraps to
            // 20.
            c->frame += f32((e - s) / 2);
            if (c->frame > f32(e)) c->frame -= f32(e - s);
        }
        rule199();
    } else {
        const s32 L = motLength(m) & 255;
        c->frame += f32(L / 2);
        if (c->frame > f32(L)) c->frame -= f32(L);
    }
}

void motFollowOn(MotionController* c) {
    const MotionHeader* h = c->header.get();
    if (!h) return;
    u32 next = h->followMotion, pos = h->followPos;
    // These five motions continue into motion 554 at fixed positions, whatever their headers say;
    // 1764 means 17.64 percent.
    static constexpr u16 kFixed[5] = {297, 300, 301, 1001, 1002};
    static constexpr u16 kFixedPos[5] = {1764, 6470, 9411, 1176, 1176};
    for (int i = 0; i < 5; ++i)
        if (c->motion == kFixed[i]) {
            next = 554;
            pos = kFixedPos[i];
        }
    if (pos > 10000) pos %= 10000;
    const int whole = h->flags & 0x80 ? 1 : 0;
    motSet(c, next, 0);
    c->frame = f32(motFrameForPercent(next, pos, whole));
}

void motFollowOnBlend(MotionController* c) {
    motFollowOn(c);
    motBlendFromCurrentPose(c, 4);
}

// ---- queries

int motIsAtFrame(const MotionController* c, f32 frame) {
    if (c->motion == 0) return 0;
    if (c->blendFrames != 0 && !c->blendAdvance) return 0;
    if (c->justArmed && !c->blendAdvance) return 0;
    const f32 d = c->frame - frame;
    // The window is one step wide and half open, so steady playback hits a given frame once: at
    // step 2, frame 10 matches from 9 up to but not including 11. With step 0 nothing matches.
    return -c->step / 2.0f <= d && d < c->step / 2.0f ? 1 : 0;
}

int motIsAtPercent(const MotionController* c, u32 p) {
    return motIsAtFrame(c, f32(motFrameForPercent(c->motion, p, 0)));
}

int motIsAtEventFrame(const MotionController* c) {
    const MotionHeader* h = c->header.get();
    return h ? motIsAtFrame(c, f32(2 * h->eventFrame2)) : 0;
}

int motIsAtEnd(const MotionController* c) {
    if (c->counter == kMotionEnded) return 1;
    // Also counts the first step of a motion as its end, which covers a loop that has just
    // wrapped. motSet raises motionChanged, so a newly chosen motion at frame 0 is not mistaken
    // for a finished one.
    return c->blendFrames == 0 && !c->justArmed && c->frame < c->step / motFrameFactor() && !c->motionChanged ? 1 : 0;
}

s32 motLoopStart(u32 motion) {
    const MotionHeader* h = header(motion);
    return h ? 2 * h->loopStart2 : 0;
}

s32 motLoopEnd(u32 motion) {
    const MotionHeader* h = header(motion);
    if (!h) return 0;
    return h->loopEnd2 ? 2 * h->loopEnd2 : (motLength(motion) & 0xffff);
}

s32 motLoopRange(u32 motion) {
    const MotionHeader* h = header(motion);
    if (!h) return 0;
    return h->loopEnd2 ? 2 * (h->loopEnd2 - h->loopStart2) : motLength(motion) - 2 * h->loopStart2;
}

// Returns 0 to 10000 across the loop section: in a loop from 10 to 50, frame 20 gives 2500.
s32 motLoopProgress(const MotionController* c) {
    const MotionHeader* h = c->header.get();
    if (!h) return 0;
    const s32 f = s32(c->frame), s = 2 * h->loopStart2;
    if (f <= s) return 0;
    if (h->loopEnd2 && f >= 2 * h->loopEnd2) return 10000;
    const s32 range = motLoopRange(c->motion);
    return range > 0 ? (f - s) * 10000 / range : 0;
}

s32 motFrameForPercent(u32 motion, u32 p, int wholeMotion, f32) {
    const s32 len = motLength(motion);
    const s32 base = wholeMotion ? 0 : motLoopStart(motion);
    const s32 range = wholeMotion ? len : motLoopRange(motion);
    const f32 d = f32(base) + f32(range) * f32(p) / 10000.0f;
    const s64 r = s64(10000.0f * d) % 10000;
    // Whole results stay and fractions go up to the next frame. With loop start 10 and range 40,
    // 2500 gives exactly 20, while 3300 gives 23.2 and so 24.
    const s32 frame = (r == 0 || r >= 9999) ? s32(d) : s32(d + 1.0f);
    return std::min(frame, len);
}

void motRootOffset(f32 out[3], const MotionRootRequest& r) {
    f32 v[3];
    // The root track has one key per two frames, so an odd frame averages two keys. Near the end
    // only key0 is used.
    const bool half = r.frame + 2 < motLength(r.motion) && (r.frame & 1);
    for (int i = 0; i < 3; ++i) v[i] = half ? (f32(r.key0[i]) + f32(r.key1[i])) / 2.0f : f32(r.key0[i]);
    v[1] = -v[1];
    v[2] = -v[2];
    if (!r.mirror) v[0] = -v[0];
    // A full turn is 65536, so 16384 adds a quarter turn.
    const f32 a = -f32(s32(r.angle) + 16384) * 6.2831855f / 65536.0f;
    const f32 c = std::cos(a), s = std::sin(a);
    const f32 k = 8.0f * r.bodyScale;
    const f32 px = -0.2f * v[0] * k, py = 0.2f * v[1] * k, pz = 0.2f * v[2] * k;
    const f32 x = px * c + pz * s - 0.2f * r.offset[0];
    const f32 y = py - 0.2f * r.offset[1];
    const f32 z = -px * s + pz * c + 0.2f * r.offset[2];
    // Undoes the 0.2 scaling and the signs above, so the character's offset comes out unchanged:
    // offset[0] of 100 enters as -20 and leaves as +100.
    out[0] = -5.0f * x;
    out[1] = -5.0f * y;
    out[2] = 5.0f * z;
}
