// The emblem editor on small pictures: slots, coordinates, tools, transforms,
// undo, palette work, capture and the zoomed display.
#include "console/ge/ge.h"
#include "gfx2d/g2d_rig.h"

#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/texture_manager.h"
#include "screens/misc/emblem_editor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr u32 kSourceId = 0xCF01, kSwatchId = 0xCF02;

struct Editor : g2d::Rig {
    int w = 8, h = 8;
    std::vector<u8> pal = std::vector<u8>(1024);

    void SetUp() override {
        g2d::Rig::SetUp();
        for (int i = 0; i < 256; ++i) pal[4 * i] = u8(i), pal[4 * i + 1] = u8(255 - i), pal[4 * i + 3] = 255;
    }
    void TearDown() override {
        emdClose();
        g2d::Rig::TearDown();
    }
    void texture(u32 id, int tw, int th, const std::vector<u8>& px) {
        txhReleaseById(id);
        TexImage* t = txmCreate(nullptr, id, kTexKindT8, tw, th);
        ASSERT_NE(t, nullptr);
        txmSetPixels(t, px.data());
        txmWriteClut(t, pal.data());
        ASSERT_NE(txhAcquire(t), nullptr);
    }
    // An editor over a w x h source of index `fill`, the canvas area 128 x 128 at the screen's centre.
    void open(int iw, int ih, u8 fill = 0) {
        w = iw, h = ih;
        texture(kSourceId, w, h, std::vector<u8>(size_t(w * h), fill));
        texture(kSwatchId, 16, 16, std::vector<u8>(256));
        emdReset();
        emdLayerSetTexture(0, kSourceId);
        emdLayerSetTexture(2, kSwatchId);
        emdImageSizeSet({s16(w), s16(h)});
        const EmdRect r0{-64, -64, 128, 128}, r1{100, -100, 64, 64}, r2{100, 0, 16, 16};
        emdViewRectSet(0, &r0);
        emdViewRectSet(1, &r1);
        emdViewRectSet(2, &r2);
        EmdRange all{0, 255};
        emdPalRangeSet(&all);
        ASSERT_EQ(emdOpen(), 1);
        emdStart();
    }
    u8* canvas() { return emdLayerPixels(1); }
    // A layer's picture as rows of '.' (0) and '#' (anything else).
    std::string picture(int layer) {
        std::string s;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) s += emdLayerPixels(layer)[y * w + x] ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    void clearPreview() { std::memset(emdLayerPixels(3), 0, size_t(w * h)); }
    void pointAt(int px, int py) {
        EmdPoint s{};
        emdPixelToScreen({s16(px), s16(py)}, &s);
        emdCursorSet(s);
        EmdPoint back{};
        emdCursorPixel(&back);
        ASSERT_EQ(back.x, px);
        ASSERT_EQ(back.y, py);
    }
};

TEST(EmblemSlots, ModesAndTheRunner) {
    emdCmdTableClear();
    static int runs;
    runs = 0;
    emdCmdSetFunc(2, [] {
        ++runs;
        emdCmdDec(2);
    });
    emdCmdSet(2, 7);
    emdCmdSetMode(2, 1);   // from stopped: the stale state goes
    EXPECT_EQ(emdCmdGet(2), 0);
    emdCmdSet(2, 2);
    emdCmdSetMode(2, 1);   // running: kept
    EXPECT_EQ(emdCmdGet(2), 2);
    emdCmdSetMode(2, 0);   // busy: keeps running until the state is 0
    emdCmdRunAll();
    EXPECT_EQ(emdCmdSlot(2)->mode, 1);
    emdCmdRunAll();
    EXPECT_EQ(emdCmdSlot(2)->mode, 0);
    EXPECT_EQ(runs, 2);
    emdCmdRunAll();
    EXPECT_EQ(runs, 2);
    emdCmdSetMode(2, 3);   // held: not run
    emdCmdSet(2, 5);
    emdCmdRunAll();
    EXPECT_EQ(runs, 2);
    emdCmdSetMode(2, 9);
    EXPECT_EQ(emdCmdSlot(2)->mode, 3);
    EXPECT_EQ(emdCmdSlot(2)->requested, 9);
    emdCmdTableClear();
}

