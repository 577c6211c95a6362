#include "players/kit_previews.h"

#include "console/kernel.h"
#include "console/memory.h"
#include "football/database.h"
#include "football/kits.h"
#include "gfx2d/sprite.h"
#include "gfx2d/text_language.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

TeamPictureCache* gCache = nullptr;   // a heap block, or null

// The sample clubs (67-87) have kit pictures: the language texture slot of
// the file and the texture inside it, by base team.
constexpr u32 kFirstPictureTeam = 67, kPictureTeams = 21, kFirstPictureSlot = 540, kFirstPictureTexture = 29720;
bool hasPicture(u32 team, u32* index) {
    const u32 base = dbBaseTeamId(TeamId(team));
    if (base < kFirstPictureTeam || base >= kFirstPictureTeam + kPictureTeams) return false;
    *index = base - kFirstPictureTeam;
    return true;
}

struct CellLayout {
    int columns, rows, firstY, width, height;
};
constexpr CellLayout kLayouts[4] = {{4, 5, 0, 64, 51}, {4, 5, 0, 64, 51}, {4, 5, 0, 64, 51}, {4, 3, 51, 64, 51}};
TexRect cellRect(int layout, int cell) {
    const CellLayout& l = kLayouts[layout];
    return TexRect{s16((cell % l.columns) * l.width), s16(l.firstY + l.height * ((cell / l.columns) % l.rows)),
                   s16(l.width), s16(l.height)};
}

// The pieces: first design sheet, layout, compose mode, colour slots, outline.
struct Piece {
    u32 firstSheet;
    int layout, mode, firstSlot, slots;
    int outline;   // cell of the outline, -1 none
};
constexpr Piece kShorts{20208, 1, 5, 5, 4, 34}, kSocks{20210, 2, 6, 9, 3, 22}, kBadges{20211, 3, 7, 12, 3, -1};
constexpr u32 kShirtSheet = 20203;
constexpr int kShirtOutline = 82;
u32 sheetOf(u32 first, int cell) { return first + u32(cell / 20); }

constexpr int kSlotRangeStart[15] = {40, 76, 112, 148, 184, 40, 76, 112, 148, 40, 76, 112, 148, 184, 220};
u32 sourcePaletteOf(int slot) { return slot <= 4 ? 20207 : slot <= 8 ? 20209 : 20211; }
int sourceRangeOf(int slot) { return kSlotRangeStart[slot <= 4 ? 0 : slot <= 8 ? 5 : slot <= 11 ? 9 : 12]; }

constexpr u32 kShortsTex[6] = {20214, 20215, 20212, 20213, 20216, 20217};
constexpr u32 kSocksTex[6] = {20216, 20217, 20212, 20213, 20214, 20215};
constexpr u32 kBadgeTex[6] = {20201, 20202, 20212, 20213, 20214, 20215};
u32 indexed(const u32* table, int index) { return index >= 0 && index < 6 ? table[index] : 0; }

Sprite* first(SpriteList* list) {
    if (!list) return nullptr;
    if (sprListGetCount(list) == 0) return sprListAdd(list);
    return static_cast<Sprite*>(sprListGetAt(list, 0));
}
Sprite* second(SpriteList* list) {
    if (!list) return nullptr;
    while (sprListGetCount(list) < 2)
        if (!sprListAdd(list)) return nullptr;
    return static_cast<Sprite*>(sprListGetAt(list, 1));
}

// Sprite s shows the rectangle of texture id, or is hidden without it.
void show(Sprite* s, u32 id, s16 x, s16 y, s16 w, s16 h) {
    if (!s) return;
    TexHandle* t = id ? txhFind(id) : nullptr;
    if (!t) {
        sprSetVisible(s, 0);
        return;
    }
    const s16 uv[4] = {x, y, w, h};
    sprSetTexture(s, t);
    sprSetUvRect(s, uv);
    sprSetVisible(s, 1);
}
Sprite* showList(SpriteList* list, u32 id, s16 x, s16 y, s16 w, s16 h) {
    Sprite* s = first(list);
    show(s, id, x, y, w, h);
    if (list) sprListSetVisible(list, 1);
    return s;
}

u16 colourEntry(const u8* record, int e) { return u16(record[2 * e] | record[2 * e + 1] << 8); }

u32 composePiece(const Piece& p, const u8* record, int design, const u32* texTable, int index) {
    const u32 tex = indexed(texTable, index);
    if (!tex || !record) return tex;
    aprComposeCell(tex, sheetOf(p.firstSheet, design), p.layout, design, p.mode);
    for (int i = 0; i < p.slots; ++i) {
        const u16 c = colourEntry(record, p.firstSlot + i);
        aprRecolourSlot(tex, &c, p.firstSlot + i);
    }
    return tex;
}

