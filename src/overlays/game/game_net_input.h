// The match engine's per-user input as a networked match reads it: an input
// record per user (filled from that user's pad, local or relayed), the queries
// on the same pad, the per-actor input fields, and the hold call.
#pragma once

#include "console/types.h"

struct GmoUserInputRecord {
    u16 buttons;    // held buttons, the pad's bit layout
    u16 direction;  // bits 4-7: up, right, down, left; 0x100 locks the user out
    u8 stickX, stickY;
};

// What an actor's controlling user gives it this frame.
struct GmoActorInput {
    u8 pad;         // controller number, 255 none
    u8 state;       // 0 a local pad user, 2 no pad
    u16 direction, buttons;
    s16 lean;       // the stick's horizontal lean, -128..127
    u16 vertical;   // its vertical lean
    u8 stickX, stickY;
};

// The engine's words that the input building touches.
struct GmoNetInputWork {
    u16 counter;        // users without a pad seen during a phase start-up step
    u16 directionBits;  // the last user's direction bits 4-7
    u8 countByte;       // buttons are ignored while set
    u8 phaseStartup;    // a phase start-up step runs
    u8 stateByte;       // the engine's own match state byte
    u8 controlFlag;     // the flag byte a restart take-over needs
    s32 cameraHold;     // the camera's count-down after a touch with no hold of its own
};

GmoUserInputRecord* gmoUserInput(int user);     // users 0-7, else null
// A pad's frame into a user's record; the direction is the pad's d-pad bits.
void gmoSetUserPad(int user, u16 buttons, u8 stickX, u8 stickY);
void gmoUserInputClear();
GmoNetInputWork* gmoNetInputWork();
GmoActorInput* gmoActorInput(u32 actor);        // actors 0-22, else null

// The per-user queries on the user's pad (0 for users outside 0-7).
u16 gmoUserInputA(int user);  // direction bits 4-7 from the stick
s16 gmoUserInputE(int user);  // horizontal lean
u16 gmoUserInputD(int user);  // vertical stick byte
u16 gmoUserInputConvert(u16 v);  // a stick byte to its signed lean
u8 gmoUserInputC(int user);   // stick x byte
u8 gmoUserInputB(int user);   // stick y byte

// Motion classes of the optional motions; 0 none known.
int gmoMotionClass(u16 motion);
// Holds a user's actor at a depth for this frame; the last value is kept.
void gmoHoldActor(u32 actor, s32 value);
s32 gmoActorHold(u32 actor);   // 0 none
void gmoActorHoldClear();