TEST_F(Editor, CursorMappingClampAndRanges) {
    open(64, 64);
    emdZoomSet(3);
    EmdPoint p{};
    emdCursorToPixel({-1, 0}, &p);   // the canvas centre is (0, 0)
    EXPECT_EQ(p.x, 31);
    emdCursorToPixel({74, 0}, &p);
    EXPECT_EQ(p.x, 40);
    emdCursorToPixel({0, -9}, &p);
    EXPECT_EQ(p.y, 30);
    EmdPoint s{};
    emdPixelToScreen({40, 33}, &s);
    EXPECT_EQ(s.x, 74);
    EXPECT_EQ(s.y, 8);
    EmdPoint a{-5, 70}, b{80, -3};
    emdViewClamp(&a, &b);
    EmdPoint lo{}, hi{};
    emdClipGet(&lo, &hi);
    EXPECT_EQ(lo.x, 0); EXPECT_EQ(lo.y, 0); EXPECT_EQ(hi.x, 63); EXPECT_EQ(hi.y, 63);
    EXPECT_EQ(a.x, 0); EXPECT_EQ(a.y, 63);
    EmdRange r{200, 10};
    emdPalRangeSet(&r);
    EXPECT_EQ(r.low, 10); EXPECT_EQ(r.high, 200); EXPECT_EQ(emdPalRangeCount(), 191);
    emdBgColorSet(5);
    EXPECT_EQ(emdBgColorGet(), 0);
    emdBgColorSet(20);
    EXPECT_EQ(emdBgColorGet(), 20);
    // Outside the picture reads give 0 and writes are dropped.
    EXPECT_EQ(emdPixelGet(1, {64, 0}), 0);
    emdPixelSet(1, {-1, 0}, 9);
    emdPixelSet(1, {0, 64}, 9);
    EXPECT_EQ(emdPixelGet(1, {0, 0}), 0);
}

TEST_F(Editor, OpenRefusesAMissingOrSmallSource) {
    open(8, 8);
    emdClose();
    texture(kSourceId, 4, 4, std::vector<u8>(16));
    emdReset();
    emdLayerSetTexture(0, kSourceId);
    emdLayerSetTexture(2, kSwatchId);
    emdImageSizeSet({8, 8});
    EXPECT_EQ(emdOpen(), 0);
    emdLayerSetTexture(0, 0xCF0F);   // not there
    EXPECT_EQ(emdOpen(), 0);
    EXPECT_EQ(emdLayerPixels(1), nullptr);
}

TEST_F(Editor, ShapesAgainstHandDrawnGrids) {
    open(8, 8);
    struct { int tool; EmdPoint a, b; const char* want; } cases[] = {
        {4, {0, 0}, {3, 3}, "#.......\n.#......\n..#.....\n...#....\n........\n........\n........\n........\n"},
        {6, {0, 0}, {0, 0}, "###.....\n###.....\n###.....\n........\n........\n........\n........\n........\n"},
        // Radius 3 walks to the corner before it turns: even and odd widths.
        {2, {0, 0}, {6, 6}, "#######.\n#.....#.\n#.....#.\n#.....#.\n#.....#.\n#.....#.\n#######.\n........\n"},
        {2, {0, 0}, {7, 6}, "########\n#......#\n#......#\n#......#\n#......#\n#......#\n########\n........\n"},
        {3, {0, 0}, {6, 6}, "#######.\n#######.\n#######.\n#######.\n#######.\n#######.\n#######.\n........\n"},
        {3, {0, 0}, {1, 3}, "##......\n##......\n##......\n##......\n........\n........\n........\n........\n"},
        {0, {1, 1}, {3, 2}, "........\n.###....\n.###....\n........\n........\n........\n........\n........\n"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.tool);
        clearPreview();
        emdShapeBegin(c.tool);
        emdShapeSetPoints(c.a, c.b);
        switch (c.tool) {
        case 0: emdRectDraw(); break;
        case 2: emdEllipseSetup(); break;
        case 3: emdEllipseFill(); break;
        default: emdLineDraw(); break;
        }
        EXPECT_EQ(picture(3), c.want);
        emdCmdClear(EMD_SLOT_SHAPE);
    }
}

