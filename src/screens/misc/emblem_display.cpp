// The emblem editor's picture: the zoomed canvas with the preview over it,
// the grid and guides clipped to the canvas area, the actual-size canvas and
// the swatch, bracketed by render-state nodes.
#include "console/log.h"
#include "gfx2d/gs_state.h"
#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "screens/misc/emblem_editor.h"
#include "screens/misc/emblem_editor_state.h"

#include <cstring>

namespace {

constexpr f32 kAspect = 1.15625f;   // a canvas pixel is 74 units wide for 64 high
constexpr u8 kGridBase[4] = {0, 0, 0, 255};
// Record n is centred in view rect kRecordRect[n] and shows layer kRecordLayer[n]. Records 1 and 3
// share rect 0, which lays the preview over the canvas; records 0 and 1 both show layer 1, once at
// rect 1 and once zoomed at rect 0.
constexpr int kRecordRect[5] = {1, 0, 2, 0, 1};
constexpr int kRecordLayer[5] = {1, 1, 2, 3, 4};

// cx and cy are the centre on screen; hw and hh are half the texture's size before scaling, so
// zooming changes only scale.
struct EmdViewSprite {
    Sprite* sprite;
    int layer;
    f32 rect[4];
    f32 cx, cy, hw, hh;
    f32 scale;
    s16 uv[4];
};

struct Display {
    EmdViewSprite rec[5];
    GsStateNode* node[4];
    SpriteList* list[3];
    SpriteStrip** vert;
    SpriteStrip** horiz;
    int nVert, nHoriz;
    SpriteStrip* guide[2];
    u8 gridColor[4];
    u8 gridMode;
    u8 guideColor[4];
    u8 built;
} gD{};

// Halves the base alpha; 255 is taken apart because the shift alone would give 127, not 128.
void gridColourFromBase() {
    std::memcpy(gD.gridColor, kGridBase, 4);
    gD.gridColor[3] = gD.gridColor[3] == 255 ? 128 : u8(gD.gridColor[3] >> 1);
}

// The rect is laid out around the position, so a change of scale keeps the centre in place. At
// scale 2 the factors are 2.3125 across and 2 down. A record without a sprite is skipped, which
// lets the setters run before the build.
void placeSprite(EmdViewSprite& r) {
    if (!r.sprite) return;
    const f32 pos[4] = {r.cx, r.cy, 0, 0};
    const f32 rect[4] = {-r.hw, -r.hh, 2 * r.hw, 2 * r.hh};
    const f32 sc[4] = {kAspect * r.scale, r.scale, 1, 1};
    sprSetPos(r.sprite, pos);
    sprSetRect(r.sprite, rect);
    sprSetScale(r.sprite, sc);
}

Sprite* makeSprite(SpriteList* l, EmdViewSprite& r) {
    Sprite* s = sprListAdd(l);
    if (!s) return nullptr;
    r.sprite = s;
    sprSetVisible(s, 0);
    // The layer's handle is taken once, here, so the layers must be open first. Loading another
    // source rewrites the canvas texture behind the same handle, and the sprite needs no update.
    sprSetTexture(s, emdLayerHandle(r.layer));
    sprSetUvRect(s, r.uv);
    static const u8 kWhite[4] = {255, 255, 255, 255};
    sprSetColor(s, kWhite);
    placeSprite(r);
    return s;
}

SpriteList* makeList(u32 kind) {
    SpriteList* l = sprListNew();
    if (!l) return nullptr;
    sprListSetKind(l, kind);
    sprListSetDepth(l, emdDepthGet());
    sprListSetVisible(l, 0);
    return l;
}

GsStateNode* makeNode() {
    GsStateNode* n = gsnNew();
    if (n) gsnSetDepth(n, emdDepthGet());
    return n;
}

SpriteStrip* makeStrip(SpriteList* l, const u8* colour) {
    SpriteStrip* s = sprListAddStrip(l, 2);
    if (!s) return nullptr;
    sprStripSetVisible(s, 0);
    sprStripSetColor(s, colour);
    return s;
}

// The end points are relative to the position: the grid moves its lines by position, while the
// guides pass position 0 and give screen coordinates.
void setLine(SpriteStrip* s, f32 px, f32 py, f32 ax, f32 ay, f32 bx, f32 by) {
    if (!s) return;
    const f32 pos[4] = {px, py, 0, 0}, a[4] = {ax, ay, 0, 0}, b[4] = {bx, by, 0, 0};
    sprStripSetPos(s, pos);
    sprStripSetVertex(s, 0, a);
    sprStripSetVertex(s, 1, b);
}

}  // namespace

int emdGridSpacing(int mode) {
    static constexpr int kSpacing[5] = {0, 1, 2, 4, 8};
    return mode >= 0 && mode <= 4 ? kSpacing[mode] : 0;
}

