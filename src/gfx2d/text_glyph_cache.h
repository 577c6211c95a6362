// The glyph cache: glyph pictures in cells of shared 128-pixel-wide texture
// pages, per providing font, edge mode (0 plain, 1 drop shadow, 2 outline) and
// edge colours, handed out with use counts.
#pragma once

#include "console/types.h"
#include "gfx2d/font.h"

struct TexImage;

struct GlyphPage;
struct GlyphPageList;

struct GlyphCell {
    GlyphPage* page;
    const Glyph* glyph;
    u64 uv[4];          // left top, right top, left bottom, right bottom: u, v in 1/16 texel (bits 0..13, 16..29)
    TextCharCode code;  // held by a block's first cell, 0 in its other cells
    s16 useCount;
    u8 across, down;    // cells of the block (first cell only)
    u8 advance, height;
    u8 boxWidth, boxRows;   // bytes per row and rows of the drawn picture
};

struct GlyphPage {
    GlyphPage *prev, *next;
    GlyphPageList* list;
    GlyphCell* cells;
    TexImage* texture;  // registered under textureId: T4 or T8, 128 wide, with the page's palette
    u32 textureId;
    u8 edge[8];         // body R, G, B, A, edge R, G, B, A
    u16 useCount;
    u8 format;          // 1: 4-bit, 2: 8-bit
    u8 height;          // rows of the page
};

struct GlyphPageList {
    GlyphPage *head, *tail;
    u8 cellWidth, cellHeight, cellsPerRow, cellRows;
};

struct GlyphCacheFont {
    FontSlot* slot;
    GlyphPageList lists[3];
    s32 format;         // 0 until first use, then 1 (16 levels) or 2 (256 levels)
    u8 pageWidth, pageHeight;
};

inline constexpr u32 kGlyphPageIdBase = 29850;

void txtGlyphCacheInit(int count);
void txtGlyphCacheFree();
// The cell to draw a code with (created when missing), its use count and its
// page's raised by one; null when no loaded font provides a picture or the
// glyph cannot be placed.
GlyphCell* txtGlyphGet(int font, TextCharCode code, int edgeMode, const u8* edgeColours);
void txtFreeGlyphRun(GlyphCell* cell);
// Pages of a font definition and edge mode now.
int txtGlyphPageCount(int fontDef, int edgeMode);
// Reads one pixel of a page (a palette index), for tests.
int txtGlyphPagePixel(const GlyphPage* page, int x, int y);
// Palette entry `index` of a page as the GU takes it: red in the low byte, alpha 0..255.
u32 txtGlyphPageColour(const GlyphPage* page, int index);