// The shape tool over frames: anchor, preview, finish, applied next frame.
TEST_F(Editor, ShapeToolPaintsWithThePen) {
    open(8, 8);
    emdCmdSetMode(EMD_SLOT_SHAPE, 1);
    emdPenColorSet(7);
    emdShapeBegin(4);
    pointAt(1, 1);
    emdShapeAnchor();
    pointAt(1, 5);
    emdFrame();
    EXPECT_EQ(emdLayerPixels(3)[5 * 8 + 1], 2);
    EXPECT_EQ(canvas()[5 * 8 + 1], 0);
    emdShapeFinish();
    emdFrame();
    for (int y = 1; y <= 5; ++y) EXPECT_EQ(canvas()[y * 8 + 1], 7) << y;
    EXPECT_EQ(emdCmdGet(EMD_SLOT_SHAPE), 0);
}

TEST_F(Editor, FillFollowsPaletteColours) {
    open(8, 8);
    // Index 9 looks like index 1; column 4 is a wall of index 2.
    std::memcpy(emdLayerPalette(2) + 36, emdLayerPalette(2) + 4, 4);
    for (int y = 0; y < 8; ++y) canvas()[y * 8 + 4] = 2, canvas()[y * 8 + 1] = 9, canvas()[y * 8 + 0] = 1;
    for (int y = 0; y < 8; ++y) canvas()[y * 8 + 2] = canvas()[y * 8 + 3] = 1;
    canvas()[7 * 8 + 3] = 0;   // another colour
    emdCmdSetMode(EMD_SLOT_FILL, 1);
    EmdPoint a{0, 0}, b{7, 6};
    emdViewClamp(&a, &b);   // the last row lies outside the clip
    emdPenColorSet(5);
    pointAt(0, 0);
    ASSERT_EQ(emdFillStart(), 1);
    EXPECT_EQ(emdCmdGet(EMD_SLOT_FILL), 2);
    emdFrame();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas()[y * 8 + x], 5) << x << "," << y;
    EXPECT_EQ(canvas()[7 * 8 + 0], 1);   // outside the clip
    EXPECT_EQ(canvas()[0 * 8 + 5], 0);   // beyond the wall
    // A pen colour that looks like the target fills nothing.
    emdPenColorSet(9);
    pointAt(0, 7);
    emdFillStart();
    EXPECT_EQ(emdCmdGet(EMD_SLOT_FILL), 0);
}

