// Text textures: a string laid out in one font without a width limit and
// rendered once into an indexed texture of its own, under an id of a pool of 500.
#pragma once

#include "console/types.h"
#include "gfx2d/texture_handle.h"


struct TextTexture {
    u8 format;                  // 1: 4-bit (16-level font), 2: 8-bit (256-level font)
    s32 id;                     // 26500..26999, also the texture's id
    mutable TexRef ref;         // its own handle, with the font's palette; cleared once freed elsewhere
    u32 unused[2];
    u16 width, height;          // width in pixels (format 2) or bytes (format 1)
    u16 texelWidth, texelHeight;
    u16 textureWidth, textureHeight;
    f32 uv[4][3];
    s16 corners[4][2];
    TextTexture *prev, *next;
};

inline constexpr s32 kTtxFirstId = 26500;
inline constexpr s32 kTtxIdCount = 500;

void ttxReset();
TextTexture* ttxRender(int font, int width, int height, const char* string, int heap);
TextTexture* ttxCreate(int font, int width, int height, const char* string);
void ttxSetLetterSpacing(s8 pixels);
TexHandle* ttxGetTexture(const TextTexture* t);   // null once freed elsewhere (logged once)
s32 ttxGetTextureId(const TextTexture* t);
void ttxFree(TextTexture* t);
// Replace the picture by a scaled copy ({sx, sy}) or by a copy whose rows lean
// right by up to amount pixels (the top row most), under a new id. A copy that
// cannot be made keeps the old picture and id.
void ttxScale(TextTexture* t, const f32* scale, int heap);
void ttxSlant(TextTexture* t, u8 amount, int heap);
// Pixel (palette index) x, y of a text texture, for tests.
int ttxPixel(const TextTexture* t, int x, int y);