// Before a build everything is wiped, guide colour and grid mode included. After one, the sprites,
// nodes and strips must survive, so only the scales and the grid colour return to their defaults.
void emdViewResetLook() {
    const bool built = gD.built;
    if (!built) gD = Display{};
    for (EmdViewSprite& r : gD.rec) r.scale = 1.0f;
    gridColourFromBase();
    if (built) {
        for (int i = 0; i < gD.nVert; ++i) sprStripSetColor(gD.vert[i], gD.gridColor);
        for (int i = 0; i < gD.nHoriz; ++i) sprStripSetColor(gD.horiz[i], gD.gridColor);
    }
}

// emdOpen gets here even when the layers failed to open; the check keeps the display from being
// built on missing textures. The built flag then lets emdViewShow work.
void emdViewBuildIfOpen() {
    if (!emdIsOpen()) return;
    emdViewBuild();
    gD.built = 1;
}

// The order of creation forms the bracket: the scissor to rect 0, the canvas and preview, the
// lines, the scissor reset, then the other two sprites. They share one depth, so keep new items on
// the right side of the scissor nodes.
void emdViewBuild() {
    for (int n = 0; n < 5; ++n) {
        EmdViewSprite& r = gD.rec[n];
        EmdRect v{};
        emdViewRectGet(kRecordRect[n], &v);
        r.layer = kRecordLayer[n];
        EmdSize t{};
        emdLayerSize(r.layer, &t);
        r.cx = v.x + v.w / 2, r.cy = v.y + v.h / 2;
        r.hw = f32(t.w) / 2, r.hh = f32(t.h) / 2;
        r.rect[0] = r.cx - r.hw, r.rect[1] = r.cy - r.hh, r.rect[2] = f32(t.w), r.rect[3] = f32(t.h);
        r.uv[0] = 0, r.uv[1] = 0, r.uv[2] = t.w, r.uv[3] = t.h;
        // Zero means the record was wiped and no scale was set since, as after emdViewFree; a
        // scale chosen before the build is kept.
        if (r.scale == 0.0f) r.scale = 1.0f;
    }
    gD.node[0] = makeNode();
    gsnSetTex1(gD.node[0], 1);
    gD.node[1] = makeNode();
    EmdRect r0{};
    emdViewRectGet(0, &r0);
    const f32 scissor[4] = {r0.x, r0.y, r0.w, r0.h};
    gsnSetScissorRect(gD.node[1], scissor);
    gD.list[0] = makeList(SPR_TEXTURED);
    makeSprite(gD.list[0], gD.rec[1]);
    makeSprite(gD.list[0], gD.rec[3]);
    gD.list[1] = makeList(SPR_STRIP);
    EmdSize img{};
    emdImageSizeGet(&img);
    // Only the lines between pixels count: an image 64 wide has 63, and one a single pixel wide
    // has none.
    gD.nVert = img.w > 1 ? img.w - 1 : 0;
    gD.nHoriz = img.h > 1 ? img.h - 1 : 0;
    gD.vert = static_cast<SpriteStrip**>(emdCalloc(u32(gD.nVert + 1) * sizeof(SpriteStrip*), "the grid"));
    gD.horiz = static_cast<SpriteStrip**>(emdCalloc(u32(gD.nHoriz + 1) * sizeof(SpriteStrip*), "the grid"));
    // Losing either array drops both counts to 0, so the loops over the lines do nothing;
    // emdViewFree still frees the array that was allocated.
    if (!gD.vert || !gD.horiz) gD.nVert = gD.nHoriz = 0;
    for (int i = 0; i < gD.nVert; ++i) gD.vert[i] = makeStrip(gD.list[1], gD.gridColor);
    for (int i = 0; i < gD.nHoriz; ++i) gD.horiz[i] = makeStrip(gD.list[1], gD.gridColor);
    for (SpriteStrip*& g : gD.guide) g = makeStrip(gD.list[1], gD.guideColor);
    gD.node[2] = makeNode();
    gsnResetScissor(gD.node[2]);
    gD.list[2] = makeList(SPR_TEXTURED);
    makeSprite(gD.list[2], gD.rec[0]);
    makeSprite(gD.list[2], gD.rec[2]);
    gD.node[3] = makeNode();
    gsnReset(gD.node[3]);
    for (int n = 0; n < 5; ++n) placeSprite(gD.rec[n]);
    emdGuideLayout();
    gD.gridMode = 0;
    emdGridShow();
    emdGridLayout();
}

void emdViewShow() {
    if (!gD.built) return;
    for (SpriteList* l : gD.list) sprListSetVisible(l, 1);
    // The preview, record 3, stays hidden until emdViewShowSprite asks for it. Record 4 gets no
    // sprite in the build and is passed over by the null check.
    for (int n : {0, 1, 2, 4})
        if (gD.rec[n].sprite) sprSetVisible(gD.rec[n].sprite, 1);
    emdGridShow();
}

