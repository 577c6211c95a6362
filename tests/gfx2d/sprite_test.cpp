// Sprite lists of every kind drawn through the GE over a 3D frame and probed
// at known pixels; the setters' edge cases; render-state nodes at their depth.
#include "g2d_rig.h"

#include "gfx2d/gs_state.h"
#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"

#include "console/log.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Sprites = g2d::Rig;
using g2d::near;

constexpr u8 kRed[4] = {255, 0, 0, 255}, kGreen[4] = {0, 255, 0, 255}, kBlue[4] = {0, 0, 255, 255},
             kWhite[4] = {255, 255, 255, 255};

Sprite* rectSprite(SpriteList* l, f32 x, f32 y, f32 w, f32 h, const u8* colour) {
    Sprite* s = sprListAdd(l);
    const f32 r[4] = {x, y, w, h};
    sprSetRect(s, r);
    sprSetColor(s, colour);
    return s;
}

SpriteList* listAt(u32 kind, f32 depth) {
    SpriteList* l = sprListNew();
    sprListSetKind(l, kind);
    sprListSetDepth(l, depth);
    return l;
}

// An 8888 texture whose left half is red and right half blue.
TexHandle* halves(u32 id) {
    std::vector<u32> px(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px[size_t(y * 16 + x)] = x < 8 ? 0xff0000ffu : 0xffff0000u;
    const TxhRect r{0, 0, 16, 16};
    return txhCreateFromPixels(id, 4, &r, px.data(), nullptr);
}

TEST_F(Sprites, EachKindDrawsItsColours) {
    SpriteList* flat = listAt(SPR_FLAT, 100);
    rectSprite(flat, -200, -100, 40, 40, kRed);
    SpriteList* tex = listAt(SPR_TEXTURED, 100);
    Sprite* t = rectSprite(tex, -100, -100, 32, 32, kWhite);
    TexHandle* h = halves(21000);
    ASSERT_NE(h, nullptr);
    sprSetTexture(t, h);
    SpriteList* gour = listAt(SPR_GOURAUD, 100);
    Sprite* g = rectSprite(gour, 0, -100, 64, 64, kWhite);
    const u8 corners[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    sprSetCornerColors(g, corners);
    SpriteList* texg = listAt(SPR_TEXTURED_GOURAUD, 100);
    Sprite* tg = rectSprite(texg, 100, -100, 32, 32, kWhite);
    sprSetTexture(tg, h);
    const u8 half[4][4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {128, 128, 128, 255}, {128, 128, 128, 255}};
    sprSetCornerColors(tg, half);
    SpriteList* strips = listAt(SPR_STRIP, 100);
    SpriteStrip* st = sprListAddStrip(strips, 2);
    ASSERT_NE(st, nullptr);
    const f32 line[2][4] = {{-100, 50, 0, 0}, {100, 50, 0, 0}};
    sprStripSetVertices(st, 2, line);
    sprStripSetColor(st, kGreen);
    sprStripSetVisible(st, 1);

    const u32 shown = frame();
    EXPECT_TRUE(near(atCentred(shown, -180, -80), 255, 0, 0));
    EXPECT_TRUE(near(atCentred(shown, -159, -80), 0, 0, 0));       // right of the flat sprite
    EXPECT_TRUE(near(atCentred(shown, -96, -90), 255, 0, 0));      // texture, left half
    EXPECT_TRUE(near(atCentred(shown, -72, -90), 0, 0, 255));      // right half
    EXPECT_TRUE(near(atCentred(shown, 1, -99), 255, 0, 0, 24));    // gouraud corners
    EXPECT_TRUE(near(atCentred(shown, 62, -99), 0, 255, 0, 24));
    EXPECT_TRUE(near(atCentred(shown, 1, -38), 0, 0, 255, 24));
    EXPECT_TRUE(near(atCentred(shown, 104, -98), 255, 0, 0, 24));  // texture times corner colour
    EXPECT_TRUE(near(atCentred(shown, 104, -70), 128, 0, 0, 24));
    EXPECT_TRUE(near(atCentred(shown, 0, 50), 0, 255, 0));         // the strip
    EXPECT_TRUE(near(atCentred(shown, 0, 52), 0, 0, 0));
    for (SpriteList* l : {flat, tex, gour, texg, strips}) sprListFree(l);
    txhRelease(h);
}

TEST_F(Sprites, PivotScaleAndRotation) {
    SpriteList* l = listAt(SPR_FLAT, 100);
    // A 40 x 10 bar turned a quarter about its centre stands upright.
    Sprite* bar = rectSprite(l, 0, 0, 40, 10, kRed);
    const f32 pos[4] = {-120, 0, 0, 0}, quarter[3] = {0, 0, 1.5707964f};
    sprSetPos(bar, pos);
    sprSetPivot(bar, 1);
    sprSetRotation(bar, quarter);
    // About the position (pivot 0) the same turn swings it below the position.
    Sprite* swing = rectSprite(l, 0, 0, 40, 10, kGreen);
    const f32 pos2[4] = {0, -60, 0, 0};
    sprSetPos(swing, pos2);
    sprSetRotation(swing, quarter);
    // Scaled twice about its position.
    Sprite* big = rectSprite(l, 0, 0, 10, 10, kBlue);
    const f32 pos3[4] = {100, 0, 0, 0}, twice[4] = {2, 2, 1, 1};
    sprSetPos(big, pos3);
    sprSetScale(big, twice);
    const u32 shown = frame();
    EXPECT_TRUE(near(atCentred(shown, -100, 20), 255, 0, 0));    // centre (20, 5) from the position
    EXPECT_TRUE(near(atCentred(shown, -100, -12), 255, 0, 0));
    EXPECT_TRUE(near(atCentred(shown, -112, 5), 0, 0, 0));       // the unturned bar's left end
    EXPECT_TRUE(near(atCentred(shown, -5, -30), 0, 255, 0));
    EXPECT_TRUE(near(atCentred(shown, 20, -55), 0, 0, 0));
    EXPECT_TRUE(near(atCentred(shown, 118, 18), 0, 0, 255));
    EXPECT_TRUE(near(atCentred(shown, 121, 5), 0, 0, 0));
    sprListFree(l);
}

TEST_F(Sprites, TwoDLayerDepthTestsAgainstTheThreeDPicture) {
    // A green 3D square at view depth 1000; red 2D in front at 300, blue behind at 2000.
    SpriteList* front = listAt(SPR_FLAT, 300);
    rectSprite(front, -60, -10, 40, 20, kRed);
    SpriteList* back = listAt(SPR_FLAT, 2000);
    rectSprite(back, 20, -10, 40, 20, kBlue);
    SpriteList* over = listAt(SPR_FLAT, 2000);
    sprListSetLayer(over, 1);
    rectSprite(over, -10, 60, 20, 20, kWhite);
    const u32 shown = frame([] { square3d(400, 1000, 0xff00ff00u); });
    EXPECT_TRUE(near(atCentred(shown, -40, 0), 255, 0, 0));
    EXPECT_TRUE(near(atCentred(shown, 40, 0), 0, 255, 0));   // behind the 3D picture
    EXPECT_TRUE(near(atCentred(shown, 0, 0), 0, 255, 0));
    // Layer 1, drawn last, still depth-tests: its far sprite loses to the square.
    EXPECT_TRUE(near(atCentred(shown, 0, 70), 0, 255, 0));
    for (SpriteList* l : {front, back, over}) sprListFree(l);
}

TEST_F(Sprites, ListsDrawInDepthOrderWithinALayer) {
    SpriteList* a = listAt(SPR_FLAT, 300);
    rectSprite(a, -20, -20, 40, 40, kRed);
    SpriteList* b = listAt(SPR_FLAT, 200);
    rectSprite(b, 0, 0, 40, 40, kBlue);
    const u32 shown = frame();
    EXPECT_TRUE(near(atCentred(shown, 10, 10), 0, 0, 255));   // nearer list drawn over
    EXPECT_TRUE(near(atCentred(shown, -10, -10), 255, 0, 0));
    // Invisible lists and sprites are not drawn; a textured list without a texture draws nothing.
    sprListSetVisible(b, 0);
    sprSetVisible(static_cast<Sprite*>(sprListGetAt(a, 0)), 0);
    SpriteList* t = listAt(SPR_TEXTURED, 100);
    rectSprite(t, -100, -100, 20, 20, kWhite);
    const u32 second = frame();
    EXPECT_TRUE(near(atCentred(second, 10, 10), 0, 0, 0));
    EXPECT_TRUE(near(atCentred(second, -10, -10), 0, 0, 0));
    EXPECT_TRUE(near(atCentred(second, -90, -90), 0, 0, 0));
    for (SpriteList* l : {a, b, t}) sprListFree(l);
}

TEST_F(Sprites, SettersChangeOnlyWhatDiffersAndIndicesAreChecked) {
    SpriteList* l = sprListNewManual();
    EXPECT_EQ(l->node, nullptr);
    Sprite* s = sprListAdd(l);
    s->dirty = 0;
    const f32 noScale[4] = {1, 1, 2, 1};
    sprSetScale(s, noScale);
    EXPECT_EQ(s->scaled, 0);
    EXPECT_EQ(s->dirty, 0);
    u8 c[4] = {255, 255, 255, 255};
    sprSetCornerColor(s, 2, kRed);
    s->dirty = 0;
    sprSetColor(s, c);   // corner 0 already white
    EXPECT_EQ(s->dirty, 0);
    EXPECT_EQ(s->colours[2][1], 0);
    sprSetCornerColor(s, 4, kRed);
    sprSetCornerAlpha(s, -1, 3);
    EXPECT_EQ(s->dirty, 0);
    sprListAdd(l);
    EXPECT_EQ(sprListGetAt(l, 2), nullptr);
    EXPECT_EQ(sprListGetAt(l, -1), nullptr);
    EXPECT_EQ(sprListGetAt(l, 0), s);
    EXPECT_EQ(sprListSetDepth(l, 40), 0.0f);
    l->dirty = 0;
    EXPECT_EQ(sprListSetDepth(l, 40), 40.0f);
    EXPECT_EQ(l->dirty, 0);
    EXPECT_EQ(sprListGetLayer(nullptr), 5);
    // Strips have at least two vertices and are hidden until shown; a list of sprites takes no strip.
    EXPECT_EQ(sprListAddStrip(l, 3), nullptr);
    sprListSetKind(l, SPR_STRIP);
    EXPECT_EQ(l->kind, SPR_FLAT);
    sprListSetKind(l, 9);
    EXPECT_EQ(l->kind, SPR_FLAT);
    SpriteStrip* st = sprStripNew(1);
    EXPECT_EQ(st->count, 2);
    EXPECT_EQ(st->visible, 0);
    sprStripFree(st);
    sprListFree(l);
}

TEST_F(Sprites, TextureCoordinatesAndHalvedColours) {
    SpriteList* l = sprListNewManual();
    Sprite* s = sprListAdd(l);
    std::vector<u8> px(256 * 2, 0), pal(1024, 255);
    const TxhRect r{0, 0, 256, 2};
    TexHandle* h = txhCreateFromPixels(21001, 2, &r, px.data(), pal.data());
    sprSetTexture(s, h);
    const s16 uv[4][2] = {{128, 0}, {1, 0}, {0, 1}, {256, 2}};
    sprSetUvCorners(s, uv);
    f32 norm[4][3];
    sprGetUvNorm(s, norm);
    EXPECT_EQ(norm[0][0], 0.5f);
    EXPECT_NEAR(norm[1][0], 0.00391f, 1e-6f);
    EXPECT_EQ(norm[3][1], 1.0f);
    sprSetTexture(s, nullptr);
    EXPECT_EQ(sprGetTexture(s), h);
    const u8 grey[4] = {255, 100, 7, 255};
    sprSetColor(s, grey);
    sprListUpdate(l);
    EXPECT_EQ(s->ps2[0].rgba[0], 128);
    EXPECT_EQ(s->ps2[0].rgba[1], 50);
    EXPECT_EQ(s->ps2[0].rgba[2], 3);
    EXPECT_EQ(s->ps2[0].one, 1.0f);
    sprListFree(l);
    txhRelease(h);
}

// A texture freed by its owner while a sprite still shows it: the sprite
// draws nothing and says so once, and a later texture in the same place is
// not drawn by the old reference.
int lostLines() {
    const auto lines = logCaptured();
    return int(std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("gfx2d: sprite at") != std::string::npos; }));
}

