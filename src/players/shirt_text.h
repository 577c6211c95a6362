// Shirt names and numbers: drawn at run time from the kit's glyph sheets into
// the players' 4-bit textures (names 9250 + n, numbers 9400 + n and a 32 x 32
// cell of the small-number atlas 9489), straight or along an arc, and redrawn
// only when the text, the sheet's slot or the style changes.
#pragma once

#include "console/types.h"

struct CharacterRecord;
struct TexImage;

inline constexpr u32 kShirtNameTex = 9250, kShirtNumberTex = 9400, kShirtNumberAtlas = 9489;

struct ShirtNameState {
    u8 key;        // slot whose sheet drew it; 255 nothing drawn
    u8 style;
    char name[17];
};
struct ShirtNumberState {
    u8 key;
    char text[3];
};

void chrUpdateNameTexture(CharacterRecord* c);
void chrUpdateNumberTexture(CharacterRecord* c);
void chrRestoreNameTextures();
void chrRestoreNumberTextures();
void chrInvalidateNames(int slot);
void chrInvalidateNumbers(int slot);
// Style -1 numbers, 0 straight, 1-3 arcs (any other style is drawn straight).
// The count of glyph samples that fell left or right of the target.
int chrDrawText(int lastLevel, u32 targetId, const char* text, u32 sheetId, int style);
int chrDrawTextInto(int lastLevel, TexImage* target, const char* text, const TexImage* sheet, int style);
int chrTextWidth(int level, const char* text);
// The fit of a text in a target E wide with a sheet A wide: its width B as a
// fraction of the sheet, the gaps g and G, the horizontal scale m and the
// total width W (fractions of the sheet).
struct ShirtTextFit {
    float B, g, G, m, W;
};
ShirtTextFit chrTextFit(const char* text, int E, int A, int style);
int chrGlyphIndex(char c);
// Cell i (0-38) of the glyph table: x, y, width, height in sheet pixels.
void chrGlyphCell(int i, s16 out[4]);

const ShirtNameState* chrShirtNameState(u32 n);
const ShirtNumberState* chrShirtNumberState(u32 n);