void emdViewShowSprite(int n, int on) {
    if (n >= 0 && n < 5 && gD.rec[n].sprite) sprSetVisible(gD.rec[n].sprite, on);
}

// Record 3 is refused because it must match the canvas; it is changed along with record 1, so the
// preview stays on the pixels it marks.
void emdViewSetScale(int n, f32 s) {
    if (n < 0 || n > 4 || n == 3) return;
    gD.rec[n].scale = s;
    placeSprite(gD.rec[n]);
    if (n == 1) {
        gD.rec[3].scale = s;
        placeSprite(gD.rec[3]);
        emdGridLayout();
    }
}

// Follows the same rule for record 3. Unlike a scale, a centre set before emdViewBuild is lost, as
// the build takes the centres from the view rects.
void emdViewSetCentre(int n, const f32* xy) {
    if (n < 0 || n > 4 || n == 3 || !xy) return;
    gD.rec[n].cx = xy[0], gD.rec[n].cy = xy[1];
    placeSprite(gD.rec[n]);
    if (n == 1) {
        emdGuideLayout();
        emdGridLayout();
        gD.rec[3].cx = xy[0], gD.rec[3].cy = xy[1];
        placeSprite(gD.rec[3]);
    }
}

// Hides everything first, so that a change of mode leaves no line of the old spacing; with mode 0
// the guides stay hidden too.
void emdGridShow() {
    for (int i = 0; i < gD.nVert; ++i) sprStripSetVisible(gD.vert[i], 0);
    for (int i = 0; i < gD.nHoriz; ++i) sprStripSetVisible(gD.horiz[i], 0);
    for (SpriteStrip* g : gD.guide) sprStripSetVisible(g, 0);
    const int a = emdGridSpacing(gD.gridMode);
    if (a <= 0) return;
    for (int i = 0; i < gD.nVert; ++i) sprStripSetVisible(gD.vert[i], i % a == a - 1);
    for (int i = 0; i < gD.nHoriz; ++i) sprStripSetVisible(gD.horiz[i], i % a == a - 1);
    for (SpriteStrip* g : gD.guide) sprStripSetVisible(g, 1);
}

// The grid keeps the same pitch across and down, as the canvas's pixels are laid out by rows.
void emdGridLayout() {
    const EmdViewSprite& r = gD.rec[1];
    const f32 s = r.scale, px = r.cx, py = r.cy;
    const f32 left = -r.hw * s, top = -r.hh * s, right = r.hw * s, bottom = r.hh * s;
    for (int i = 0; i < gD.nVert; ++i) setLine(gD.vert[i], px + f32(i + 1) * s, py, left, top, left, bottom);
    for (int i = 0; i < gD.nHoriz; ++i) setLine(gD.horiz[i], px, py + f32(i + 1) * s, left, top, right, top);
}

// The guides cross at the canvas centre and span the whole of rect 0. Zoom doesn't move them, so
// only a new centre calls for this.
void emdGuideLayout() {
    const f32 px = gD.rec[1].cx, py = gD.rec[1].cy;
    EmdRect R{};
    emdViewRectGet(0, &R);
    setLine(gD.guide[0], 0, 0, px, R.y, px, R.y + R.h);
    setLine(gD.guide[1], 0, 0, R.x, py, R.x + R.w, py);
}

// Must run before the layers close, as the sprites were given their handles. The wipe also loses
// the grid mode, the guide colour and the scales.
void emdViewFree() {
    for (GsStateNode*& n : gD.node) {
        if (n) gsnFree(n);
        n = nullptr;
    }
    for (SpriteList*& l : gD.list) {
        if (l) sprListFree(l);
        l = nullptr;
    }
    // emdFree takes a void* by reference, which these pointers can't bind to, so copies are
    // passed; the wipe below clears the originals.
    void* v = gD.vert;
    void* h = gD.horiz;
    emdFree(v);
    emdFree(h);
    gD = Display{};
}

void emdGridSetMode(int mode) {
    gD.gridMode = u8(mode < 0 || mode > 4 ? 0 : mode);
    emdGridShow();
}
int emdGridMode() { return gD.gridMode; }
void emdGuideSetColor(const u8* rgba) {
    if (!rgba) return;
    // Kept as well as applied, so that guides made by a later emdViewBuild take the colour.
    std::memcpy(gD.guideColor, rgba, 4);
    for (SpriteStrip* g : gD.guide) sprStripSetColor(g, rgba);
}
int emdGridLineVisible(int vertical, int i) {
    SpriteStrip** a = vertical ? gD.vert : gD.horiz;
    const int n = vertical ? gD.nVert : gD.nHoriz;
    return a && i >= 0 && i < n && a[i] && a[i]->visible ? 1 : 0;
}
int emdGridLineCount(int vertical) { return vertical ? gD.nVert : gD.nHoriz; }
const Sprite* emdViewSprite(int n) { return n >= 0 && n < 5 ? gD.rec[n].sprite : nullptr; }
