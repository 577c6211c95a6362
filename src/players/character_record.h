// Character records: every person drawn in 3D is one record in a singly linked
// list, owning one model instance and referring to entries of the character
// caches. The per-frame visibility pass decides which of them are drawn.
#pragma once

#include "console/types.h"

#include <cstddef>

struct ModelInstance;

struct CharacterRecord {
    u8 index;               // 0-22 the match actors, 23-26 menu and extra characters
    u8 modelState;          // 0 no model, 1 requested, 2 built for the current kind
    u8 shown;
    u8 hidden;              // output of the visibility pass
    u8 alwaysVisible;
    u8 refresh;             // draw once without the view test
    u8 listed;
    u8 pad7;
    u32 kept;               // 1: a release keeps the record, only the model goes
    u32 kind;               // model kind 0-10
    Ptr32<ModelInstance> instance;
    u32 kitBlock;           // KitAppearanceBlock of the side and role; 0 none
    u32 shirtName;
    u32 expressionState;
    u8 expressionFace;
    u8 handPose;
    u8 expressionFrames;
    u8 pad35;
    Ptr32<CharacterRecord> next;
    u32 eyeUvMatrix;
    u32 side;
    u16 kitModelId;
    u8 appearance[42];
    f32 bodyShape[9];
    u8 poseBlock[304];
    u8 detailBytes[10];
    u8 detailLevel;         // 0-5
    u8 levelLock;
    u8 levelCount;
    u8 pad445[3];
    u32 levelThresholds;    // ascending floats
    u32 levelHandlers;      // six code addresses of void (CharacterRecord*)
    u32 lightCallback;      // code address of f32 (f32 x, f32 z)
    f32 view[3];            // the third is the detail-level measure
    u32 positionPtr;        // the position block below
    f32 position[4];
    s16 facing;
    u8 options[42];         // appearance options; byte 0 the shirt number
    u8 far;                 // farther than 512 units from the far-flag reference
    u8 appearanceBits;      // match marks: bit 0 event 1, bit 1 event 2
    u8 appearanceFlag;      // 1: event 3
    u8 pad539[5];
};
static_assert(sizeof(CharacterRecord) == 544);
static_assert(offsetof(CharacterRecord, instance) == 16 && offsetof(CharacterRecord, next) == 36);
static_assert(offsetof(CharacterRecord, poseBlock) == 128 && offsetof(CharacterRecord, detailBytes) == 432);
static_assert(offsetof(CharacterRecord, position) == 476 && offsetof(CharacterRecord, far) == 536);

using ChrLevelHandler = void(CharacterRecord*);

// Appearance parameters by their byte in the 44-byte appearance block, whose
// bytes 0-1 are the kit model id and the rest the record's appearance bytes.
inline u8& chrSkinTone(CharacterRecord* c) { return c->appearance[0]; }
inline u8& chrModelSelector(CharacterRecord* c) { return c->appearance[1]; }
inline u8& chrBodyKind(CharacterRecord* c) { return c->appearance[2]; }
inline u16 chrAppearance16(const CharacterRecord* c, int at) { return u16(c->appearance[at] | c->appearance[at + 1] << 8); }
inline void chrSetAppearance16(CharacterRecord* c, int at, u16 v) {
    c->appearance[at] = u8(v);
    c->appearance[at + 1] = u8(v >> 8);
}
inline u16 chrModelId(const CharacterRecord* c) { return chrAppearance16(c, 4); }
inline void chrSetModelId(CharacterRecord* c, u16 v) { chrSetAppearance16(c, 4, v); }
inline u16 chrBodyId(const CharacterRecord* c) { return chrAppearance16(c, 16); }
inline u8 chrPartVariant(const CharacterRecord* c, int i) { return c->appearance[20 + i]; }
inline s8 chrShapeWeight(const CharacterRecord* c, int k) { return s8(c->appearance[26 + k]); }

CharacterRecord* chrCreate(u32 index);
void chrRelease(CharacterRecord* c);
void chrReleaseAll();
// Every record's model instance off its layer and destroyed; records and cache references stay.
void chrReleaseModels();
void chrResetList();                 // an empty list (start-up; records are not freed)
CharacterRecord* chrListHead();
CharacterRecord* chrByIndex(u32 index);   // the listed record of that index, or null

void chrSetShown(CharacterRecord* c, int on);
void chrSetKind(CharacterRecord* c, u32 kind);
void chrSetLevelHandlers(CharacterRecord* c, u32 table);
void chrSetLevelTable(CharacterRecord* c, u32 thresholds, u32 count);
// The camera's event scene addresses characters by their console address.
void chrSetSetupLock(u32 character, int on);
int chrSetupLock(u32 character);
// Handler n (0-5) of the character's table; nothing without a table or for n past 5.
void chrCallHandler(u32 character, int n);
void chrSetFarReference(const ModelInstance* instance);
void chrUpdateVisibility();