TEST_F(Editor, ShiftCopyFlipAndTurns) {
    open(8, 8);
    canvas()[7] = 3;   // row 0, last column
    emdCmdSetMode(EMD_SLOT_SHIFT, 1);
    emdCmdSet(EMD_SLOT_SHIFT, 0x20);   // right: wraps to column 0
    emdFrame();
    EXPECT_EQ(canvas()[0], 3);
    emdCmdSet(EMD_SLOT_SHIFT, 0x03);   // up wins over down: to the last row
    emdFrame();
    EXPECT_EQ(canvas()[7 * 8], 3);

    // A 3 x 5 selection at (2, 1)-(4, 5): a quarter turn lies at (1, 2)-(5, 4).
    std::memset(canvas(), 0, 64);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) canvas()[(1 + r) * 8 + 2 + c] = u8(10 + r * 3 + c);
    const std::vector<u8> orig(canvas(), canvas() + 64);
    emdCmdSetMode(EMD_SLOT_ROT, 1);
    pointAt(2, 1);
    emdRotBegin();
    pointAt(4, 5);
    emdRotGrab();
    emdRotSet(2);
    emdFrame();
    s16 rr[4];
    emdRotRect(rr);
    EXPECT_EQ(rr[0], 1); EXPECT_EQ(rr[1], 2); EXPECT_EQ(rr[2], 5); EXPECT_EQ(rr[3], 4);
    EXPECT_EQ(canvas()[(2 + 2) * 8 + 1], 10);   // (r 0, c 0) to (x0' + 0, y0' + w - 1)
    emdRotSet(1);
    emdFrame();
    const std::vector<u8> half(canvas(), canvas() + 64);
    emdRotSet(0);
    emdFrame();
    EXPECT_TRUE(std::equal(orig.begin(), orig.end(), canvas()));
    emdRotEnd();

    // Flip bits 3 equal the half turn.
    emdCmdSetMode(EMD_SLOT_COPY, 1);
    emdCopySetMode(2);
    pointAt(2, 1);
    emdCopyBegin();
    pointAt(4, 5);
    emdCopyGrab();
    emdCopyFlip(3);
    emdFrame();
    EXPECT_TRUE(std::equal(half.begin(), half.end(), canvas()));
    emdCopyEnd();

    // Move leaves the background where the selection was; the copy follows the cursor.
    std::memcpy(canvas(), orig.data(), 64);
    emdCopySetMode(1);
    pointAt(2, 1);
    emdCopyBegin();
    pointAt(4, 5);
    emdCopyGrab();
    pointAt(5, 0);
    emdFrame();
    EXPECT_EQ(canvas()[1 * 8 + 2], 0);
    EXPECT_EQ(canvas()[0 * 8 + 5], 10);
    EXPECT_EQ(canvas()[4 * 8 + 7], 24);
    emdCopyEnd();
    emdCopySetMode(0);
    std::memcpy(canvas(), orig.data(), 64);
    pointAt(2, 1);
    emdCopyBegin();
    pointAt(4, 5);
    emdCopyGrab();
    pointAt(0, 0);
    emdFrame();
    EXPECT_EQ(canvas()[0], 10);
    EXPECT_EQ(canvas()[5 * 8 + 4], 24);   // the source stays
}

TEST_F(Editor, UndoPairs) {
    open(8, 8);
    emdCmdSetMode(EMD_SLOT_UNDO, 1);
    canvas()[0] = 4;
    emdUndoRequest(3);   // swap before any save: the cleared pair
    emdFrame();
    EXPECT_EQ(canvas()[0], 0);
    emdUndoRequest(3);
    emdFrame();
    EXPECT_EQ(canvas()[0], 4);
    emdUndoRequest(1);
    emdFrame();
    emdUndoRequest(3);   // right after a save: unchanged
    emdFrame();
    EXPECT_EQ(canvas()[0], 4);
    canvas()[0] = 6;
    emdUndoRequest(2);
    emdFrame();
    EXPECT_EQ(canvas()[0], 4);
}

TEST_F(Editor, GradientAndCompaction) {
    open(8, 8);
    emdCmdSetMode(EMD_SLOT_PAL, 1);
    const u8 a[4] = {0, 0, 0, 255}, b[4] = {100, 200, 40, 255};
    std::memcpy(emdLayerPalette(1) + 40, a, 4);
    std::memcpy(emdLayerPalette(1) + 56, b, 4);
    emdPalGradientRequest();
    emdPalPickFirst(10);
    emdPalPickSecond(14);
    emdFrame();
    const u8 want[3][4] = {{25, 50, 10, 255}, {50, 100, 20, 255}, {75, 150, 30, 255}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::memcmp(emdLayerPalette(1) + 4 * (11 + i), want[i], 4), 0) << i;
        EXPECT_EQ(std::memcmp(emdLayerPalette(2) + 4 * (11 + i), want[i], 4), 0) << i;
    }
    EXPECT_EQ(emdPenColorGet(), 14);
    // Writes stop at the range's end.
    EmdRange r{0, 3};
    emdPalRangeSet(&r);
    const u8 three[12] = {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255};
    emdPalWriteRange(9, 3, three);
    emdFrame();
    EXPECT_EQ(emdLayerPalette(2)[12], 1);    // entry 3
    EXPECT_EQ(emdLayerPalette(2)[16], 4);    // entry 4 untouched
    // Compaction: entries 1 and 3 hold one colour; the canvas uses 2, 3 and 1.
    const u8 cols[4][4] = {{90, 0, 0, 255}, {50, 5, 5, 255}, {20, 0, 0, 255}, {50, 5, 5, 255}};
    for (int i = 0; i < 4; ++i) std::memcpy(emdLayerPalette(2) + 4 * i, cols[i], 4);
    std::memset(canvas(), 2, 64);
    canvas()[1] = 3, canvas()[2] = 1;
    emdPalCompactRequest();
    emdFrame();
    EXPECT_EQ(emdPalUsedCount(), 2);
    EXPECT_EQ(canvas()[0], 0);   // (20, 0, 0) sorts first
    EXPECT_EQ(canvas()[1], 1);
    EXPECT_EQ(canvas()[2], 1);
    EXPECT_EQ(emdLayerPalette(1)[0], 20);
    EXPECT_EQ(emdLayerPalette(1)[4], 50);
}

