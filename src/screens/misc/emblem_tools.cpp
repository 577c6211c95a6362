// The tools that paint canvas pixels: pen, shapes with their preview, clear, fill.
#include "console/log.h"
#include "screens/misc/emblem_editor.h"
#include "screens/misc/emblem_editor_state.h"

#include <cstdlib>
#include <cstring>

namespace {

// Paints the canvas through four command slots: pen, shapes, clear and fill. The pen stamps
// straight onto layer 1 while it is down. Shapes are first drawn as marks on layer 3, wiped and
// redrawn on each slot run, and the finishing run puts the pen colour on the canvas wherever a
// mark stands. The fill checks its colours at the start, then spreads ring by ring within one slot
// run, using two mark buffers that swap roles. Shape and fill buffers are sized from the open
// image, and the Reset functions hook the slots, so both come before use.
constexpr u8 kBrushMask[5][5] = {{0, 4, 4, 4, 0}, {4, 6, 6, 6, 4}, {4, 6, 7, 6, 4}, {4, 6, 6, 6, 4}, {0, 4, 4, 4, 0}};
// Each size tests its own bit of the mask: size 0 hits only the centre cell, size 1 the cells
// holding 6 or 7 (3 by 3, 9 pixels), size 2 everything but the four corners (21 pixels).
constexpr u8 kBrushBits[3] = {1, 2, 4};
constexpr s8 kLineBrush[3][2] = {{0, 0}, {-1, 1}, {-2, 2}};

struct Pen {
    u8 size, down, stamp;
} gPen{};

struct Shape {
    u8 tool;
    EmdPoint anchor, end, current;
    s16* colLo;
    s16* colHi;
    s16 cx, cy, rx, ry;
    u8 oddX, oddY;
    u8 drawn;
    s16 blink;
    s8 step;
} gShape{};

struct Fill {
    s16 bounds[4];
    EmdPoint seed;
    u8 target, index;
    u8* palette;   // 1,024 bytes
    u8* marks[2];
    // Names the buffer that emdFillTry marks; during a pass the other one is being read.
    u8 toggle;
    u8 plain;
    s16 rows[2][2];   // rows that hold marks, by buffer: first, last (first > last: none)
} gFill{};

u8* preview() { return emdCore().layers[3].pixels; }

// A preview mark inside the image and the clip rectangle.
void mark(int x, int y) {
    if (x < 0 || y < 0 || x >= emdImageW() || y >= emdImageH()) return;
    if (!emdInClip({s16(x), s16(y)})) return;
    if (u8* p = preview()) p[y * emdImageW() + x] = 2;
}

void sortedCorners(int& x0, int& y0, int& x1, int& y1) {
    const EmdPoint a = gShape.anchor, c = gShape.current;
    x0 = a.x < c.x ? a.x : c.x, x1 = a.x < c.x ? c.x : a.x;
    y0 = a.y < c.y ? a.y : c.y, y1 = a.y < c.y ? c.y : a.y;
}

void plot(int x, int y) {
    mark(x, y);
    if (x < 0 || x >= emdImageW() || !gShape.colLo) return;
    const int h = emdImageH();
    // Rows outside the image are still recorded, pulled to the edge, so the fill of an ellipse
    // that sticks out runs up to the border; y = -3 counts as row 0. Columns outside were dropped
    // above, as they would index past the arrays.
    const s16 r = s16(y < 0 ? 0 : y > h ? h : y);
    if (r < gShape.colLo[x]) gShape.colLo[x] = r;
    if (r > gShape.colHi[x]) gShape.colHi[x] = r;
}

void palEntry2(u8 level) {
    u8* pal = emdCore().layers[3].palette;
    if (pal) pal[8] = pal[9] = pal[10] = level;
}

void allocColumns() {
    void* lo = gShape.colLo;
    void* hi = gShape.colHi;
    emdFree(lo);
    emdFree(hi);
    const u32 bytes = u32(emdImageW() > 0 ? emdImageW() : 0) * 2;
    gShape.colLo = static_cast<s16*>(emdCalloc(bytes, "the ellipse columns"));
    gShape.colHi = static_cast<s16*>(emdCalloc(bytes, "the ellipse columns"));
    // Both arrays or neither: other code tests colLo alone and then uses colHi too.
    if (!gShape.colLo || !gShape.colHi) {
        lo = gShape.colLo, hi = gShape.colHi;
        emdFree(lo);
        emdFree(hi);
        gShape.colLo = gShape.colHi = nullptr;
    }
}

bool inBounds(EmdPoint p) {
    const s16* b = gFill.bounds;
    return p.x >= b[0] && p.x <= b[2] && p.y >= b[1] && p.y <= b[3];
}

void noteRow(int buffer, int y) {
    s16* r = gFill.rows[buffer];
    // An empty range holds first > last, so the first mark sets both ends: {1, 0} becomes {7, 7}
    // for row 7, then {5, 7} for row 5.
    if (r[0] > r[1]) r[0] = r[1] = s16(y);
    else if (y < r[0]) r[0] = s16(y);
    else if (y > r[1]) r[1] = s16(y);
}

void tryNeighbours(int x, int y, int& filled) {
    filled += emdFillTry({s16(x), s16(y - 1)});
    filled += emdFillTry({s16(x - 1), s16(y)});
    filled += emdFillTry({s16(x + 1), s16(y)});
    filled += emdFillTry({s16(x), s16(y + 1)});
}

}  // namespace

