#include "gfx2d/sprite.h"

#include <array>

namespace {
constexpr int kLists = 16, kSprites = 64;
struct List { u8 used, visible; s32 kind, layer, depth; };
std::array<List, kLists> gLists{};
std::array<SprInfo, kSprites> gSprites{};
std::array<u8, kSprites> gUsed{};
bool okList(s32 l) { return l >= 0 && l < kLists && gLists[size_t(l)].used; }
bool okSprite(s32 s) { return s >= 0 && s < kSprites && gUsed[size_t(s)]; }
}  // namespace

s32 sprListNew(int kind, int layer, int depth) {
    for (s32 i = 0; i < kLists; i++)
        if (!gLists[size_t(i)].used) {
            gLists[size_t(i)] = List{1, 0, kind, layer, depth};
            return i;
        }
    return -1;
}
void sprListSetVisible(s32 list, int visible) {
    if (okList(list)) gLists[size_t(list)].visible = visible ? 1 : 0;
}
void sprListFree(s32 list) {
    if (!okList(list)) return;
    for (s32 i = 0; i < kSprites; i++)
        if (gUsed[size_t(i)] && gSprites[size_t(i)].list == list) gUsed[size_t(i)] = 0;
    gLists[size_t(list)] = List{};
}
s32 sprNew(s32 list) {
    if (!okList(list)) return -1;
    for (s32 i = 0; i < kSprites; i++)
        if (!gUsed[size_t(i)]) {
            gUsed[size_t(i)] = 1;
            gSprites[size_t(i)] = SprInfo{list, {0, 0, 0, 0}, 0, 0, 0, 0, 0};
            return i;
        }
    return -1;
}
void sprSetColour(s32 s, u8 r, u8 g, u8 b, u8 a) {
    if (okSprite(s)) { auto& p = gSprites[size_t(s)]; p.rgba[0] = r; p.rgba[1] = g; p.rgba[2] = b; p.rgba[3] = a; }
}
void sprSetSize(s32 s, f32 w, f32 h) {
    if (okSprite(s)) { gSprites[size_t(s)].w = w; gSprites[size_t(s)].h = h; }
}
void sprSetPos(s32 s, f32 x, f32 y) {
    if (okSprite(s)) { gSprites[size_t(s)].x = x; gSprites[size_t(s)].y = y; }
}
void sprSetVisible(s32 s, int visible) {
    if (okSprite(s)) gSprites[size_t(s)].visible = visible ? 1 : 0;
}
const SprInfo* sprInfo(s32 s) { return okSprite(s) ? &gSprites[size_t(s)] : nullptr; }
int sprListIsVisible(s32 list) { return okList(list) ? gLists[size_t(list)].visible : 0; }
int sprListCount() {
    int n = 0;
    for (auto& l : gLists) n += l.used;
    return n;
}
