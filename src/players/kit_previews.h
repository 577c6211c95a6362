// The menus' kit previews: a cache of teams' kit picture files, and small
// preview textures of shirts, shorts, socks and badges composed from the
// design sheets' cells and recoloured with a kit's colours, shown by sprites.
#pragma once

#include "console/types.h"

struct SpriteList;
struct Sprite;

inline constexpr u32 kTeamPictureEntries = 20;
struct TeamPictureCache {
    u16 teams[kTeamPictureEntries];   // 0xFFFF free
    u16 ages[kTeamPictureEntries];    // 0 used by the latest request
    s32 loadOptions[3];
};
static_assert(sizeof(TeamPictureCache) == 92);

TeamPictureCache* aprTeamPictures();   // null when not created
// A team's kit picture file (0 none) and the texture inside it (0 none).
u32 aprTeamPictureFile(u32 team);
u32 aprTeamPictureTexture(u32 team);
void aprTeamPicturesInit(s32 heap, s32 value, const u16* teams, u32 count);
void aprTeamPictureRequest(u32 team);
int aprTeamPicturesPoll();
int aprTeamPicturesRelease();
void aprTeamPicturesForget();   // program start: the heaps are new, no cache
void aprTeamPictureUnload(u32 team);
void aprTeamPictureLoad(u32 team, const s32* options);

// Cell `cell` of layout 0-3 composed into texture dst: modes 1-4 shift the
// indices 76-111 into the range of that shirt layer, others copy plainly.
void aprComposeCell(u32 dstId, u32 sheetId, int layout, int cell, int mode);
void aprRecolourSlot(u32 texId, const u16* colour, int slot);
void aprComposeShirt(const u8* record, int kit, u32 texId);

Sprite* aprShowShirtPreview(SpriteList* list, const u8* record, int kit, int second);
Sprite* aprShowShortsPreview(SpriteList* list, const u8* record, int index);
Sprite* aprShowSocksPreview(SpriteList* list, const u8* record, int index);
Sprite* aprShowBadgePreview(SpriteList* list, const u8* record, int index);
Sprite* aprShowShirtPreviewOutlined(SpriteList* list, const u8* record, int kit, int second);
Sprite* aprShowShortsPreviewOutlined(SpriteList* list, const u8* record, int index);
Sprite* aprShowSocksPreviewOutlined(SpriteList* list, const u8* record, int index);
void aprShowTeamShirt(SpriteList* list, u32 team, int kit, int second);
void aprShowTeamShorts(SpriteList* list, u32 team, int kit, int index);
void aprShowTeamSocks(SpriteList* list, u32 team, int kit, int index);
s32 aprShowTeamKit(SpriteList* list, u32 team, int kit);   // the kit's design reference
void aprShowShirtCell(SpriteList* list, int unused, int layer, int cell, int baseCell);
void aprShowShortsCell(SpriteList* list, int cell);
void aprShowSocksCell(SpriteList* list, int cell);
void aprShowBadgeCell(SpriteList* list, int cell);
