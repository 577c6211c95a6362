// Motion playback: the engine-wide motion bank, the motion headers and the
// per-actor controllers that play, loop, blend and chain body motions.
#pragma once

#include "console/types.h"

#include <cstddef>

inline constexpr u32 kMotionCount = 1555;        // header and length slots
inline constexpr u32 kMotionWordCount = 1506;    // per-motion words fit only this many
inline constexpr u32 kMotionOptionalFrom = 1434; // later motions may be absent
inline constexpr u32 kMotionKeyCount = 210;
inline constexpr u16 kMotionIdle = 447;
inline constexpr s16 kMotionEnded = 0x7fff;

// Per motion, read only. Bytes 12-13 and 14-27 belong to the player models.
struct MotionHeader {
    u8 flags;           // bit 0 loops; bits 1-5 contact code; bit 7 follow-on on the whole motion
    u8 loopStart2;      // loop start frame / 2
    u8 loopEnd2;        // loop end frame / 2 (0: the end of the motion)
    u8 unread3;
    u16 followPos;      // hundredths of a percent
    u16 followMotion;
    u16 eventFrame2;    // event frame / 2
    u8 bytes10[2];
    u8 byte12;
    u8 classByte;       // class << 1
    u8 bytes14[14];
};
static_assert(sizeof(MotionHeader) == 28);
static_assert(offsetof(MotionHeader, followPos) == 4 && offsetof(MotionHeader, eventFrame2) == 8);
static_assert(offsetof(MotionHeader, classByte) == 13);

struct MotionBank {
    f32 frameFactor;                            // 60 / logic frame rate
    u32 words[kMotionWordCount];                // 4 + 4i
    Ptr32<const MotionHeader> headers[kMotionCount];  // 6028 + 4i
    s32 lengths[kMotionCount];                  // 12248 + 4i, frames
    Ptr32<const u32> keyTable;                  // 18468
};
static_assert(offsetof(MotionBank, words) == 4);
static_assert(offsetof(MotionBank, headers) == 6028);
static_assert(offsetof(MotionBank, lengths) == 12248);
static_assert(offsetof(MotionBank, keyTable) == 18468);

// The look-at of one actor's model, kept in its controller.
struct LookControl {
    u8 kind;            // requested kind 0-7
    u8 target;          // kind 2: actor 0-22, 31 the fixed point, 23 and above the ball
    u8 weight;          // cross-fade weight 0-80
    u8 damping;         // the applied weight is scaled by 1 - damping / 255
    u8 disable;         // 1: the requested kind counts as 0
    u8 fromKind, toKind;
    u8 pad7;
    u16 angleA, angleB; // kind 6
    f32 yaw, pitch;     // radians, in the chest frame
    f32 eyeAngle;       // radians, within 45 degrees
    f32 eyeValue;       // -1..1
    f32 eyeValue2;      // vertical; set only by the match engine
};
static_assert(sizeof(LookControl) == 32);

struct MotionController {
    u32 character;      // the actor's character record (console address, 0 none)
    Ptr32<const MotionHeader> header;
    LookControl look;   // head and eye look-at of the player models
    f32 step;           // frame factor x speed
    u8 shown;
    u8 variant;         // byte 45: the last variant given to motChangeVariant
    u16 motion;         // 0 none
    s16 counter;        // kMotionEnded once the end was reached
    u8 active;          // 0: the actor takes no part
    u8 netFlag;         // the sender's flag bit of the motion word
    f32 frame;
    u16 prevMotion;
    u16 pad58;
    f32 prevFrame;
    u16 prevAngle;
    u8 prevVariant;
    u8 pad67;
    f32 blendWeight;    // 1 when no blend runs
    u8 blendFrames;     // 0 no blend
    u8 blendAdvance;    // the motion advances during the blend
    u8 blendRequested;
    u8 blendThird;      // cleared after arming
    u8 motionChanged;
    u8 justArmed;
    u16 savedMotion;
    f32 savedFrame;
    u16 savedAngle;
    u8 savedVariant;
    u8 poseFlipped;
    u8 setByte;         // cleared whenever a motion is set
    u8 pad89[3];
    f32 lookRoll;       // radians; kept by look kinds 4 and 5, pi otherwise
    u8 lookFirstFrame;  // kind 5 takes its point ahead on this frame
    u8 lookTimer;       // the match engine's: 128 choose now, 129-255 wait, 1-127 keep, 0 decide a pause
    u8 pad98[2];
};
static_assert(offsetof(MotionController, variant) == 45);
static_assert(offsetof(MotionController, frame) == 52);
static_assert(sizeof(MotionController) == 100);