// Sprite 1 shows the piece's outline cell over sprite 0's corners.
Sprite* outline(SpriteList* list, Sprite* s0, u32 firstSheet, int layout, int cell) {
    Sprite* s1 = second(list);
    if (!s1 || !s0) return s0;
    const TexRect r = cellRect(layout, cell);
    show(s1, sheetOf(firstSheet, cell), r.x, r.y, r.w, r.h);
    f32 corners[4][4];
    sprGetCorners(s0, &corners[0][0]);
    sprSetCorners(s1, corners);
    return s0;
}

bool fromBank(const u8* record) { return record && s16(record[80] | record[81] << 8) >= 0; }

}  // namespace

TeamPictureCache* aprTeamPictures() { return gCache; }
u32 aprTeamPictureFile(u32 team) {
    u32 k = 0;
    return hasPicture(team, &k) ? langTexFileId(int(kFirstPictureSlot + k)) : 0;
}
u32 aprTeamPictureTexture(u32 team) {
    u32 k = 0;
    return hasPicture(team, &k) ? kFirstPictureTexture + k : 0;
}

void aprTeamPicturesInit(s32 heap, s32 value, const u16* teams, u32 count) {
    gCache = static_cast<TeamPictureCache*>(memAlloc(heap, sizeof(TeamPictureCache)));
    if (!gCache) return;
    std::memset(gCache, 0, sizeof *gCache);
    for (u16& t : gCache->teams) t = 0xFFFF;
    const s32 cur = memGetCurrentHeap();
    gCache->loadOptions[0] = cur;
    gCache->loadOptions[1] = cur;
    gCache->loadOptions[2] = value;
    for (u32 i = 0; teams && i < count; ++i) aprTeamPictureRequest(teams[i]);
}

void aprTeamPictureRequest(u32 team) {
    if (!gCache || !aprTeamPictureFile(team)) return;
    int held = -1;
    for (u32 i = 0; i < kTeamPictureEntries; ++i) {
        if (gCache->teams[i] == team) {
            gCache->ages[i] = 0;
            held = int(i);
        } else if (gCache->teams[i] != 0xFFFF) {
            ++gCache->ages[i];
        }
    }
    if (held >= 0) return;
    u32 pick = 0;
    for (u32 i = 0; i < kTeamPictureEntries; ++i) {
        if (gCache->teams[i] == 0xFFFF) {
            pick = i;
            break;
        }
        if (gCache->ages[i] > gCache->ages[pick]) pick = i;
    }
    if (gCache->teams[pick] != 0xFFFF) aprTeamPictureUnload(gCache->teams[pick]);
    gCache->teams[pick] = u16(team);
    gCache->ages[pick] = 0;
    txhFileLoad(aprTeamPictureFile(team), gCache->loadOptions);
}

int aprTeamPicturesPoll() {
    if (!gCache) return 1;
    for (u32 i = 0; i < kTeamPictureEntries; ++i) {
        const u32 f = gCache->teams[i] == 0xFFFF ? 0 : aprTeamPictureFile(gCache->teams[i]);
        if (!f) continue;
        if (!fileIsDone(f)) return 0;
        if (!txhFileFind(f)) {
            gCache->teams[i] = 0xFFFF;
            gCache->ages[i] = 0;
        }
    }
    return 1;
}

int aprTeamPicturesRelease() {
    if (!gCache) return 1;
    if (!fileAllDone()) return 0;
    for (u16 t : gCache->teams)
        if (t != 0xFFFF) aprTeamPictureUnload(t);
    memFree(gCache);
    gCache = nullptr;
    return 1;
}

void aprTeamPicturesForget() { gCache = nullptr; }

void aprTeamPictureUnload(u32 team) {
    if (const u32 f = aprTeamPictureFile(team)) txhFileUnload(f);
}
void aprTeamPictureLoad(u32 team, const s32* options) {
    if (const u32 f = aprTeamPictureFile(team)) txhFileLoad(f, options);
}

void aprComposeCell(u32 dstId, u32 sheetId, int layout, int cell, int mode) {
    TexImage* dst = txmFind(dstId);
    const TexImage* src = txmFind(sheetId);
    if (!dst || !src || layout < 0 || layout > 3 || cell < 0) return;
    const TexRect r = cellRect(layout, cell);
    if (mode >= 1 && mode <= 4) {
        txmBlitRectIndexed(dst, src, (mode - 1) * 36, 76u | 111u << 8, 0, 0, &r);
        return;
    }
    txmClearPixels(dst);
    txmBlitRect(dst, src, 0, 0, 0, &r);
}

void aprRecolourSlot(u32 texId, const u16* colour, int slot) {
    if (!colour || slot < 0 || slot > 14) return;
    TexImage* t = txmFind(texId);
    const u32 srcId = sourcePaletteOf(slot);
    const TexImage* src = txmFind(srcId);
    if (!t || !src) return;
    txmClutCopyEntries(t, 0, src, 0, 40);
    txmClutCopyEntries(t, kSlotRangeStart[slot], src, sourceRangeOf(slot), 36);
    txmClutTintBrightById(texId, texId, *colour, kSlotRangeStart[slot], 36);
    sceKernelDcacheWritebackAll();
}

