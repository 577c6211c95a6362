// Box parts: stretchable boxes and bars cut from one corner picture of the
// menu parts texture, in 31 looks of nine, three or one piece.
#pragma once

#include "console/types.h"

struct SpriteList;

inline constexpr u32 kMnBoxTexture = 20047;
inline constexpr u32 kMnBoxOnNode = 0x100;

struct MnBoxPart {
    u32 kind;           // low byte the look 1..31 (0 empty); 0x100 a widget box
    f32 x, y, w, h;
    u8 pieces;          // 1, 3 or 9
    u8 pad[3];
    u32 spriteKind;     // 1 textured or 3 textured with corner colours
    void* list;         // the sprite list (free box) or the widget
    void* parent;
};

struct MnBoxLook {
    u8 layout;          // 9 nine pieces, 3 a column of three, 4 a row of three, 1 one piece
    u8 cw, ch;
    s16 uv[4][2];       // TL, TR, BL, BR
};
const MnBoxLook* mnBoxLook(int look);   // null outside 1..31

int mnBoxCreate(MnBoxPart* box, u32 spriteKind, int look);
int mnBoxCreateOnNode(MnBoxPart* box, u32 spriteKind, int look, void* parent);
int mnBoxSetRect(MnBoxPart* box, const f32* rect);
int mnBoxSetPos(MnBoxPart* box, f32 x, f32 y);
f32* mnBoxGetRect(const MnBoxPart* box, f32* out);
int mnBoxSetLook(MnBoxPart* box, int look);
int mnBoxSetVisible(MnBoxPart* box, int on);
int mnBoxSetLayer(MnBoxPart* box, int layer);
int mnBoxSetZ(MnBoxPart* box, f32 z);
int mnBoxSetColors(MnBoxPart* box, const u8 (*grid)[4]);
int mnBoxSetColor(MnBoxPart* box, const u8* rgba);
int mnBoxSetAlpha(MnBoxPart* box, u8 alpha);
int mnBoxDelete(MnBoxPart* box);
SpriteList* mnBoxSprites(const MnBoxPart* box);