TEST(EmblemCapture, AlphaRecovery) {
    const u8 grey[4][4] = {{160, 160, 160, 128}, {100, 50, 20, 128}, {40, 40, 40, 128}, {80, 80, 80, 128}};
    const u8 black[4][4] = {{0, 0, 0, 128}, {100, 50, 20, 128}, {60, 40, 40, 128}, {0, 0, 0, 128}};
    u8 out[4][4];
    emdCaptureAlpha(&grey[0][0], &black[0][0], &out[0][0], 4);
    const u8 want0[4] = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(out[0], want0, 4), 0);
    EXPECT_EQ(std::memcmp(out[1], grey[1], 4), 0);   // the same in both
    EXPECT_EQ(out[2][3], 127);   // a brighter black capture stays opaque
    EXPECT_EQ(out[3][3], 63);    // half seen through: 255 - 127.5
    EXPECT_EQ(out[3][0], 0);
}

TEST_F(Editor, CaptureOfARectangle) {
    emdCaptureReset();
    // A red square of 20 x 20 at the top-left of a 100 x 60 rectangle at (50, 40).
    SpriteList* l = sprListNew();
    sprListSetKind(l, SPR_FLAT);
    sprListSetDepth(l, 10.0f);
    Sprite* s = sprListAdd(l);
    const u8 red[4] = {248, 0, 0, 255};
    const f32 pos[4] = {50 - 240, 40 - 136, 0, 0}, rect[4] = {0, 0, 20, 20};
    sprSetColor(s, red), sprSetPos(s, pos), sprSetRect(s, rect), sprSetVisible(s, 1);
    emdBackdropSetLayer(sprListGetLayer(l), 100.0f);
    const s16 src[4] = {50, 40, 100, 60};
    emdCaptureSetRect(src);
    emdCaptureSetTexId(0xCF03);
    struct { EmdSize size; int texW, texH; } cases[] = {{{100, 60}, 128, 64}, {{50, 30}, 64, 32}};
    for (auto c : cases) {
        SCOPED_TRACE(c.texW);
        emdCaptureSetSize(c.size);
        ge::setDraw(c.texW == 64);   // a run without drawing draws once the capture begins
        int r = 0;
        for (int n = 0; n < 40 && r == 0; ++n) {
            r = emdCaptureStep();
            frame();
            emdSelMaskUpdate();
        }
        ASSERT_EQ(r, 1);
        EXPECT_TRUE(ge::drawing());
        TexHandle* t = txhFind(0xCF03);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(txhGetWidth(t), c.texW);
        EXPECT_EQ(txhGetHeight(t), c.texH);
        std::vector<u8> px(size_t(c.texW * c.texH)), pal(1024);
        const TexRect tr{0, 0, s16(c.texW), s16(c.texH)};
        txmReadPixels(t->texture, px.data(), &tr);
        txmReadClut(t->texture, pal.data());
        auto colour = [&](int x, int y) { return pal.data() + 4 * px[size_t(y * c.texW + x)]; };
        EXPECT_GE(colour(2, 2)[0], 232);
        EXPECT_EQ(colour(2, 2)[3], 255);
        EXPECT_EQ(colour(c.size.w / 2, c.size.h / 2)[3], 0);   // the backdrop alone
        EXPECT_EQ(colour(c.texW - 1, 0)[3], 0);                 // the margin
        EXPECT_EQ(colour(0, c.texH - 1)[3], 0);
    }
    EmdSize big{120, 60};
    emdCaptureSetSize(big);
    EXPECT_EQ(emdCaptureStep(), -1);   // larger than the source: refused
    sprListFree(l);
    emdCaptureTerm();
}

