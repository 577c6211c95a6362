// Text objects: laid-out strings in one font, drawn as one sprite per glyph
// from the glyph cache on the 2D render queue.
#pragma once

#include "console/types.h"
#include "gfx2d/font.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/text_glyph_cache.h"

struct FontAlias;

struct TextGlyph {
    TextGlyph* next;
    GlyphCell* cell;
    f32 corners[4][4];      // left top, right top, left bottom, right bottom: x, y, z 0, w 1
    ScreenVertex screen[4];
    u8 colour[4];           // alpha 0 hides the glyph
    u8 colourHalf[4];
    f32 one;
    TextCharCode code;
    u8 flags;               // character-range flags; bit 0 draws in white
    u8 visible;
    u8 dropped;             // a space run the word wrap left out
};

enum : u8 { TXT_DIRTY_LAYOUT = 1, TXT_DIRTY_POS = 2, TXT_DIRTY_COLOUR = 4, TXT_DIRTY_PAGES = 8 };

struct TextObj {
    FontSlot* slot;
    const FontAlias* alias;
    TextGlyph *firstGlyph, *lastGlyph;
    s32 fontId, aliasId;
    char* string;
    f32 x, y;
    f32 boxWidth, boxHeight;
    f32 charSpacing, lineSpacing;
    f32 scaleX, scaleY;
    GlyphPage** pages;
    u16 pageCount;
    u8 wrapMode;
    u16 glyphCount;
    u16 visibleCount;
    u8 colour[4];
    f32 opacity;
    s32 sizeValue;
    f32 depth;
    RenderEntry* entry;
    FrameNode* node;
    u8 edgeColours[8];
    TextGlyph* twGlyph;
    u8 twOn, twFrames, twCounter, twAlpha, twStep, twStarted;
    u16 twRevealed;
    u8 dirty;
    u8 hAlign, vAlign;
    u8 layer;
    u8 visible;
    u8 drawn;
    u8 edgeMode;
    u8 noStartRule;
};

// Creation and freeing. pos {x, y, z} or null; null when the string is null or
// the font is not loaded.
TextObj* txtNew(int font, const f32* pos, const char* string);
TextObj* txtNewAuto(int font, const f32* pos, const char* string);
TextObj* txtNewEdged(int font, const f32* pos, const char* string, int edgeMode, const u8* edgeColours);
TextObj* txtNewEdgedAuto(int font, const f32* pos, const char* string, int edgeMode, const u8* edgeColours);
void txtFree(TextObj* t);

// Setters.
void txtSetString(TextObj* t, const char* string);
void txtSetPos(TextObj* t, f32 x, f32 y);
void txtSetDepth(TextObj* t, f32 z);
void txtSetBox(TextObj* t, f32 width, f32 height);
void txtSetScale(TextObj* t, const f32* scale);
void txtSetSpacing(TextObj* t, const f32* spacing);
void txtSetHAlign(TextObj* t, u8 value);
void txtSetVAlign(TextObj* t, u8 value);
void txtSetShrink(TextObj* t);
void txtClearShrink(TextObj* t);
void txtSetWrapMode(TextObj* t, u8 mode);
void txtSetColor(TextObj* t, const u8* rgba);
void txtSetAlpha(TextObj* t, u8 alpha);
void txtSetOpacity(TextObj* t, f32 opacity);
TextObj* txtSetEdge(TextObj* t, int edgeMode, const u8* edgeColours);
void txtSetTypewriter(TextObj* t, int on, int frames);
void txtSetLayer(TextObj* t, u8 layer);
void txtSetVisible(TextObj* t, u8 visible);
void txtSetDefaultSpacing(const f32* spacing);   // {charSpacing, lineSpacing}
void txtClearDefaults();
void txtGetDefaultSpacing(f32* out);

// Getters.
const char* txtGetString(const TextObj* t);
int txtGetAliasId(const TextObj* t);
int txtGetEdge(const TextObj* t);
f32 txtGetDepth(const TextObj* t);
void txtGetSpacing(const TextObj* t, f32* out);
void txtGetColor(const TextObj* t, u8* out);
int txtIsVisible(const TextObj* t);
void txtGetRect(const TextObj* t, f32* out);
void txtGetCellSize(const TextObj* t, s16* out);
f32 txtGetWidth(TextObj* t);
f32 txtGetHeight(TextObj* t);

// Per frame and drawing.
void txtUpdateDraw(void* text);
void txtUpdate(TextObj* t);
void txtRefresh(TextObj* t);
void txtDraw(void* text);

// Metrics of one element.
int txtCharAdvance(int font, const char* text, u8* out);
int txtCharHeight(int font, const char* text, u8* out);
int txtCharWidth(int font, const char* text, u8* out);
int txtCharLength(const char* text);
