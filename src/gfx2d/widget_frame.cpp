/*
 * Builds and draws nine-piece frames and scroll bars from one shared texture. On a geometry frame
 * with the moved bit set, the updates lay out a small grid of points and translate it to screen
 * vertices; the draw callbacks then pick four points and four texture corners per piece from
 * constant tables and emit a strip. Only one corner image, or one bar end, is stored, and the
 * tables mirror and stretch it for the other pieces. The texture is looked up by id at draw time,
 * so it may be created after the widgets, and children are drawn even while it is absent.
 */
#include "console/gu.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/widget.h"
#include "gfx3d/texture_manager.h"
#include "runtime/platform.h"

#include <cstring>

namespace {

// The id is kept beside the reference so the texture can be found again once the reference no
// longer holds.
struct FrameTexture {
    u32 id = 0;
    TexRef ref{};
};
FrameTexture gFrameTex;

// In 2D transform mode the GU takes positions as screen pixels and texture coordinates as texels,
// so no matrices apply.
constexpr u32 kVert2d = GU_VERTEX_32BITF | GU_TRANSFORM_2D;
// Field order is fixed by the hardware: texture coordinates, then colour, then position. It must
// match the format flags given in quad.
struct VTex { u16 u, v; f32 x, y, z; };
struct VTexCol { u16 u, v; u32 c; f32 x, y, z; };

struct Style {
    f32 cw, ch;
    u16 uv[4][2];   // top-left, top-right, bottom-left, bottom-right of the corner image
};
constexpr Style kStyles[3] = {
    {20, 20, {{59, 1}, {79, 1}, {59, 21}, {79, 21}}},
    {8, 8, {{47, 1}, {55, 1}, {47, 9}, {55, 9}}},
    {8, 8, {{106, 24}, {114, 24}, {106, 32}, {114, 32}}},
};
// Indices into the 4 by 4 grid, row by row, as top-left, top-right, bottom-left, bottom-right for
// a strip. Pieces 0 to 3 are the corners, 4 and 5 the top and bottom edges, 6 and 7 the left and
// right edges, 8 the middle.
constexpr u8 kPiecePoints[9][4] = {{0, 1, 4, 5},  {2, 3, 6, 7},  {8, 9, 12, 13}, {10, 11, 14, 15}, {1, 2, 5, 6},
                                   {9, 10, 13, 14}, {4, 5, 8, 9}, {6, 7, 10, 11},  {5, 6, 9, 10}};
// Corner indices into Style::uv. Piece 1 uses {1, 0, 3, 2}, the corner image mirrored left to
// right. Edges repeat one side of the image, so they stretch without distortion, and the middle
// uses a single texel.
constexpr u8 kPieceUv[9][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {2, 3, 0, 1}, {3, 2, 1, 0}, {1, 1, 3, 3},
                               {3, 3, 1, 1}, {2, 3, 2, 3}, {3, 2, 3, 2}, {3, 3, 3, 3}};

// Scroll bars: texel rectangles {u0, u1, v0, v1} of the track, thumb and overlay.
constexpr u16 kBarTexels[3][4] = {{1, 9, 73, 77}, {11, 19, 73, 77}, {21, 29, 73, 77}};
constexpr f32 kBarMin[2][2][2] = {{{8, 16}, {16, 8}}, {{8, 8}, {8, 8}}};   // [bar][style] {w, h}
// Indexed by style, then piece: first end, middle, last end. The two styles number their grid
// points differently, matching buildBar.
constexpr u8 kBarPoints[2][3][4] = {{{0, 1, 2, 3}, {2, 3, 4, 5}, {4, 5, 6, 7}}, {{0, 1, 4, 5}, {1, 2, 5, 6}, {2, 3, 6, 7}}};
// The u axis runs across the bar and v along it in both styles. The middle piece holds v at its
// inner edge, and the last end is the first one mirrored.
constexpr u8 kBarUv[2][3][4] = {{{0, 1, 2, 3}, {2, 3, 2, 3}, {2, 3, 0, 1}}, {{0, 2, 1, 3}, {2, 2, 3, 3}, {2, 0, 3, 1}}};
// The four outermost grid points, so the overlay stretches over the full length of the thumb.
constexpr u8 kOverlayPoints[2][4] = {{0, 1, 6, 7}, {0, 3, 4, 7}};
constexpr u8 kOverlayUv[2][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}};