TEST_F(Editor, GridAndZoomedCanvasOnScreen) {
    open(32, 32, 0);
    for (int i = 0; i < 32 * 32; ++i) canvas()[i] = 200;   // (200, 55, 0)
    emdLayerMarkDirty(1);
    emdGridSetMode(3);
    int shown = 0;
    for (int i = 0; i < emdGridLineCount(1); ++i) shown += emdGridLineVisible(1, i);
    EXPECT_EQ(shown, 7);
    EXPECT_TRUE(emdGridLineVisible(1, 27));
    EXPECT_FALSE(emdGridLineVisible(1, 28));
    emdZoomSet(1);   // 32 pixels at scale 2: 74 x 64 units
    emdFrame();
    const u32 shot = frame();
    const auto c = atCentred(shot, -10, -20);
    EXPECT_GE(c.r, 190);
    EXPECT_LE(c.b, 10);
    // The grid line after column 3: at 4 x 2 units right of the canvas's left edge.
    const auto g = atCentred(shot, -32 + 8, 10);
    EXPECT_LT(g.r, 100);
    emdGridSetMode(0);
    EXPECT_EQ(emdGridLineVisible(1, 3), 0);
}

}  // namespace

namespace {

// A larger ellipse rounds off: its corners stay clear, it is mirror-symmetric,
// and an odd width draws the right half one column further out.
TEST_F(Editor, EllipseHalvesByWidth) {
    open(32, 32);
    for (int odd : {0, 1}) {
        SCOPED_TRACE(odd);
        clearPreview();
        emdShapeBegin(2);
        emdShapeSetPoints({0, 0}, {s16(20 + odd), 20});
        emdEllipseSetup();
        const u8* p = emdLayerPixels(3);
        EXPECT_EQ(p[0], 0);
        EXPECT_NE(p[10], 0);
        EXPECT_NE(p[10 + odd], 0);
        EXPECT_NE(p[10 * 32 + 20 + odd], 0);
        for (int y = 0; y <= 20; ++y)
            for (int x = 0; x <= 20 + odd; ++x) EXPECT_EQ(p[y * 32 + x], p[y * 32 + 20 + odd - x]) << x << "," << y;
        emdCmdClear(EMD_SLOT_SHAPE);
    }
}

}  // namespace

namespace {

// The passes over only the last pass's new pixels fill exactly what the plain passes fill.
TEST_F(Editor, BothFillPassesAgree) {
    open(16, 16);
    std::vector<u8> start(256, 1);
    for (int y = 1; y < 16; y += 2)
        for (int x = 0; x < 16; ++x) start[size_t(y * 16 + x)] = x == ((y / 2) % 2 ? 0 : 15) ? 1 : 2;
    start[3 * 16 + 7] = 1;   // a pocket opening both ways
    emdPenColorSet(5);
    pointAt(0, 0);
    std::vector<u8> results[2];
    for (int plain : {1, 0}) {
        std::memcpy(canvas(), start.data(), 256);
        emdFillSetPlain(plain);
        emdFillStart();
        emdFillSlot();
        results[plain].assign(canvas(), canvas() + 256);
    }
    emdFillSetPlain(0);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(std::count(results[0].begin(), results[0].end(), 5), std::count(start.begin(), start.end(), 1));
}

}  // namespace
