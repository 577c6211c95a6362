// Fonts: the definition table, load slots, the font file format, glyph look-up
// with fallback fonts, metrics, kerning and the text start-up.
#pragma once

#include "console/types.h"
#include "gfx2d/text_decoder.h"

#include <cstddef>

struct FontDef {              // program data
    u32 fileId;               // all bits set for font 0
    const s32* fallback;      // font ids ending with -1, or null
    const char* name;         // three letters, null for font 0
};

struct FontSlot {             // one per definition, console memory
    Ptr32<u8> file;           // the relocated font file, 0 while not loaded
    s32 defIndex;
    u32 size;
    u8 keepLoaded;
    u8 pad[3];
};
static_assert(sizeof(FontSlot) == 16);

// Font file, little-endian; offsets from the file start become addresses once
// the file is relocated.
struct FontHeader {
    u8 unused0[2];
    u8 cellWidth;
    u8 lineHeight;
    u32 directory;            // 54 entries of FontTableEntry
    u32 palette;              // 16 or 256 RGBA entries, alpha on the 0..128 scale
    u16 greyLevels;           // 16 (4-bit pixels) or 256 (8-bit pixels)
    u8 unused14[2];
};
static_assert(sizeof(FontHeader) == 16);
static_assert(offsetof(FontHeader, directory) == 4);
static_assert(offsetof(FontHeader, greyLevels) == 12);

struct FontTableEntry {
    u16 count;
    u8 unused2[2];
    u32 glyphs;               // Glyph records, ascending by code
};
static_assert(sizeof(FontTableEntry) == 8);

struct Glyph {
    TextCharCode code;
    u16 packedSize;           // bytes of the zlib stream
    u8 advance;
    u8 height;
    u8 bytesPerRow;
    u8 rows;
    u8 footWidth;             // glyph-cache units: pixels (256 levels) or bytes (16 levels)
    u8 footHeight;
    u32 data;                 // the zlib stream of rows x bytesPerRow bytes
};
static_assert(sizeof(Glyph) == 16);
static_assert(offsetof(Glyph, data) == 12);

inline constexpr int kFontTables = 54;
inline constexpr int kFontDefCount = 37;

// Kerning: one row per left character (A-Z, a-z, then " ' , . ? and U+00BF),
// each null or pairs ending with right code 0xFFFFFFFF.
struct KernPair {
    u32 right;
    f32 adjust;
};
inline constexpr int kKernRows = 58;
struct FontKernTable {
    const KernPair* rows[kKernRows];
};

struct KernState {
    const FontKernTable* rows;
    const KernPair* row;
    f32 scaleX, scaleY;
    u8 mode;                  // 0 none, 1 waiting for a kerning character, 2 a row is active
};

// Start-up.
void fontSysInit(int language);
void fontInitTable(int count, const FontDef* definitions);
void fontSetKerning(int font, const FontKernTable* table);
int fontGetDefCount();
const FontDef* fontDefinitionTable();            // the game's 37 definitions
const FontKernTable* fontKerningTableOf(int font);  // the game's table of a font, or null
// The start-up's names for the two calls above.
inline void fontSetAdvanceTable(int font, const FontKernTable* t) { fontSetKerning(font, t); }
inline const FontKernTable* fontAdvanceTableOf(int font) { return fontKerningTableOf(font); }

// Loading. params: {raw-buffer heap, final-buffer heap}, or null for the current heap.
int fontLoad(int font, const u32* params);
int fontLoadCur(int font);
// Takes a loaded font file of size bytes into the slot: checks every table and
// offset against the file and relocates it; 0 (nothing stored) when it is bad.
int fontRelocate(FontSlot* slot, u8* file, u32 size);
// Checks a font file image without changing it: 1 good, 0 bad.
int fontCheckFile(const u8* file, u32 size);
// The same check, then the offsets of the image (in console memory) become
// addresses; 0 and nothing changed when the image is bad.
int fontImageRelocate(u8* file, u32 size);
// Look-ups in a relocated image: the record of a code, or the first record of
// the first non-empty table; null when there is none.
const Glyph* fontImageFind(const u8* file, TextCharCode code);
const Glyph* fontImageFirst(const u8* file);
// Test double: while set, fontLoad gives the request to the hook instead of
// the file loader; the hook may take a file into the slot with fontRelocate.
using FontLoadHook = void (*)(int font, u32 fileId, FontSlot* slot);
void fontSetLoadHook(FontLoadHook hook);
void fontUnload(int font);
int fontLock(int font);
int fontUnlock(int font);
int fontIsLoaded(int font);

// Look-up.
FontSlot* fontGetSlot(int font);
inline FontSlot* fontSlotOf(int font) { return fontGetSlot(font); }
int fontResolve(int font);                       // an alias id gives its target
int fontIdByName(const char* name);
const char* fontGetName(int font);
int fontGetCellWidth(int font);
int fontGetCellHeight(int font);
int fontGetGreyLevels(int font);                 // 0 when not loaded
const FontHeader* fontHeaderOf(const FontSlot* slot);  // null when not loaded
const u8* fontPaletteOf(const FontSlot* slot);
// The glyph to draw a code with; null only when the slot's font is not loaded.
const Glyph* fontFindGlyph(const FontSlot* slot, TextCharCode code);
const Glyph* fontFindGlyphIn(const FontSlot* slot, TextCharCode code);  // own tables only
FontSlot* fontFindGlyphSlot(int font, TextCharCode code);
int fontGlyphFont(int font, TextCharCode code);
FontSlot* fontGlyphFontSlot(int font, TextCharCode code);

// Kerning.
void fontKernBegin(KernState* state, int font);
void fontKernSetLeft(KernState* state, TextCharCode code);
f32 fontKernAdjust(KernState* state, TextCharCode code);
// The kerning row of a left character: A-Z, a-z, then " ' , . ? and the inverted question mark; -1 for others.
int fontKernRow(TextCharCode code);
int fontKernIsKernChar(TextCharCode code);