void barUv(int which, int i, u16* out) {
    const u16* t = kBarTexels[which];
    // Bit 0 of i picks the right column and bit 1 the lower row: corner 2 of the thumb is (11,
    // 77).
    out[0] = (i & 1) ? t[1] : t[0];
    out[1] = (i & 2) ? t[3] : t[2];
}

bool geometryFrame() { return (rqGetFrameFlags() & RQ_FRAME_GEOMETRY) != 0; }

u32 childrenFrom(Widget* w, const f32* origin) {
    u32 size = 0;
    for (Widget* c = w->first; c; c = c->next) {
        c->dirty |= w->dirty;
        if (c->update) size += c->update(c, origin);
    }
    return size;
}

void quad(const ScreenVertex* screen, const u8* points, const u16 (*uv)[2], const u8* uvIndex, const u32* colours) {
    if (colours) {
        // This memory comes from the display list, so it stays valid until the list has run and is
        // not freed here. If none is left, the piece is skipped.
        auto* v = static_cast<VTexCol*>(sceGuGetMemory(4 * sizeof(VTexCol)));
        if (!v) return;
        for (int k = 0; k < 4; ++k) {
            const ScreenVertex& s = screen[points[k]];
            v[k] = {uv[uvIndex[k]][0], uv[uvIndex[k]][1], colours[k], rqGuX(s), rqGuY(s), rqGuZ(s)};
        }
        sceGuDrawArray(GU_TRIANGLE_STRIP, GU_TEXTURE_16BIT | GU_COLOR_8888 | kVert2d, 4, nullptr, v);
        return;
    }
    auto* v = static_cast<VTex*>(sceGuGetMemory(4 * sizeof(VTex)));
    if (!v) return;
    for (int k = 0; k < 4; ++k) {
        const ScreenVertex& s = screen[points[k]];
        v[k] = {uv[uvIndex[k]][0], uv[uvIndex[k]][1], rqGuX(s), rqGuY(s), rqGuZ(s)};
    }
    // Without vertex colours the GU uses the colour last set by sceGuColor, so callers set it
    // first.
    sceGuDrawArray(GU_TRIANGLE_STRIP, GU_TEXTURE_16BIT | kVert2d, 4, nullptr, v);
}

// Red goes in the lowest byte, as GU_COLOR_8888 expects: {255, 128, 0, 255} becomes 0xFF0080FF.
u32 packColour(const u8* c) { return u32(c[0]) | u32(c[1]) << 8 | u32(c[2]) << 16 | u32(c[3]) << 24; }

// ---- frame

