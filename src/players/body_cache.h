// The body model and skin texture cache: per character a body model and a
// 128 x 128 skin texture (id 2100 + slot). Body kind 0 is made from the shared
// template, moved by fifteen shape weights, with a skin of six part pictures;
// kinds 2 and 3 load a body file. Slots 0-22 live in fixed pools and are
// rebuilt after a lend of the volatile memory; 23-26 use the character heap.
#pragma once
#include "console/types.h"

#include <cstddef>

struct CharacterRecord;
struct TexImage;

struct BodyEntry {
    u8 bodyKind;
    u8 state;            // 0 free, 1 loading, 2 ready
    u8 users;
    u8 slot;
    u32 modelSize;
    u32 textureSize;
    Ptr32<TexImage> skin;
    Ptr32<TexImage> second;   // never set here
    u32 key;
    u32 buffer;
    u32 model;
    u32 modelCopy;
    u16 partCodes[6];
    s8 shapeWeights[15];
    u8 partsDone;
    u32 packedStore;
    u32 packedLength;
};
static_assert(sizeof(BodyEntry) == 72);
static_assert(offsetof(BodyEntry, partCodes) == 36 && offsetof(BodyEntry, packedStore) == 64);

struct BodyPartRequest {
    u32 code;
    u8 waiters;
    u8 pad5[3];
    u32 data;
    u32 picture;
    u32 zero;
};
static_assert(sizeof(BodyPartRequest) == 20);

inline constexpr int kBodySlots = 27;
inline constexpr u32 kBodyTemplateFile = 0x10c5e;
inline constexpr u32 kBodyPartFiles = 0x10c5f;   // + part code

void chrBodyAcquireAll();
void chrBodyAcquire(CharacterRecord* c);
BodyEntry* chrBodyLookup(CharacterRecord* c);
// The entry of the character's body, started when new; null when every
// candidate slot is in use.
BodyEntry* chrBodyGet(CharacterRecord* c);
void chrBodyRelease(CharacterRecord* c, int freeUnused);
void chrBodyFree(BodyEntry* e);
void chrBodyPrefetch(CharacterRecord* c);
void chrBodyAllocBuffers();
void chrBodyFreePartPack();
u32 chrBodyPartPackFileId();
void chrBodySetPartPack(u32 pack);
u8 chrBodyModelVariant(CharacterRecord* c);
void chrBodyBuildFromTemplate(BodyEntry* e);
void chrRestoreBodyTextures();
// The part code of part i (0-5) for a skin tone and variant; tones past 5 count as 5.
u16 chrBodyPartCode(int part, u8 skinTone, u8 variant);

BodyEntry* chrBodyEntry(int slot);
BodyEntry* chrBodyRef(u32 index);
int chrBodyFailed(const BodyEntry* e);
const BodyPartRequest* chrBodyRequests();   // 162 records
u32 chrBodyPartLoads();                     // part files requested from the loader
// Completions (the file loader's expander thread): a body file, a part picture.
void chrBodyFileDone(BodyEntry* e, const void* raw, u32 size, bool freeRaw);
void chrBodyPartDone(BodyPartRequest* r, const void* raw, u32 size, bool freeRaw);