MotionBank* motBank();                 // in console memory
void motBankClear();                   // every slot empty, frame factor kept
void motSetFrameFactor(f32 f);
f32 motFrameFactor();
// The player models toggle a character's skeleton buffer when a blend flips it.
void motSetPoseFlipHook(void (*fn)(u32 character));

// Playback.
void motInit(MotionController* c, u32 character = 0);
void motSet(MotionController* c, u32 motion, s32 frame);
void motSetAtFrame(MotionController* c, u32 motion, f32 frame);
void motSetAtPercentOfLoop(MotionController* c, u32 motion, u32 p);
void motSetAtPercentOfLength(MotionController* c, u32 motion, u32 p);
void motSetSpeedPercent(MotionController* c, s32 p);
void motAdvance(MotionController* c);
void motApplyLoopSection(MotionController* c);

// Blends.
void motBlendFromCurrentPose(MotionController* c, u32 frames);
void motBlendInto(MotionController* c, u32 motion, u32 frame, u32 frames);
void motArmBlend(MotionController* c, u32 motion, u32 frame, u32 frames);
void motStartBlend(MotionController* c, u32 motion, u32 frame, u32 frames);
void motEndBlend(MotionController* c);
void motChangeWithBlend(MotionController* c, u32 motion, s32 frame);
void motChangeKeepPhase(MotionController* c, u32 motion, s32 frame);
void motChangeVariant(MotionController* c, u32 motion, u8 variant);
void motFollowOn(MotionController* c);
void motFollowOnBlend(MotionController* c);

// Queries.
int motIsAtFrame(const MotionController* c, f32 frame);
int motIsAtPercent(const MotionController* c, u32 p);
int motIsAtEventFrame(const MotionController* c);
int motIsAtEnd(const MotionController* c);
s32 motLoopProgress(const MotionController* c);
s32 motLoopStart(u32 motion);
s32 motLoopEnd(u32 motion);
s32 motLoopRange(u32 motion);
s32 motFrameForPercent(u32 motion, u32 p, int wholeMotion, f32 step = 0.0f);
const MotionHeader* motGetHeader(u32 motion);
u32 motGetMotionWord(u32 motion);
s32 motLength(u32 motion);
u32 motKeyIndex(u32 fileId);
u32 motKeyAt(u32 index);
void motSetKeyTable(const u32* table);
const u32* motBuiltKeyTable();         // the 210 built-in file ids
// The built table's entry 173 names the presentation's walking motions.
inline constexpr u32 kMotionKeyWalk = 173, kMotionWalkFile = 0x1DE00;
int motIsCyclic(u32 motion);

// Ball play's reading of a motion's header: null gives class 0 and contact 19.
u8 motClass(u32 motion);
u8 motContactCode(u32 motion);
u8 motRawClass(u32 motion);            // the class byte as stored (class << 1)
s32 motBankWord3(u32 motion);          // the motion's length in frames

// Root displacement of a motion frame.
struct MotionRootRequest {
    f32 offset[3];      // the character's offset vector
    f32 bodyScale;      // the character's body scale of the request's index
    u32 motion;
    u8 mirror;
    s32 frame;
    u16 angle;
    const s16* key0;    // root track at the frame's two-frame key
    const s16* key1;    // and at the next one
};
void motRootOffset(f32 out[3], const MotionRootRequest& r);