u32 frameUpdate(Widget* w, const f32* origin) {
    auto* f = static_cast<WgtFrame*>(w);
    // Leaves dirty set, so a frame moved while hidden is rebuilt when shown.
    if (!w->visible) return 0;
    const f32 o[4] = {origin[0] + w->rect[0], origin[1] + w->rect[1], w->z, 0};
    if (geometryFrame() && (w->dirty & WGT_MOVED)) {
        const Style& s = kStyles[f->style < 3 ? f->style : 0];
        const f32 W = w->rect[2], H = w->rect[3];
        // What is left between the corners. A 40 by 16 frame with 8-texel corners has iw 24 and ih
        // 0, so both side edges and the middle are dropped and six pieces remain.
        const f32 iw = W - 2 * s.cw > 0 ? W - 2 * s.cw : 0, ih = H - 2 * s.ch > 0 ? H - 2 * s.ch : 0;
        memset(f->inUse, 1, sizeof f->inUse);
        if (iw == 0) f->inUse[4] = f->inUse[5] = f->inUse[8] = 0;
        if (ih == 0) f->inUse[6] = f->inUse[7] = f->inUse[8] = 0;
        f->pieceCount = 0;
        for (u8 u : f->inUse) f->pieceCount = u8(f->pieceCount + u);
        const f32 cols[4] = {0, s.cw, W - s.cw, W}, rows[4] = {0, s.ch, H - s.ch, H};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                f32* g = f->grid[4 * r + c];
                g[0] = cols[c], g[1] = rows[r], g[2] = 0, g[3] = 1;
            }
        rqTranslateVerts(f->screen, f->grid, o, 16);
    }
    // Children get o, so they sit relative to the frame's top-left corner and take its depth.
    w->totalSize = w->baseSize + childrenFrom(w, o);
    w->dirty = 0;
    wgtEnqueue(w);
    return w->totalSize;
}

void frameDraw(void* node) {
    auto* f = static_cast<WgtFrame*>(node);
    if (!f->visible) return;
    if (wgtGetFrameTexture()) {
        const Style& s = kStyles[f->style < 3 ? f->style : 0];
        // Flat shading is enough, since each piece has one colour.
        sceGuShadeModel(0);
        sceGuColor(packColour(f->colour));
        for (int p = 0; p < 9; ++p)
            if (f->inUse[p]) quad(f->screen, kPiecePoints[p], s.uv, kPieceUv[p], nullptr);
    }
    // Drawn after the border and middle so that the children lie on top.
    wgtDrawChildren(f);
}

// ---- scroll bar

void buildBar(WgtBar& bar, int style, f32 length, f32 x, f32 y, f32 z) {
    // Each end takes 4 along the bar. A length of 50 gives stations 0, 4, 46, 50 and a middle of
    // 42; at 8 or less the middle piece is dropped.
    const f32 middle = length - 8 > 0 ? length - 8 : 0;
    bar.inUse[0] = bar.inUse[2] = 1;
    bar.inUse[1] = middle != 0;
    bar.pieceCount = u8(2 + bar.inUse[1]);
    const f32 along[4] = {0, 4, length - 4, length}, across[2] = {0, 8};
    for (int a = 0; a < 4; ++a)
        for (int c = 0; c < 2; ++c) {
            // Along x the points go in pairs across the bar; along y they go in two runs of four.
            // kBarPoints and kOverlayPoints depend on this numbering.
            f32* g = style == 0 ? bar.grid[2 * a + c] : bar.grid[4 * c + a];
            g[0] = style == 0 ? along[a] : across[c];
            g[1] = style == 0 ? across[c] : along[a];
            g[2] = 0, g[3] = 1;
        }
    const f32 o[4] = {x, y, z, 0};
    rqTranslateVerts(bar.screen, bar.grid, o, 8);
}

void buildScrollBar(WgtScrollBar* b, const f32* origin) {
    const int st = b->style;
    const f32 x = origin[0] + b->rect[0], y = origin[1] + b->rect[1], z = origin[2];
    WgtBar& track = b->bars[0];
    WgtBar& thumb = b->bars[1];
    // Style doubles as the index of the long axis: size[0] is the width for 0, size[1] the height
    // for 1.
    const f32 trackLen = track.size[st], trackMiddle = trackLen - 8 > 0 ? trackLen - 8 : 0;
    buildBar(track, st, trackLen, x, y, z);
    // The shortened length is written back, so making the track longer later does not restore the
    // thumb; its size must be set again.
    if (thumb.size[st] > trackMiddle) thumb.size[st] = trackMiddle;
    // The thumb travels between the track's ends. Track 100, thumb 32 and pos 0.5 give 4 + 0.5 *
    // (92 - 32) = 34; at pos 1 it starts at 64 and stops 4 short of the end.
    const f32 shift = 4 + b->pos * (trackMiddle - thumb.size[st]);
    buildBar(thumb, st, thumb.size[st], st == 0 ? x + shift : x, st == 0 ? y : y + shift, z);
}

