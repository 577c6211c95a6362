// The emblem image cache: team emblems by EmblemId from the built-in image
// sets, the custom emblem store and generated emblems, one shared texture per
// emblem and size with a reference count; slot containers and the per-screen
// emblem sets built on them.
#pragma once

#include "console/types.h"
#include "gfx2d/texture_handle.h"
#include "menu/menu_list.h"
#include "menu/sprite_info.h"

struct TexHandle;
struct ImageSprite;

using EmblemId = s32;

inline constexpr EmblemId kEmblemNone = 460;
inline constexpr u32 kEmblemScratchTexture = 29305;

struct MnSlotLists {
    MnList* used;
    MnList* free;
    s32 added;
    u32 flags;   // bit 0 allocated by mnSlotListsInit
};

struct MnTeamImgEntry {
    MnListNode node;
    s32 refs;
    ImageSprite* image;   // in the bank; null for a texture of its own
    TexRef texture;       // dead once the texture is freed
    u32 key;
    EmblemId id;
    s32 size;             // 0 small, 1 large
};

struct MnTeamImgSlot {
    MnListNode node;
    EmblemId id;
    s32 size;
    MnTeamImgEntry* entry;
};

struct MnTeamImgSet {
    MnSlotLists lists;
    MnTeamImgSlot* slots;
    s32 count;
    s32 sizeClass;   // 0..2
};

MnSlotLists* mnSlotListsInit(MnSlotLists* c);
void mnSlotListsAdd(MnSlotLists* c, MnListNode* node);
MnListNode* mnSlotListsTake(MnSlotLists* c);
void mnSlotListsPut(MnSlotLists* c, MnListNode* node);
void mnSlotListsFree(MnSlotLists* c);
MnList* mnSlotListsUsed(const MnSlotLists* c);
int mnSlotListsCount(const MnSlotLists* c);

u32 mnTeamImgFileId(EmblemId id, int flag, int size);   // the texture key; 0 none
void mnTeamImgCacheInit();
MnTeamImgEntry* mnTeamImgCacheGet(EmblemId id, int size);
int mnTeamImgRelease(MnTeamImgEntry* e);
MnTeamImgEntry* mnTeamImgCreate(EmblemId id, int size);
int mnTeamImgSetEdit(EmblemId base, int design, const u8* colours);
int mnTeamImgBankClass(int size);
int mnTeamImgIsLarge(int sizeClass);
int mnTeamImgCacheCount();      // live entries (tests, diagnostics)
void mnTeamImgCacheForget();    // program start

MnTeamImgSet* mnTeamImgSetNew(int slots);
void mnTeamImgSetFree(MnTeamImgSet* set);
u32 mnTeamImgAttach(MnTeamImgSet* set, EmblemId id, int size);
int mnTeamImgDetach(MnTeamImgSet* set, EmblemId id, int size);
int mnTeamImgDetachHandle(MnTeamImgSet* set, u32 key);
u32 mnTeamImgGetId(MnTeamImgSet* set, EmblemId id, int size, f32 (*corners)[3], f32* rect);
TexHandle* mnTeamImgGetTex(MnTeamImgSet* set, EmblemId id, int size, s16 (*texel)[2], f32* rect);
TexHandle* mnTeamImgGetTexByHandle(MnTeamImgSet* set, u32 key, s16 (*texel)[2], f32* rect);
// The texture with its sprite information (info and rect may be null); null when not attached.
TexHandle* mnTeamImgGetInfo(MnTeamImgSet* set, EmblemId id, int size, MnSpriteInfo* info, f32* rect);
TexHandle* mnTeamImgGetInfoByHandle(MnTeamImgSet* set, u32 key, MnSpriteInfo* info, f32* rect);
int mnTeamImgSetClass(const MnTeamImgSet* set);
void mnTeamImgSetSetClass(MnTeamImgSet* set, int sizeClass);
int mnTeamImgSetCount(const MnTeamImgSet* set);
