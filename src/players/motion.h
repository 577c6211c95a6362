// Motion controllers of the match actors: the current and previous motion, the
// frame, the variant byte and the blend, with the header table that gives each
// motion its class, contact code and bank words.
#pragma once

#include "console/types.h"

struct MotionController {
    u32 model;           // the character model record (code address or 0)
    u16 motion;          // current motion id
    u16 prevMotion;
    f32 frame;
    f32 prevFrame;
    u16 prevAngle;
    u8 variant;
    u8 prevVariant;
    f32 blendWeight;
    u8 blending;
    u8 active;           // 0: the actor takes no part
    u8 lookMode;         // head look-at: 0 off, 2 keep looking
    u8 lookTimer;        // 128 choose now, 129-255 wait, 1-127 keep, 0 decide a pause
    u8 lookTarget;       // actor looked at; 31 the goal
    u8 pad[3];
};

// The header's first byte: bit 0 spare, bits 1-5 the contact code; the
// second byte is the class byte (its value shifted right by one is the class).
u8 motHeaderByte0(u32 motion);
u8 motRawClass(u32 motion);
inline u8 motClass(u32 motion) { return u8(motRawClass(motion) >> 1); }
inline u8 motContactCode(u32 motion) { return u8(motHeaderByte0(motion) >> 1 & 31); }
s32 motBankWord3(u32 motion);   // the motion's third bank word: its length in frames

void motInit(MotionController* c);
void motSet(MotionController* c, u32 motion, u32 blendFrames);
void motBlendFromCurrentPose(MotionController* c, u32 frames);
void motChangeKeepPhase(MotionController* c, u32 motion, s32 frame);
void motEndBlend(MotionController* c);

struct MatchActor;
// Head look-at of a match player's model.
void pmdSetLookMode(MatchActor* a, u8 mode);
void pmdSetLookTarget(MatchActor* a, u8 target);
// Body point of a match player's model (joint 16: the chest); y grows downward.
void pmdGetJointPos(const MatchActor* a, u32 joint, f32 out[3]);
// 1 when the player can meet the ball on the run toward dir.
int balTouchOnRunCheck(const MatchActor* a, u16 dir);
