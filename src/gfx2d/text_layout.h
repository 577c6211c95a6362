// Text layout and line breaking: character wrap with the no-start rule, word
// wrap with justification and shrink, kerning, slant, alignment, clipping.
#pragma once

#include "console/types.h"

struct TextObj;

struct LayoutResult {
    f32 maxWidth;
    f32 height;
    s32 lineCount;
};
extern LayoutResult gLayoutResult;

// Languages 5, 6, 7 and 18 break between any characters, all others at words.
int fontGetLangMode();
void fontSetLangMode(int language);
int fontLangBreaksChars(int language);

void txtLayout(TextObj* t);
void txtReposition(TextObj* t);
int txtNoStart(u32 code);

// Measuring through a temporary text object; 0 (null) for a null or empty
// string or a font that is not loaded.
f32 fontMeasureHeight(const char* s, int font, f32 maxWidth);
f32 fontMeasureWidth(const char* s, int font);
u8 fontCountLines(const char* s, int font, int maxWidth);
// Line n into buf of size bytes (cut at a character boundary when longer).
char* fontGetLine(const char* s, char* buf, u32 size, int font, int line, int maxWidth);
