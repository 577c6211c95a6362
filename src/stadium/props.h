// Presentation props: model instances made from object-table entries, the 28
// prop records with their kind table, prop lists, animation channels and the
// looped motion step.
#pragma once

#include "console/types.h"

struct ModelInstance;

inline constexpr int kPropRecords = 28, kPropKinds = 11;

struct PropChannel {
    f32 time, speed, length, end;   // length: the frames of one step; end: the motion's
    u8 playing;
    u8 frameFlags;                  // raised for one frame; each advance clears them
};
inline constexpr u8 kPropChanKeptFlag = 0x40;   // the one flag an advance may keep

struct PropRecord {
    ModelInstance* instance;   // null: no prop
    u8 kind, ordinal;
    u16 motion, loops;
    u32 state;                 // 0 to be started, 1 running
    f32 matrix[16];            // position in the last row
    u32 param;
    PropChannel chan;
    const u8* anim;            // the skeletal block the channel plays; null none
};

// A prop list entry (32 bytes): table slot byte, kind (0 ends), parameter, scale.
struct PropListEntry {
    u8 slot, kind, pad[2];
    u32 param;
    u8 pad8[8];
    f32 scale[4];
};
static_assert(sizeof(PropListEntry) == 32);

ModelInstance* stsInstFromTable(u32 entry, int count, u32 flags);
ModelInstance* stsInstClone(const ModelInstance* inst);
void stsInstRemove(ModelInstance* inst);
// The per-joint colours of an instance made here (4 floats a joint); null otherwise.
f32* stsInstJointColours(const ModelInstance* inst, u32* joints);

PropRecord* stsProp(int i);   // null past the 28
// 0 when refused (kinds of 11 and more).
int stsPropCreate(PropRecord* prop, u8 slot, u8 kind, u32 param, const f32* scale);
void stsPropsCreateList(PropRecord* props, const PropListEntry* list, u32 maxEntries);
void stsPropsCreate(const PropListEntry* list, u32 maxEntries);
void stsPropsRemoveAll();
void stsPropsRemoveList(const PropListEntry* list, u32 maxEntries);
void stsPropsCreateListA(u32 value);
void stsPropsCreateListB(u32 value);
// 1 when a polled load of the request's table and list is done.
struct PropLoadRequest {
    u32 fileId;
    const PropListEntry* list;
    u32 listEntries;
    u32 step;
};
int stsPropsLoadStep(PropLoadRequest* request);
void stsPropPlaceAt(PropRecord* prop, const f32* scenePos, f32 yaw);

void stsInstBuildSkeletons(ModelInstance* inst, const u8* mirrorMap);
// Part `part` of part slot `slot` shown (0 for a missing slot or part).
int stsInstPartVisible(const ModelInstance* inst, int part, int slot);
void stsInstSetPartVisible(PropRecord* owner, int part, int on);

// Clears the channel's per-frame flags (all but kPropChanKeptFlag when keep
// is set), then plays on: loop 1 wraps to 0 at the end, else the time stops there.
void stsChanAdvance(PropChannel* c, int loop, int keep = 0);
int stsChanNear(const PropChannel* c, f32 t);
int stsChanAtEnd(const PropChannel* c);
void stsChanStart(PropChannel* c, f32 motionLength, f32 speed);
// The channel of a prop drives its skeleton: the motion bank's motions or the
// animations of table slot 2 (entries below 60). 0 when the model cannot show it.
int stsChanStartMotion(PropRecord* p, u32 motion, f32 frames);
int stsChanStartAnim(PropRecord* p, u32 anim, f32 time);
void stsChanSetSpeed(PropRecord* p, f32 speed);
// Advances the prop's channel and poses its skeleton there.
void stsPropAdvance(PropRecord* p, int loop);
int stsMotionAtEnd(const PropRecord* p);
int stsMotionNear(const PropRecord* p, f32 frame);

// Bound a or b with bit 15 takes the motion header's loop start or end (x 2).
int stsPropMotionStep(PropRecord* prop, u32 a, u32 b, u32 count);

// ---- placement (props_place.cpp)
struct PropPlacement {
    f32 pos[3];   // scene units
    f32 yaw;
};
void stsPropSetAngles(PropRecord* p, f32 x, f32 y, f32 z);
void stsPropSetPlacement(PropRecord* p, const f32* scenePos);
// Actors below 23 are the match's, 23-27 the extra model slots; anything else none.
inline constexpr u32 kPropNoActor = 0xffffffffu;
void stsPropPlace(PropRecord* p, u32 anim, u32 actor, const u8* colours, const PropPlacement* placement, int loop,
                  f32 yaw, int flag);
void stsPropsPlaceRows();
void stsPropsCreateGroup();
void stsPropsPlaceGroup();
void stsPropsStepGroup();
void stsPropsFaceActors();
// The kinds' step callbacks for every prop (once a frame).
void stsPropsStep();
void stsPropKindStep(PropRecord* p);
// The group's motions and start frames come from a stream of the props' own.
void stsPropsSeed(u32 seed);
// 16 RGBA entries of an actor's colours (its side's kit); null keeps white.
void stsPropSetPaletteSource(const u8* (*fn)(u32 actor));
// The match engine's angle from a point to an actor (match units), 65536 a turn.
void stsPropSetAngleSource(u16 (*fn)(f32 x, f32 z, u32 actor));
