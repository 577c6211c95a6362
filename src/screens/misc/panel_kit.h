// What the resident loading panels share: their layout instances, the team
// names and emblems of both sides, the emblem sprites' corner alphas and the
// players a side has available.
#pragma once

#include "console/types.h"

struct LayoutInst;
struct Sprite;
struct SpriteList;
struct LayoutAttach;

inline constexpr f32 kLdpFrontDepth = -68491.0f;
inline constexpr int kLdpPanelLayer = 3;

// Up to three instances of one layout, each on its own animation.
struct LdpLayouts {
    LayoutInst* inst[3];
    s32 count;
};
LdpLayouts* ldpLayoutNodes(u32 layout, const s32* animations, int n);   // null when the layout is not loaded
void ldpLayoutsFree(LdpLayouts* l);
void ldpLayoutsShow(LdpLayouts* l, int visible, int opacity);   // opacity < 0 keeps it
void ldpLayoutsFront(LdpLayouts* l, int count);
// A panel's nodes (slots last down to 0), their array and its layout instances freed.
struct MnNodeArray;
void ldpPanelFree(MnNodeArray* nodes, int last, LdpLayouts* layouts);

// The four corner alphas of an emblem sprite, in the mirrored order 1, 0, 3, 2 for the second one.
void ldpSpriteCornerAlpha(Sprite* sprite, int mirrored, const u8* four);
void ldpSpriteCornerAlphaAll(Sprite* sprite, int mirrored, u8 alpha);

const char* ldpSideTeamName(int side);
// A side's emblem on the sprite at the layout's part, relative to the list's part.
void ldpEmblemSprite(Sprite* sprite, int side, const LayoutInst* inst, u32 part, u32 listPart);
void ldpEmblemSpriteTeam(Sprite* sprite, u32 team, const LayoutInst* inst, u32 part, u32 listPart);

SpriteList* ldpNodeSprites(const LayoutAttach* node);

// The squad indices of a side's available players in squad order (n: the
// squad indices scanned, at most 23); gives the count.
u32 ldpSideAvailable(int side, u32 n, u32 out[23]);
u32 ldpSquadScanCount();   // 18 in the special and short-squad matches, else the rules' squad size
