/*
 * Keeps the pad state of eight users, and an input record and a hold value for each actor, in
 * tables shared by the functions here. gmoSetUserPad stores a user's raw pad, and the queries
 * derive directions or offsets from it when asked. An index out of range gives null or 0, and a
 * write to one is dropped.
 */
#include "overlays/game/game_net_input.h"

#include "match/match_actors.h"

namespace {
GmoUserInputRecord gUsers[8];
GmoActorInput gActors[kActorCount];
GmoNetInputWork gWork{};
s32 gHold[kActorCount];

const GmoUserInputRecord* rec(int user) { return user >= 0 && user < 8 ? &gUsers[user] : nullptr; }
}  // namespace

GmoUserInputRecord* gmoUserInput(int user) { return user >= 0 && user < 8 ? &gUsers[user] : nullptr; }

void gmoSetUserPad(int user, u16 buttons, u8 stickX, u8 stickY) {
    GmoUserInputRecord* r = gmoUserInput(user);
    if (!r) return;
    r->buttons = buttons;
    // Only bits 4 to 7 of the buttons are kept, the same four bits gmoUserInputA builds from the
    // stick.
    r->direction = u16(buttons & 0xF0);
    r->stickX = stickX;
    r->stickY = stickY;
}

// The hold values are not touched here; gmoActorHoldClear resets those.
void gmoUserInputClear() {
    // A stick rests at 128. Left at 0, gmoUserInputA would report 0x90, two directions held.
    for (GmoUserInputRecord& r : gUsers) r = {0, 0, 128, 128};
    for (GmoActorInput& a : gActors) a = {255, 2, 0, 0, 0, 0, 128, 128};
    gWork = {};
}

GmoNetInputWork* gmoNetInputWork() { return &gWork; }
GmoActorInput* gmoActorInput(u32 actor) { return actor < kActorCount ? &gActors[actor] : nullptr; }

// Values from 64 to 192 are a dead zone. A stick at x 200, y 30 gives 0x20 | 0x10 = 0x30.
u16 gmoUserInputA(int user) {
    const GmoUserInputRecord* r = rec(user);
    if (!r) return 0;
    u16 d = 0;
    if (r->stickY < 64) d |= 0x10;
    if (r->stickX > 192) d |= 0x20;
    if (r->stickY > 192) d |= 0x40;
    if (r->stickX < 64) d |= 0x80;
    return d;
}

s16 gmoUserInputE(int user) {
    const GmoUserInputRecord* r = rec(user);
    return r ? s16(r->stickX - 128) : 0;
}
u16 gmoUserInputD(int user) {
    const GmoUserInputRecord* r = rec(user);
    return r ? r->stickY : 0;
}
// Only the low byte counts: 0 becomes -128, held as 0xFF80, 128 becomes 0 and 255 becomes 127.
u16 gmoUserInputConvert(u16 v) { return u16(s16(s32(v & 0xFF) - 128)); }
u8 gmoUserInputC(int user) {
    const GmoUserInputRecord* r = rec(user);
    return r ? r->stickX : 0;
}
u8 gmoUserInputB(int user) {
    const GmoUserInputRecord* r = rec(user);
    return r ? r->stickY : 0;
}

int gmoMotionClass(u16) { return 0; }

void gmoHoldActor(u32 actor, s32 value) {
    if (actor < kActorCount) gHold[actor] = value;
}
s32 gmoActorHold(u32 actor) { return actor < kActorCount ? gHold[actor] : 0; }
void gmoActorHoldClear() {
    for (s32& h : gHold) h = 0;
}

namespace {
// Sticks start centred, actors without a pad.
const int gCleared = (gmoUserInputClear(), 0);
}  // namespace