u32 scrollBarUpdate(Widget* w, const f32* origin) {
    auto* b = static_cast<WgtScrollBar*>(w);
    if (geometryFrame()) {
        if (w->dirty & WGT_MOVED) buildScrollBar(b, origin);
        const f32 first[3] = {origin[0] + w->rect[0], origin[1] + w->rect[1], origin[2]};
        w->totalSize = w->baseSize + childrenFrom(w, first);
        // Cleared only on a geometry frame, so a size or position change made between them waits
        // for the next one.
        w->dirty = 0;
    }
    return w->totalSize;
}

void scrollBarDraw(void* node) {
    auto* b = static_cast<WgtScrollBar*>(node);
    if (!b->visible) return;
    if (wgtGetFrameTexture()) {
        sceGuShadeModel(0);
        // The track comes first so that the thumb covers it.
        for (int i = 0; i < 2; ++i) {
            const WgtBar& bar = b->bars[i];
            u16 uv[4][2];
            for (int k = 0; k < 4; ++k) barUv(i, k, uv[k]);
            sceGuColor(packColour(bar.colour));
            for (int p = 0; p < 3; ++p)
                if (bar.inUse[p]) quad(bar.screen, kBarPoints[b->style][p], uv, kBarUv[b->style][p], nullptr);
        }
        sceGuShadeModel(1);
        u16 uv[4][2];
        for (int k = 0; k < 4; ++k) barUv(2, k, uv[k]);
        const u32 c = pltPs2ColorToRgba(0x11, 0x25, 0x2c, 0);
        const u32 colours[4] = {c, c, c, c};
        // The overlay carries its own vertex colours, so the bar colour and alpha set by callers
        // do not affect it.
        quad(b->bars[1].screen, kOverlayPoints[b->style], uv, kOverlayUv[b->style], colours);
    }
    wgtDrawChildren(b);
}

void destroyOwn(Widget* w) {
    wgtFreeChildren(w);
    wgtFreeNode(w);
}

WgtScrollBar* asBar(Widget* w) { return w && w->type == WGT_SCROLL_BAR ? static_cast<WgtScrollBar*>(w) : nullptr; }
WgtFrame* asFrame(Widget* w) { return w && w->type == WGT_FRAME ? static_cast<WgtFrame*>(w) : nullptr; }

}  // namespace

// The texture need not exist yet: the id is stored either way, and wgtGetFrameTexture searches
// again while the reference is empty.
void wgtSetFrameTexture(u32 id) { gFrameTex = {id, txhRef(id ? txhFind(id) : nullptr)}; }
u32 wgtFrameTexture() { return gFrameTex.id; }

TexImage* wgtGetFrameTexture() {
    // The stored reference is tried first. Only if it no longer holds is the texture searched for
    // by id and the reference renewed, so a missing texture costs a search on each draw.
    TexHandle* h = txhHeld(&gFrameTex.ref, "widget frame texture %u", gFrameTex.id);
    // Made after the call, or made again after it was freed.
    if (!h && gFrameTex.id) gFrameTex.ref = txhRef(h = txhFind(gFrameTex.id));
    return h ? gfxBindTextureAlias(gFrameTex.id) : nullptr;
}

Widget* wgtNewFrame(Widget* parent) {
    auto* f = static_cast<WgtFrame*>(wgtAlloc(parent, WGT_FRAME, sizeof(WgtFrame)));
    if (!f) return nullptr;
    // The minimum applies to this call alone; a later wgtSetRect must pass its own to keep the
    // frame from becoming too small.
    const f32 r[4] = {0, 0, 40, 40}, min[2] = {20, 20};
    wgtSetRect(f, r, min);
    f->style = 1;
    memset(f->colour, 255, 4);
    f->baseSize = 16;
    f->update = frameUpdate;
    f->destroy = wgtFrameDestroy;
    wgtSetDrawFn(f, frameDraw);
    return f;
}

