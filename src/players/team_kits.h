// The match teams' decoration sheets: per side a 128 x 128 sheet of the
// team's emblem, kit design parts and kit texts with one palette per kit
// (9940 + 4 side, its half size 9942 + 4 side, palette holders 9941/9943),
// built before a match and kept while the same teams play; and flow mode 12,
// the pre-match step that builds them.
#pragma once

#include "console/types.h"

struct KitLayerSource {
    u8 part2[2][4];      // x, y, enabled, spare: the emblem entries
    u8 links[4][24];     // x, y, enabled, design number, ..., colours at 8-23
    u8 extras[4][48];    // x, y, enabled, font, scale, spacing, text at 6-29, fade at 30, colours at 32-47
    const u8* designs[4];   // each design's 32 x 32 4-bit picture (512 bytes) and 16 RGBA entries
    // The two emblem entries: the emblem (-1 none) and, for a custom emblem,
    // its 64 x 64 pixels, its palette and its kind (1 16 colours, 2 256).
    s32 emblemId[2];
    const u8* emblemPixels[2];
    const u8* emblemPalette[2];
    u8 emblemKind[2];
    u8 hasKitData;
    u16 team;
};

struct KitLayer {
    u32 texId;        // 0 none
    u8 enabled;
    s16 x, y;
    u32 colours[4];   // one per colour variant, RGBA
    u8 paletteOffset, paletteCount;
};
struct KitLayerSet {
    KitLayer layers[10];
    u8 emblemKind[2];
    u8 variant;
    u8 built;
};

inline constexpr u32 kTeamKitSheet = 9940;
inline constexpr u32 kKitEmblemTex = 29500;      // + layer: the emblem at half size
inline constexpr u32 kKitEmblemScratch = 29508;  // a custom emblem at full size, for the moment

int unxBuildMatchKits();
void unxBuildTeamKit(u16 teamId, u32 kitChoice, u32 pair, u32 side);
// The same from a source already filled (the database's, or a test's).
void unxBuildTeamKitFrom(const KitLayerSource* source, u32 kitChoice, u32 pair, u32 side);
void unxGetKitSource(u16 teamId, KitLayerSource* source);
KitLayerSource* unxGetKitSourceRecord();
void unxBuildKitLayers(const KitLayerSource* source, u32 variant, KitLayerSet* layers, int force);
void unxFreeKitLayers(KitLayerSet* layers);
void unxFreeMatchKitLayers();
void unxApplyKitPalette(u32 kitChoice, u32 pair, u32 side);
void unxDrawKitLayers(u16 teamId, u32 side, u32 pair);
struct TexImage;
TexImage* unxMakeKitTextures(u32 pair, u32 side, u32 which);
void unxReleaseTeamKits(u32 side);
void unxSetIconsEnabled(int on);
s32 unxStoredTeam(u32 side);
// 1 when the last build drew the sheets while a club text's font or the
// emblem pictures (image set 2) were not loaded.
int unxSheetsIncomplete();
// Text layers' fonts: 10, 11, 12, 15, 16, 21, 22 and 26-31; any other is 27.
int unxKitFont(int font);
KitLayerSet* unxMatchKitLayers();

// The layer colours of the last built team, all four variants, for the
// editing screens: the emblem layers white, the parts' from the design links,
// the texts' from the club extras; disabled layers keep theirs too.
struct KitColourTable {
    s32 team;             // -1 none yet
    u32 colours[10][4];   // by layer as in KitLayerSet, RGBA
};
void unxCopyKitColours(u16 teamId);
const KitColourTable* unxKitColourTable();

// The geometry of a cached emblem image: its bank image's normalised and
// texel corners (nothing written when the image set has no entry for it),
// or the size class's defaults; rect = {0, 0, w, h}. Null outputs are skipped.
struct MnTeamImgEntry;
void unxEmblemImageUv(const MnTeamImgEntry* entry, f32 (*uvNorm)[3], s16 (*uvTexel)[2], f32* rect);

// Flow mode 12: the pre-match kit step, the match overlay and the phrases,
// then the hand-over to the match.
void unxPreMatchStep();
