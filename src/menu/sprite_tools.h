// Sprite, text and glyph tools of the menus: rectangle lerps and placement,
// fitting a text picture into a box, texts that fit their boxes (shrinking or
// falling back to shorter forms), position label glyphs and digit sprites.
#pragma once

#include "console/types.h"

struct Sprite;
struct SpriteList;
struct TexHandle;
struct TextObj;
struct TextTexture;
struct NtxList;

inline constexpr u32 kMnPosGlyphTexture = 0x4e50;
inline constexpr int kMnShortFormSteps = 8;   // a short-form chain longer than this is cut

void mnSpriteLerpRect(Sprite* s, const f32* a, const f32* b, f32 t);
void mnSpriteSetZ(Sprite* s, f32 z);
Sprite* mnSpriteAddNorm(const f32* rect, const f32 (*corners)[3], SpriteList* list, TexHandle* tex, f32 x, f32 y);
Sprite* mnSpriteAddTexel(const f32* rect, const s16* texel, SpriteList* list, TexHandle* tex, f32 x, f32 y);
void mnSpriteFitTextTexture(Sprite* s, const f32* box, const TextTexture* text, int horizontal, int vertical);

int mnTextFitWidth(TextObj* t, int alignment);
int mnTextMinCharSpacing(TextObj* t);
void mnTextSetMsgFit(TextObj* t, u32 msgId);

int mnPosGlyphW();
int mnPosGlyphH();
int mnPosGlyphSet(Sprite* s, int cell);
int mnPosGlyphOf(int position);            // -1 outside 0..13
int mnPosGlyphSetByPos(Sprite* s, int position);
int mnPosGlyphOfCode(int displayPosition);   // 7 for none

int ntxNumberJobStart();
int ntxNumberJobStep();
int ntxShowNumber(Sprite** sprites, int count, int value, int listId, f32 x, f32 y, f32 step);
Sprite* ntxAddDigitSprite(SpriteList* list, const NtxList* digits, int digit);

// The second names other screens call these by.
inline int mnBtnIconGlyphW() { return mnPosGlyphW(); }
inline int mnBtnIconGlyphH() { return mnPosGlyphH(); }
inline int mnBtnIconGlyphOf(int position) { return mnPosGlyphOf(position); }
inline int mnBtnIconSetGlyph(Sprite* s, int cell) { return mnPosGlyphSet(s, cell); }
inline int mnBtnIconSetSprite(Sprite* s, int position) { return mnPosGlyphSetByPos(s, position); }
inline int mnPositionGlyph(int displayPosition) { return mnPosGlyphOfCode(displayPosition); }
inline void mnSpriteRectLerp(Sprite* s, const f32* a, const f32* b, f32 t) { mnSpriteLerpRect(s, a, b, t); }