TEST_F(Sprites, AFreedTextureIsNotDrawnAndItsPlaceIsNotInherited) {
    logCapture(true);
    logClearCaptured();
    SpriteList* l = listAt(SPR_TEXTURED_GOURAUD, 100);
    Sprite* s = rectSprite(l, -100, -100, 32, 32, kWhite);
    SpriteList* other = listAt(SPR_TEXTURED, 100);
    Sprite* keeps = rectSprite(other, 60, -100, 32, 32, kWhite);
    TexHandle* h = halves(21010);
    ASSERT_NE(h, nullptr);
    sprSetTexture(s, h);
    sprSetTexture(keeps, h);
    txhAcquire(h->texture);   // a second use: one release leaves the texture
    EXPECT_EQ(txhRelease(h), 0);
    EXPECT_TRUE(near(atCentred(frame(), -96, -90), 255, 0, 0));

    const TexRef before = txhRef(h);
    EXPECT_EQ(txhRelease(h), 1);
    EXPECT_EQ(sprGetTexture(s), nullptr);
    f32 norm[4][3] = {};
    sprGetUvNorm(s, norm);
    EXPECT_EQ(norm[3][0], 0.0f);
    // The same id again, green, most likely in the freed handle's memory and table entry.
    const std::vector<u32> px(16 * 16, 0xff00ff00u);
    const TxhRect r{0, 0, 16, 16};
    TexHandle* g = txhCreateFromPixels(21010, 4, &r, px.data(), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(txhRef(g).slot, before.slot);
    EXPECT_NE(txhRef(g).serial, before.serial);
    for (int i = 0; i < 2; ++i) {
        const u32 shown = frame();
        EXPECT_TRUE(near(atCentred(shown, -96, -90), 0, 0, 0));
        EXPECT_TRUE(near(atCentred(shown, 64, -90), 0, 0, 0));
    }
    EXPECT_EQ(lostLines(), 2);   // once per sprite, not per frame
    EXPECT_TRUE(logContains("gfx2d: sprite at (-100, -100): its texture was freed, not drawn"));

    // Taking the new texture draws it again; a handle freed before it is given
    // leaves the sprite without texture; clearing draws nothing and logs nothing.
    sprSetTexture(s, g);
    EXPECT_TRUE(near(atCentred(frame(), -96, -90), 0, 255, 0));
    TexHandle* gone = halves(21014);
    txhRelease(gone);
    sprSetTexture(keeps, g);
    sprSetTexture(keeps, gone);
    EXPECT_EQ(sprGetTexture(keeps), nullptr);
    EXPECT_TRUE(logContains("gfx2d: a freed texture handle given to a sprite: no texture"));
    EXPECT_TRUE(near(atCentred(frame(), 64, -90), 0, 0, 0));
    sprClearTexture(s);
    sprClearTexture(keeps);
    logClearCaptured();
    EXPECT_TRUE(near(atCentred(frame(), -96, -90), 0, 0, 0));
    EXPECT_EQ(lostLines(), 0);
    sprListFree(l);
    sprListFree(other);
    txhRelease(g);
    logCapture(false);
}

TEST_F(Sprites, ReferencesResolveOnlyToLiveHandles) {
    EXPECT_EQ(txhRef(nullptr).serial, 0u);
    EXPECT_EQ(txhDeref({}), nullptr);
    EXPECT_EQ(txhDeref({9999, 1}), nullptr);
    TexHandle* a = halves(21011);
    TexHandle* b = halves(21012);
    EXPECT_EQ(txhDeref(txhRef(a)), a);
    EXPECT_EQ(txhDeref(txhRef(b)), b);
    EXPECT_NE(txhRef(a).slot, txhRef(b).slot);
    const TexRef ra = txhRef(a);
    EXPECT_EQ(txhRelease(a), 1);
    EXPECT_EQ(txhDeref(ra), nullptr);
    EXPECT_EQ(txhRelease(a), 0);   // a second release frees nothing twice
    EXPECT_EQ(txhDeref(txhRef(b)), b);
    // A start-up reset forgets every handle: earlier references stay dead.
    const TexRef rb = txhRef(b);
    txhResetLists();
    EXPECT_EQ(txhDeref(rb), nullptr);
    TexHandle* c = halves(21013);
    EXPECT_EQ(txhDeref(rb), nullptr);
    EXPECT_EQ(txhDeref(txhRef(c)), c);
}

TEST_F(Sprites, ScissorValuesFromRectanglesAndCorners) {
    GsStateNode* n = gsnNew();
    struct { f32 r[4]; u32 lo, hi; } rects[] = {
        {{-240, -136, 480, 272}, 0 | 479u << 16, 0 | 271u << 16},
        {{-100, -50, 200, 100}, 140 | 339u << 16, 86 | 185u << 16},
        {{-300, -20, 100, 40}, 0 | 39u << 16, 116 | 155u << 16},   // partly off the left edge
        {{200, 100, 100, 100}, 440 | 479u << 16, 236 | 271u << 16},
    };
    for (auto& c : rects) {
        gsnSetScissorRect(n, c.r);
        EXPECT_EQ(n->regs[GS_SCISSOR].lo, c.lo);
        EXPECT_EQ(n->regs[GS_SCISSOR].hi, c.hi);
    }
    const s16 corners[4] = {-10, -10, 9, 9};
    gsnSetScissorI(n, corners);
    EXPECT_EQ(n->regs[GS_SCISSOR].lo, 230u | 249u << 16);
    EXPECT_EQ(n->regs[GS_SCISSOR].hi, 126u | 145u << 16);
    EXPECT_EQ(n->setBits, 1u << GS_SCISSOR);
    gsnResetTest(n);
    EXPECT_EQ(n->setBits, (1u << GS_SCISSOR) | (1u << GS_TEST));
    EXPECT_EQ(n->regs[GS_TEST].lo, 0x5000du);
    gsnReset(n);
    EXPECT_EQ(n->setBits, 0x3f);
    gsnFree(n);
}

TEST_F(Sprites, StateNodesTakeEffectForWhatIsNearerInTheirLayer) {
    // A clip to the left half at depth 150: the list at 100 (after it) is clipped,
    // the list at 200 (before it) is not; layer 1 starts again from the defaults.
    GsStateNode* clip = gsnNewAuto();
    gsnSetDepth(clip, 150);
    const f32 half[4] = {-240, -136, 240, 272};
    gsnSetScissorRect(clip, half);
    SpriteList* nearer = listAt(SPR_FLAT, 100);
    rectSprite(nearer, -20, -60, 40, 20, kRed);
    SpriteList* farther = listAt(SPR_FLAT, 200);
    rectSprite(farther, -20, 0, 40, 20, kBlue);
    SpriteList* other = listAt(SPR_FLAT, 100);
    sprListSetLayer(other, 1);
    rectSprite(other, -20, 60, 40, 20, kGreen);
    // An owner-drawn node sends nothing before a setter.
    GsStateNode* blank = gsnNew();
    rqEnqueue(blank->entry, 0, kGsnEntrySize, 120);
    u32 shown = frame();
    EXPECT_TRUE(near(atCentred(shown, -10, -50), 255, 0, 0));
    EXPECT_TRUE(near(atCentred(shown, 10, -50), 0, 0, 0));
    EXPECT_TRUE(near(atCentred(shown, 10, 10), 0, 0, 255));
    EXPECT_TRUE(near(atCentred(shown, 10, 70), 0, 255, 0));
    // An inactive self-updating node is not queued.
    gsnSetActive(clip, 0);
    shown = frame();
    EXPECT_TRUE(near(atCentred(shown, 10, -50), 255, 0, 0));
    for (SpriteList* l : {nearer, farther, other}) sprListFree(l);
    gsnFree(clip);
    gsnFree(blank);
}

}  // namespace
