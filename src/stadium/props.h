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
};

struct PropRecord {
    ModelInstance* instance;   // null: no prop
    u8 kind, ordinal;
    u16 motion, loops;
    u32 state;                 // 0 to be started, 1 running
    f32 matrix[16];            // position in the last row
    u32 param;
    PropChannel chan;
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

void stsChanAdvance(PropChannel* c, int loop);
int stsChanNear(const PropChannel* c, f32 t);
int stsChanAtEnd(const PropChannel* c);
void stsChanStart(PropChannel* c, f32 motionLength, f32 speed);
// Bound a or b with bit 15 takes the motion header's loop start or end (x 2).
int stsPropMotionStep(PropRecord* prop, u32 a, u32 b, u32 count);