void aprComposeShirt(const u8* record, int, u32 texId) {
    if (!record) return;
    for (int i = 0; i <= 4; ++i) {
        const int cell = i == 0 ? record[46] + 96 : record[46 + i];
        aprComposeCell(texId, sheetOf(kShirtSheet, cell), 0, cell, i);
    }
    for (int i = 0; i <= 4; ++i) {
        const u16 c = colourEntry(record, i);
        aprRecolourSlot(texId, &c, i);
    }
}

Sprite* aprShowShirtPreview(SpriteList* list, const u8* record, int kit, int second) {
    const u32 tex = second ? 20213 : 20212;
    aprComposeShirt(record, kit, tex);
    return showList(list, tex, 0, 0, 64, 51);
}
Sprite* aprShowShortsPreview(SpriteList* list, const u8* record, int index) {
    return showList(list, composePiece(kShorts, record, record ? record[51] : 0, kShortsTex, index), 0, 0, 64, 51);
}
Sprite* aprShowSocksPreview(SpriteList* list, const u8* record, int index) {
    return showList(list, composePiece(kSocks, record, record ? record[52] : 0, kSocksTex, index), 0, 0, 64, 51);
}
Sprite* aprShowBadgePreview(SpriteList* list, const u8* record, int index) {
    return showList(list, composePiece(kBadges, record, record ? record[53] : 0, kBadgeTex, index), 0, 0, 64, 51);
}
Sprite* aprShowShirtPreviewOutlined(SpriteList* list, const u8* record, int kit, int second) {
    return outline(list, aprShowShirtPreview(list, record, kit, second), kShirtSheet, 0, kShirtOutline);
}
Sprite* aprShowShortsPreviewOutlined(SpriteList* list, const u8* record, int index) {
    return outline(list, aprShowShortsPreview(list, record, index), kShorts.firstSheet, kShorts.layout, kShorts.outline);
}
Sprite* aprShowSocksPreviewOutlined(SpriteList* list, const u8* record, int index) {
    return outline(list, aprShowSocksPreview(list, record, index), kSocks.firstSheet, kSocks.layout, kSocks.outline);
}

// A bank kit's piece is its rectangle of the team's kit picture: kit k's column is (k / 2) x 64.
void aprShowTeamShirt(SpriteList* list, u32 team, int kit, int second) {
    const u8* r = tkitColourRecord(TeamId(team), kit);
    if (fromBank(r)) showList(list, aprTeamPictureTexture(team), s16(kit / 2 * 64), 0, 64, 51);
    else aprShowShirtPreview(list, r, kit % 2, second);
}
void aprShowTeamShorts(SpriteList* list, u32 team, int kit, int index) {
    const u8* r = tkitColourRecord(TeamId(team), kit);
    if (fromBank(r)) showList(list, aprTeamPictureTexture(team), s16(kit / 2 * 64), 51, 64, 51);
    else aprShowShortsPreview(list, r, index);
}
void aprShowTeamSocks(SpriteList* list, u32 team, int kit, int index) {
    const u8* r = tkitColourRecord(TeamId(team), kit);
    if (fromBank(r)) showList(list, aprTeamPictureTexture(team), s16(kit / 2 * 64), 102, 64, 51);
    else aprShowSocksPreview(list, r, index);
}
s32 aprShowTeamKit(SpriteList* list, u32 team, int kit) {
    const u8* r = tkitColourRecord(TeamId(team), kit);
    if (!r) return -1;
    const s32 ref = s16(r[80] | r[81] << 8);
    if (ref >= 0) showList(list, aprTeamPictureTexture(team), s16(kit / 2 * 64), 0, 64, 128);
    else showList(list, 20207, 192, 128, 64, 128);
    return ref;
}

void aprShowShirtCell(SpriteList* list, int, int layer, int cell, int baseCell) {
    const int c = layer == 0 ? baseCell + 96 : cell;
    const TexRect r = cellRect(0, c);
    show(first(list), sheetOf(kShirtSheet, c), r.x, r.y, r.w, r.h);
}
void aprShowShortsCell(SpriteList* list, int cell) {
    const int c = u8(cell);
    const TexRect r = cellRect(1, c);
    show(first(list), sheetOf(kShorts.firstSheet, c), r.x, r.y, r.w, r.h);
}
void aprShowSocksCell(SpriteList* list, int cell) {
    const int c = u8(cell);
    const TexRect r = cellRect(2, c);
    show(first(list), sheetOf(kSocks.firstSheet, c), r.x, r.y, r.w, r.h);
}
void aprShowBadgeCell(SpriteList* list, int cell) {
    const int c = u8(cell);
    const TexRect r = cellRect(3, c);
    show(first(list), sheetOf(kBadges.firstSheet, c), r.x, r.y, r.w, r.h);
}