// ---- pen

s32 emdPenSetSize(int size) {
    const s32 st = emdCmdGet(EMD_SLOT_PEN);
    if (st != 0) return st;
    gPen.size = u8(size < 0 ? 0 : size > 2 ? 2 : size);
    emdCmdSet(EMD_SLOT_PEN, 1);
    return 1;
}
s32 emdPenDec() {
    const s32 st = emdCmdGet(EMD_SLOT_PEN);
    if (st > 0) {
        emdCmdDec(EMD_SLOT_PEN);
        return emdCmdGet(EMD_SLOT_PEN);
    }
    return 1;
}
void emdPenSetDown(int on) { gPen.down = u8(on ? 1 : 0); }
void emdPenInit() {}
void emdPenReset() {
    gPen = {};
    emdCmdClear(EMD_SLOT_PEN);
    emdCmdSetFunc(EMD_SLOT_PEN, emdPenSlot);
}
void emdPenTerm() {
    emdCmdClear(EMD_SLOT_PEN);
    emdCmdSetFunc(EMD_SLOT_PEN, nullptr);
}

void emdPenSlot() {
    if (!gPen.down || !emdCursorInClip() || !emdCanvas()) return;
    EmdPoint c{};
    emdCursorPixel(&c);
    gPen.stamp = emdPenColorGet();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            if (!(kBrushBits[gPen.size] & kBrushMask[i][j])) continue;
            const EmdPoint p{s16(c.x + j - 2), s16(c.y + i - 2)};
            if (emdInClip(p)) emdPixelSet(1, p, gPen.stamp);
        }
    emdLayerMarkDirty(1);
}

// ---- shapes

s32 emdShapeBegin(int tool) {
    const s32 ph = emdCmdGet(EMD_SLOT_SHAPE);
    // The slot's command is the shape's phase: 0 idle, 1 tool chosen, 2 anchor set and preview
    // running, 3 ready to apply. Begin, Anchor and Finish each act only in their own phase; in
    // another one they change nothing and return the phase they found.
    if (ph != 0) return ph;
    gShape.tool = u8(tool < 0 || tool > 6 ? 0 : tool);
    emdCmdSet(EMD_SLOT_SHAPE, 1);
    return 1;
}
s32 emdShapeAnchor() {
    const s32 ph = emdCmdGet(EMD_SLOT_SHAPE);
    if (ph != 1) return ph;
    emdCursorPixel(&gShape.anchor);
    emdViewShowSprite(3, 1);
    emdCmdSet(EMD_SLOT_SHAPE, 2);
    return 1;
}
s32 emdShapeFinish() {
    const s32 ph = emdCmdGet(EMD_SLOT_SHAPE);
    if (ph != 2) return ph;
    emdCursorPixel(&gShape.end);
    emdCmdSet(EMD_SLOT_SHAPE, 3);
    // Stops the next slot run from wiping the last preview, since emdShapeApply takes its pixels
    // from there.
    gShape.drawn = 0;
    return 1;
}
s32 emdShapeBack() {
    const s32 ph = emdCmdGet(EMD_SLOT_SHAPE);
    if (ph == 1 || ph == 2) {
        emdCmdSet(EMD_SLOT_SHAPE, ph - 1);
        return ph - 1;
    }
    return 1;
}
void emdShapeInit() {
    if (!emdIsOpen()) return;
    allocColumns();
    gShape.blink = 0;
    gShape.step = 2;
}
void emdShapeReset() {
    emdCmdClear(EMD_SLOT_SHAPE);
    emdCmdSetFunc(EMD_SLOT_SHAPE, emdShapeSlot);
}
void emdShapeTerm() {
    void* lo = gShape.colLo;
    void* hi = gShape.colHi;
    emdFree(lo);
    emdFree(hi);
    gShape = {};
    emdCmdClear(EMD_SLOT_SHAPE);
    emdCmdSetFunc(EMD_SLOT_SHAPE, nullptr);
}