void wgtFrameSetStyle(Widget* w, int style) {
    if (WgtFrame* f = asFrame(w)) f->style = u8(style);
}
void wgtFrameSetColor(Widget* w, const u8* rgba) {
    // Colour is read when the frame is drawn, so no dirty bit is needed.
    if (WgtFrame* f = asFrame(w); f && rgba) memcpy(f->colour, rgba, 4);
}
void wgtFrameSetAlpha(Widget* w, u8 alpha) {
    if (WgtFrame* f = asFrame(w)) f->colour[3] = alpha;
}
void wgtFrameDestroy(Widget* w) {
    // Another kind of widget is left untouched, since the cast inside the draw and update
    // callbacks is tied to the type.
    if (asFrame(w)) destroyOwn(w);
}

Widget* wgtNewScrollBar(Widget* parent) {
    auto* b = static_cast<WgtScrollBar*>(wgtAlloc(parent, WGT_SCROLL_BAR, sizeof(WgtScrollBar)));
    if (!b) return nullptr;
    for (int i = 0; i < 2; ++i) {
        // Starts from the style 0 minimums, matching the zeroed style field.
        b->bars[i].size[0] = kBarMin[i][0][0];
        b->bars[i].size[1] = kBarMin[i][0][1];
        memset(b->bars[i].colour, 255, 4);
    }
    b->baseSize = 16;
    b->update = scrollBarUpdate;
    b->destroy = wgtScrollBarDestroy;
    wgtSetDrawFn(b, scrollBarDraw);
    return b;
}

f32 wgtScrollBarSetSize(Widget* w, int bar, f32* size) {
    WgtScrollBar* b = asBar(w);
    if (!b || !size || bar < 0 || bar > 1) return 0;
    // The minimum depends on the current style, so set the style before the size.
    const f32* min = kBarMin[bar][b->style];
    // The clamped values are written back to the caller's array: a thumb size of {4, 30} comes
    // back as {8, 30} and the call returns 30, the height in either style.
    if (size[0] < min[0]) size[0] = min[0];
    if (size[1] < min[1]) size[1] = min[1];
    b->bars[bar].size[0] = size[0];
    b->bars[bar].size[1] = size[1];
    b->dirty |= WGT_MOVED;
    return size[1];
}

void wgtScrollBarSetPos(Widget* w, f32 p) {
    WgtScrollBar* b = asBar(w);
    if (!b) return;
    // A fraction of the free travel, not a distance, so it keeps its meaning when the track or
    // thumb is resized.
    b->pos = p < 0 ? 0 : p > 1 ? 1 : p;
    b->dirty |= WGT_MOVED;
}

void wgtScrollBarSetStyle(Widget* w, int style) {
    WgtScrollBar* b = asBar(w);
    // Other values are refused because style indexes the two-entry tables directly when building
    // and drawing.
    if (!b || (style != 0 && style != 1)) return;
    b->style = u8(style);
    b->dirty |= WGT_MOVED;
}

void wgtScrollBarSetColor(Widget* w, const u8* rgba) {
    if (WgtScrollBar* b = asBar(w); b && rgba)
        for (WgtBar& bar : b->bars) memcpy(bar.colour, rgba, 4);
}

void wgtScrollBarSetAlpha(Widget* w, u8 alpha) {
    if (WgtScrollBar* b = asBar(w))
        for (WgtBar& bar : b->bars) bar.colour[3] = alpha;
}

void wgtScrollBarDestroy(Widget* w) {
    if (asBar(w)) destroyOwn(w);
}