void emdShapeSlot() {
    if (gShape.drawn && preview()) {
        std::memset(preview(), 0, emdImageBytes());
        gShape.drawn = 0;
        emdLayerMarkDirty(3);
    }
    const s32 ph = emdCmdGet(EMD_SLOT_SHAPE);
    if (ph == 3) emdShapeApply();
    else if (ph == 2) emdShapePreview();
}

void emdShapeSetPoints(EmdPoint anchor, EmdPoint current) {
    gShape.anchor = anchor;
    gShape.current = current;
}

namespace {
void drawTool() {
    switch (gShape.tool) {
    case 0: emdRectDraw(); break;
    case 1: emdBoxFill(); break;
    case 2:
        emdEllipseSetup();
        break;
    case 3: emdEllipseFill(); break;
    default: emdLineDraw(); break;
    }
}
}  // namespace

void emdShapePreview() {
    if (!preview()) return;
    emdCursorPixel(&gShape.current);
    drawTool();
    palEntry2(u8(gShape.blink));
    // The level climbs by 2 to 254, is capped at 255, falls through 253 to 1, is held at 0 and
    // climbs again.
    if (gShape.blink <= 0) gShape.step = 2;
    else if (gShape.blink >= 255) gShape.step = -2;
    s32 level = gShape.blink + gShape.step;
    gShape.blink = s16(level < 0 ? 0 : level > 255 ? 255 : level);
    emdLayerMarkDirty(3);
    gShape.drawn = 1;
}

void emdShapeApply() {
    u8* c = emdCanvas();
    u8* p = preview();
    if (c && p) {
        const u8 pen = emdPenColorGet();
        for (u32 i = 0, n = emdImageBytes(); i < n; ++i)
            if (p[i]) c[i] = pen;
        emdLayerMarkDirty(1);
        std::memset(p, 0, emdImageBytes());
    }
    emdViewShowSprite(3, 0);
    gShape.blink = 0;
    gShape.step = 2;
    palEntry2(0);
    emdLayerMarkDirty(3);
    emdCmdSet(EMD_SLOT_SHAPE, 0);
}

void emdRectDraw() {
    int x0, y0, x1, y1;
    sortedCorners(x0, y0, x1, y1);
    for (int x = x0; x <= x1; ++x) mark(x, y0), mark(x, y1);
    for (int y = y0; y <= y1; ++y) mark(x0, y), mark(x1, y);
}

void emdBoxFill() {
    int x0, y0, x1, y1;
    sortedCorners(x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) mark(x, y);
}

// Walks the longer side one pixel at a time and moves along the other when err has gathered a full
// step. The lengths count both ends: (0,0) to (3,1) gives nx 4 and ny 2, and stamps (0,0), (1,0),
// (2,1), (3,1). Equal lengths take the second branch and step both ways each time.
void emdLineDraw() {
    const int t = gShape.tool >= 4 && gShape.tool <= 6 ? gShape.tool - 4 : 0;
    const int lo = kLineBrush[t][0], hi = kLineBrush[t][1];
    int x = gShape.anchor.x, y = gShape.anchor.y;
    const int nx = std::abs(gShape.current.x - x) + 1, ny = std::abs(gShape.current.y - y) + 1;
    const int sx = gShape.current.x < x ? -1 : 1, sy = gShape.current.y < y ? -1 : 1;
    auto stamp = [&](int px, int py) {
        for (int i = lo; i <= hi; ++i)
            for (int j = lo; j <= hi; ++j) mark(px + j, py + i);
    };
    int err = 0;
    if (ny < nx) {
        for (int k = 0; k < nx; ++k) {
            stamp(x, y);
            err += ny;
            if (err >= nx) y += sy, err -= nx;
            x += sx;
        }
    } else {
        for (int k = 0; k < ny; ++k) {
            stamp(x, y);
            err += nx;
            if (err >= ny) x += sx, err -= ny;
            y += sy;
        }
    }
}

void emdEllipseSetup() {
    // lo at the image height and hi at 0 mark a column as empty, so emdEllipseFill skips columns
    // the outline did not reach.
    if (gShape.colLo)
        for (int x = 0; x < emdImageW(); ++x) gShape.colLo[x] = s16(emdImageH()), gShape.colHi[x] = 0;
    int a, c, b, d;
    sortedCorners(a, c, b, d);
    const int e = b - a, f = d - c;
    // An odd extent has no centre pixel, so the right and lower halves shift by one: x from 10 to
    // 15 gives rx 2, cx 12 and a right centre of 13, which reaches exactly 10 and 15.
    gShape.oddX = u8(e & 1), gShape.oddY = u8(f & 1);
    // Too thin for a curve. emdRectDraw marks without recording columns, so emdEllipseFill adds
    // nothing to it.
    if (e < 2 || f < 2) {
        emdRectDraw();
        return;
    }
    gShape.rx = s16(e >> 1), gShape.ry = s16(f >> 1);
    gShape.cx = s16(a + gShape.rx), gShape.cy = s16(c + gShape.ry);
    emdEllipsePlot();
}

// Steps through one eighth of a circle of the longer radius R with integer error terms, mirrors
// each point, and scales the other axis by Q / R. acc holds j * Q and tot holds i * Q, so with R 4
// and Q 2 the first pass plots offsets (4, 0) and (0, 2). Taking the longer radius means that
// scaling only shrinks the distance between neighbouring points, which keeps the outline closed.
void emdEllipsePlot() {
    const int rx = gShape.rx, ry = gShape.ry, cx = gShape.cx, cy = gShape.cy;
    const int cxR = cx + gShape.oddX, cyB = cy + gShape.oddY;
    const bool byX = ry < rx;
    const int R = byX ? rx : ry, Q = byX ? ry : rx;
    if (R <= 0) return;
    int i = 0, j = R, err = R, t = -1, acc = R * Q, tot = 0;
    while (j >= i) {
        if (byX) {
            plot(cxR + j, cyB + tot / R), plot(cxR + j, cy - tot / R), plot(cx - j, cyB + tot / R), plot(cx - j, cy - tot / R);
            plot(cxR + i, cyB + acc / R), plot(cxR + i, cy - acc / R), plot(cx - i, cyB + acc / R), plot(cx - i, cy - acc / R);
        } else {
            plot(cxR + acc / R, cyB + i), plot(cxR + acc / R, cy - i), plot(cx - acc / R, cyB + i), plot(cx - acc / R, cy - i);
            plot(cxR + tot / R, cyB + j), plot(cxR + tot / R, cy - j), plot(cx - tot / R, cyB + j), plot(cx - tot / R, cy - j);
        }
        err -= t;
        if (err < 0) {
            acc -= Q;
            err += 2 * j - 2;
            j -= 1;
        }
        tot += Q;
        t += 2;
        i += 1;
    }
}

void emdEllipseFill() {
    emdEllipseSetup();
    if (!gShape.colLo) return;
    for (int x = 0; x < emdImageW(); ++x)
        for (int y = gShape.colLo[x]; y <= gShape.colHi[x]; ++y) mark(x, y);
}

// ---- clear

void emdClearInit() {}
void emdClearReset() {
    emdCmdClear(EMD_SLOT_CLEAR);
    emdCmdSetFunc(EMD_SLOT_CLEAR, emdClearSlot);
}
void emdClearTerm() {
    emdCmdClear(EMD_SLOT_CLEAR);
    emdCmdSetFunc(EMD_SLOT_CLEAR, nullptr);
}
void emdClearSlot() {
    // Only pixels inside the clip rectangle go to index 0, and clearing the command at the end
    // makes this run once per request.
    if (emdCmdGet(EMD_SLOT_CLEAR) == 0) return;
    EmdPoint lo{}, hi{};
    emdClipGet(&lo, &hi);
    for (int y = lo.y; y <= hi.y; ++y)
        for (int x = lo.x; x <= hi.x; ++x) emdPixelSet(1, {s16(x), s16(y)}, 0);
    emdLayerMarkDirty(1);
    emdCmdClear(EMD_SLOT_CLEAR);
}

// ---- fill

int emdFillStart() {
    if (!emdCursorInImage()) return 0;
    EmdPoint lo{}, hi{};
    emdClipGet(&lo, &hi);
    gFill.bounds[0] = lo.x, gFill.bounds[1] = lo.y, gFill.bounds[2] = hi.x, gFill.bounds[3] = hi.y;
    emdCursorPixel(&gFill.seed);
    gFill.target = emdCursorIndex();
    gFill.index = emdPenColorGet();
    const u8* sw = emdLayerPalette(2);
    // emdFillTry compares colours, not indices. If pen and target had the same colour, painted
    // pixels would match again and the growing loop would not end, so such a fill isn't queued;
    // the call still returns 1.
    const bool differ = gFill.target != gFill.index && sw && std::memcmp(sw + 4 * gFill.target, sw + 4 * gFill.index, 4) != 0;
    if (differ) emdCmdSet(EMD_SLOT_FILL, 2);
    else emdCmdClear(EMD_SLOT_FILL);
    return 1;
}

int emdFillInit() {
    if (!emdIsOpen()) return 0;
    for (u8*& m : gFill.marks) {
        void* p = m;
        emdFree(p);
        m = static_cast<u8*>(emdCalloc(emdImageBytes(), "the fill marks"));
    }
    return gFill.marks[0] && gFill.marks[1] ? 1 : 0;
}

int emdFillReset() {
    emdCmdClear(EMD_SLOT_FILL);
    if (!gFill.palette) gFill.palette = static_cast<u8*>(emdAlloc(1024, "the fill palette"));
    emdCmdSetFunc(EMD_SLOT_FILL, emdFillSlot);
    return gFill.palette ? 1 : 0;
}

void emdFillTerm() {
    for (u8*& m : gFill.marks) {
        void* p = m;
        emdFree(p);
        m = nullptr;
    }
    void* p = gFill.palette;
    emdFree(p);
    const u8 plain = gFill.plain;
    gFill = {};
    gFill.plain = plain;
    emdCmdClear(EMD_SLOT_FILL);
    emdCmdSetFunc(EMD_SLOT_FILL, nullptr);
}

void emdFillSetPlain(int on) { gFill.plain = u8(on ? 1 : 0); }

int emdFillTry(EmdPoint p) {
    if (!inBounds(p) || !emdInImage(p)) return 0;
    u8* c = emdCanvas();
    const u8* pal = gFill.palette;
    const u32 at = u32(p.y) * u32(emdImageW()) + u32(p.x);
    // Pixels with another index but the same four colour bytes are filled as well. Once painted, a
    // pixel no longer matches, so it is counted once.
    if (std::memcmp(pal + 4 * c[at], pal + 4 * gFill.target, 4) != 0) return 0;
    c[at] = gFill.index;
    gFill.marks[gFill.toggle][at] = 1;
    noteRow(gFill.toggle, p.y);
    return 1;
}

// Carries the marks over to the other buffer and tries the neighbours of all filled pixels again,
// scanning the whole image on each pass. It reaches the same pixels as emdFillGrowNew with more
// work.
int emdFillGrow() {
    const int read = gFill.toggle;
    gFill.toggle ^= 1;
    u8* in = gFill.marks[read];
    u8* out = gFill.marks[gFill.toggle];
    const int w = emdImageW(), h = emdImageH();
    int filled = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!in[y * w + x]) continue;
            out[y * w + x] = 1;
            tryNeighbours(x, y, filled);
        }
    return filled;
}

// Looks only at pixels filled in the previous pass, and only in the rows that hold them. On open
// ground a seed yields 4 new pixels, then 8. Marks are erased as they are read, so the buffer is
// empty when it is written again.
int emdFillGrowNew() {
    const int read = gFill.toggle;
    gFill.toggle ^= 1;
    u8* in = gFill.marks[read];
    const int w = emdImageW();
    s16* rows = gFill.rows[read];
    const int first = rows[0], last = rows[1];
    rows[0] = 1, rows[1] = 0;   // read and cleared: ready for the pass after next
    int filled = 0;
    for (int y = first; y <= last; ++y) {
        u8* row = in + y * w;
        for (int x = 0; x < w; ++x) {
            if (!row[x]) continue;
            row[x] = 0;
            tryNeighbours(x, y, filled);
        }
    }
    return filled;
}

void emdFillSlot() {
    if (emdCmdGet(EMD_SLOT_FILL) != 2) {
        emdCmdClear(EMD_SLOT_FILL);
        return;
    }
    const u8* sw = emdLayerPalette(2);
    if (!gFill.palette || !sw || !gFill.marks[0] || !gFill.marks[1] || !emdCanvas()) {
        logf("emblem editor: the fill has no buffers");
        emdCmdClear(EMD_SLOT_FILL);
        return;
    }
    std::memcpy(gFill.palette, sw, 1024);
    // emdFillGrow leaves its marks behind, so both buffers are cleared before each fill.
    std::memset(gFill.marks[0], 0, emdImageBytes());
    std::memset(gFill.marks[1], 0, emdImageBytes());
    gFill.rows[0][0] = gFill.rows[1][0] = 1;
    gFill.rows[0][1] = gFill.rows[1][1] = 0;
    if (emdFillTry(gFill.seed)) {
        if (gFill.plain)
            while (emdFillGrow() > 0) {}
        else
            while (emdFillGrowNew() > 0) {}
        emdLayerMarkDirty(1);
    }
    emdCmdClear(EMD_SLOT_FILL);
}
