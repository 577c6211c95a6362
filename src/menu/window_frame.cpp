/*
 * Lays out and animates a bordered window with a fill box and a screen-wide dimming sprite.
 * mnWinFrameApply turns the requested rectangle into an inner area, fits that to the content,
 * rebuilds the outer frame around it and derives the collapsed rectangle. One of the four step
 * functions is then called repeatedly until it returns 1, blending current between those
 * rectangles and fading frame, fill and dim. place pushes current to the widgets, and the getters
 * mostly read the record.
 */
#include "menu/window_frame.h"

#include "gfx2d/sprite.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/widget.h"
#include "runtime/settings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

struct Style {
    f32 fw, fh;
    int look;
};
constexpr Style kStyles[3] = {{21, 21, 24}, {30, 18, 25}, {8, 8, 0}};
constexpr f32 kFrameMin[3][2] = {{40, 40}, {16, 16}, {16, 16}};   // the frame widget's own minimum per style
constexpr u8 kDimAlpha = 102;

const Style& styleOf(const MnWinFrame* f) { return kStyles[f->style > 2 ? 0 : f->style]; }

// The fill box's vertex colours by style, rows top to bottom.
void styleGrid(int style, u8 (*grid)[4]) {
    for (int i = 0; i < 16; ++i) {
        static constexpr u8 k0[4] = {50, 60, 70, 0}, kTop[4] = {45, 70, 85, 255}, kBottom[4] = {90, 120, 140, 255};
        const u8* c = style == 0 ? k0 : i < 8 ? kTop : kBottom;
        std::memcpy(grid[i], c, 4);
    }
}

void raiseToMin(const MnWinFrame* f, f32* r) {
    // Two borders are the least that fits, so the inner size cannot go below zero: style 0 needs
    // 42 by 42.
    const Style& s = styleOf(f);
    r[2] = std::max(r[2], 2 * s.fw);
    r[3] = std::max(r[3], 2 * s.fh);
}

// Rows of 22: a height whose whole part is already a multiple keeps its fraction.
f32 roundToRows(f32 h) {
    // 326 holds 14 whole rows, 308, and so becomes 330; 44.5 stays 44.5.
    const int whole = int(h);
    if (whole % 22 == 0) return h;
    return f32(whole / 22 * 22 + 22);
}

void innerFrom(const MnWinFrame* f, const f32* r, f32* out) {
    const Style& s = styleOf(f);
    out[0] = r[0] + s.fw;
    out[1] = r[1] + s.fh;
    out[2] = r[2] - 2 * s.fw;
    out[3] = roundToRows(r[3] - 2 * s.fh);
}

// Derives the collapsed rectangle by mode: 1 the centre, 2 to 5 a corner, 6 to 8 a full-width
// strip at top, middle or bottom, 9 to 11 a full-height strip at left, middle or right. Mode 0
// matches no branch and keeps the rectangle given to mnWinFrameSetCollapsedRect.
void collapse(MnWinFrame* f) {
    const Style& s = styleOf(f);
    const f32* F = f->frame;
    f32* c = f->collapsed;
    const int m = f->collapseMode;
    if (m == 1) {
        c[0] = F[0] + F[2] / 2 - s.fw, c[1] = F[1] + F[3] / 2 - s.fh, c[2] = 2 * s.fw, c[3] = 2 * s.fh;
    } else if (m >= 2 && m <= 5) {
        // Bit 1 picks the right side and bit 0 the bottom, so mode 4 gives k = 2, the top right
        // corner.
        const int k = m - 2;
        c[0] = (k & 2) ? F[0] + F[2] - 2 * s.fw : F[0];
        c[1] = (k & 1) ? F[1] + F[3] - 2 * s.fh : F[1];
        c[2] = 2 * s.fw, c[3] = 2 * s.fh;
    } else if (m >= 6 && m <= 8) {
        c[0] = F[0], c[1] = F[1] + f32(m - 6) * (F[3] / 2 - s.fh), c[2] = F[2], c[3] = 2 * s.fh;
    } else if (m >= 9) {
        c[0] = F[0] + f32(m - 9) * (F[2] / 2 - s.fw), c[1] = F[1], c[2] = 2 * s.fw, c[3] = F[3];
    }
    raiseToMin(f, c);
}

// Shrinks the inner area to the content, anchors it by placeMode, then rebuilds frame outward from
// it. Modes 8 to 10 keep the full width, and mode 0 keeps the whole area.
void fit(MnWinFrame* f) {
    f32* in = f->inner;
    const f32 W = in[2], H = in[3];
    // Content taller than the area is cut to H here, while content[1] keeps the full height;
    // mnWinFrameNeedsScroll compares the two.
    const f32 cw = std::clamp(f->content[0], 0.0f, W), ch = std::min(f->content[1], H);
    const f32 cx = (W - cw) / 2, cy = (H - ch) / 2;
    switch (f->placeMode) {
    case 1: in[0] += cx, in[1] += cy, in[2] = cw, in[3] = ch; break;
    case 2: in[0] += cx, in[2] = cw, in[3] = ch; break;
    case 3: in[0] += cx, in[1] += H - ch, in[2] = cw, in[3] = ch; break;
    case 4: in[1] += cy, in[2] = cw, in[3] = ch; break;
    case 5: in[0] += W - cw, in[1] += cy, in[2] = cw, in[3] = ch; break;
    case 6: in[2] = cw, in[3] = ch; break;
    case 7: in[1] += H - ch, in[2] = cw, in[3] = ch; break;
    case 8: in[1] += cy, in[3] = ch; break;
    case 9: in[3] = ch; break;
    case 10: in[1] += H - ch, in[3] = ch; break;
    default: break;
    }
    const Style& s = styleOf(f);
    f->frame[0] = in[0] - s.fw, f->frame[1] = in[1] - s.fh, f->frame[2] = in[2] + 2 * s.fw, f->frame[3] = in[3] + 2 * s.fh;
}

// Root at the current rectangle, the frame widget over it, the fill box inside by style.
void place(MnWinFrame* f) {
    const f32* c = f->current;
    const f32 rootRect[4] = {c[0], c[1], 0, 0};
    wgtSetRect(f->root, rootRect, nullptr);
    const f32 fr[4] = {0, 0, c[2], c[3]};
    wgtSetRect(f->frameWidget, fr, kFrameMin[f->style > 2 ? 0 : f->style]);
    if (f->style == 2) {
        mnBoxSetVisible(&f->fill, 0);
        return;
    }
    mnBoxSetVisible(&f->fill, 1);
    const f32 in = f->style == 1 ? 7.0f : 0.0f;
    const f32 br[4] = {in, in, c[2] - 2 * in, c[3] - 2 * in};
    mnBoxSetRect(&f->fill, br);
}

void applyGrid(MnWinFrame* f) {
    if (f->style > 1) return;
    u8 grid[16][4];
    styleGrid(f->style, grid);
    mnBoxSetColors(&f->fill, grid);
}

// One animation: from and to choose the rectangles, a0 to a1 is the frame's alpha and d0 to d1 the
// dim's. startState is set on the first step and endState after the last.
struct Anim {
    int from;   // 0 frame rectangle, 1 collapsed rectangle
    int to;
    u8 a0, a1, d0, d1;
    u8 startState, endState;
};
// Open and close stay on the frame rectangle and fade; expand and collapse hold the frame's alpha
// at 255 and move between the rectangles.
constexpr Anim kOpen{0, 0, 0, 255, 0, kDimAlpha, 1, 2};
constexpr Anim kClose{0, 0, 255, 0, kDimAlpha, 0, 3, 0};
constexpr Anim kExpand{1, 0, 255, 255, 0, kDimAlpha, 1, 2};
constexpr Anim kCollapse{0, 1, 255, 255, kDimAlpha, 0, 3, 0};

void showByState(MnWinFrame* f, u8 state) { wgtSetVisible(f->frameWidget, state != 0); }

// Advances by one step and returns 1 when finished, or for a null frame. The step field counts 1
// to 10 and goes back to 0 at the end, which is how the next animation knows its first call. The
// instant flag jumps straight to step 10 and skips startState.
int step(MnWinFrame* f, const Anim& a, bool widen) {
    if (!f) return 1;
    if (f->instant) {
        f->step = kMnWinSteps;
    } else {
        if (f->step == 0) {
            f->state = a.startState;
            showByState(f, a.startState);
        }
        ++f->step;
    }
    const f32 t = f32(f->step) / 10.0f;
    f32 from[4], to[4];
    std::memcpy(from, a.from ? f->collapsed : f->frame, sizeof from);
    std::memcpy(to, a.to ? f->collapsed : f->frame, sizeof to);
    // Opening starts 5 units wider on each side and narrows onto the frame; at step 1 the width is
    // still 9 over.
    if (widen && f->style == 0) from[0] -= 5, from[2] += 10;
    for (int i = 0; i < 4; ++i) f->current[i] = from[i] + t * (to[i] - from[i]);
    place(f);
    const u8 alpha = u8(int(f32(a.a0) + t * (f32(a.a1) - f32(a.a0))));
    wgtFrameSetAlpha(f->frameWidget, alpha);
    f->alpha = alpha;
    sprSetAlpha(f->dim, u8(int(f32(a.d0) + t * (f32(a.d1) - f32(a.d0)))));
    if (f->style <= 1) {
        u8 grid[16][4];
        // The grid is rebuilt from the style's own colours each time, so fades do not build on one
        // another. For alpha 255 a step is worth 25: step 4 gives 100 when opening and 155 when
        // closing.
        styleGrid(f->style, grid);
        for (auto& p : grid) {
            const int A = p[3], q = f->step * (A / 10);
            p[3] = u8(a.a1 >= a.a0 ? (q < A ? q : A) : std::max(0, A - q));
        }
        mnBoxSetColors(&f->fill, grid);
    }
    if (f->step < kMnWinSteps) return 0;
    f->state = a.endState;
    showByState(f, a.endState);
    f->step = 0;
    return 1;
}

}  // namespace

// Expects a zeroed record: step, instant and alpha are not set here, and dim is tested even if the
// list could not be made.
void mnWinFrameInit(MnWinFrame* f) {
    if (!f) return;
    const SystemBlock& sys = sysBlock();
    f->dimList = sprListNew();
    if (f->dimList) {
        sprListSetKind(f->dimList, SPR_TEXTURED);
        sprListSetVisible(f->dimList, 1);
        f->dim = sprListAdd(f->dimList);
    }
    if (f->dim) {
        const f32 pos[4] = {f32(-(sys.screenWidth / 2)), f32(-(sys.screenHeight / 2)), 0, 0};
        sprSetPos(f->dim, pos);
        const f32 r[4] = {0, 0, f32(sys.screenWidth), f32(sys.screenHeight)};
        sprSetRect(f->dim, r);
        const u8 black[4] = {0, 0, 0, 0};
        sprSetColor(f->dim, black);
        sprSetTexture(f->dim, txhFind(kMnBoxTexture));
        const s16 uv[4] = {125, 125, 1, 1};
        sprSetUvRect(f->dim, uv);
        sprSetVisible(f->dim, 1);
    }
    f->state = 3;
    f->style = 0;
    f->collapseMode = 1;
    f->placeMode = 1;
    const f32 r[4] = {-177, -184, 354, 368};
    std::memcpy(f->requested, r, sizeof r);
    std::memcpy(f->frame, r, sizeof r);
    collapse(f);
    innerFrom(f, f->frame, f->inner);
    f->content[0] = f->inner[2], f->content[1] = f->inner[3];
    wgtSetFrameTexture(kMnBoxTexture);
    f->root = wgtNewRoot();
    wgtSetVisible(f->root, 1);
    f->frameWidget = wgtNewFrame(f->root);
    wgtFrameSetStyle(f->frameWidget, 0);
    wgtSetVisible(f->frameWidget, 0);
    f->extraSprites = wgtNewSprites(f->frameWidget);
    wgtSpritesSetKind(f->extraSprites, SPR_TEXTURED_GOURAUD);
    if (f->frameWidget) mnBoxCreateOnNode(&f->fill, SPR_TEXTURED_GOURAUD, 24, f->frameWidget);
    applyGrid(f);
    wgtSetVisible(f->extraSprites, 1);
    std::memcpy(f->current, f->collapsed, sizeof f->current);
    place(f);
}

void mnWinFrameDelete(MnWinFrame* f) {
    if (!f) return;
    wgtFreeRoot(f->root);   // the fill box's widget goes with the tree
    sprListFree(f->dimList);
    std::memset(f, 0, sizeof *f);
}

// Takes effect at the next mnWinFrameApply. The minimum comes from the style in force now, so set
// the style first.
void mnWinFrameSetRect(MnWinFrame* f, const f32* rect) {
    if (!f || !rect) return;
    std::memcpy(f->requested, rect, sizeof f->requested);
    raiseToMin(f, f->requested);
}
void mnWinFrameSetCollapsedRect(MnWinFrame* f, const f32* rect) {
    if (!f || !rect) return;
    std::memcpy(f->collapsed, rect, sizeof f->collapsed);
    raiseToMin(f, f->collapsed);
    // Mode 0 makes later layouts keep this rectangle instead of deriving one from the frame.
    f->collapseMode = 0;
}
void mnWinFrameSetPlace(MnWinFrame* f, int mode) {
    if (f) f->placeMode = u8(std::clamp(mode, 0, 10));
}
void mnWinFrameSetCollapseMode(MnWinFrame* f, int mode) {
    if (f) f->collapseMode = u8(std::clamp(mode, 0, 11));
}
void mnWinFrameSetContentSize(MnWinFrame* f, const f32* size) {
    if (!f || !size) return;
    // NaN is replaced by 0 first because clamping compares, and ordering comparisons with NaN are
    // false.
    for (int i = 0; i < 2; ++i) f->content[i] = std::isnan(size[i]) ? 0.0f : std::clamp(size[i], 0.0f, FLT_MAX);
}
void mnWinFrameSetInstant(MnWinFrame* f, int on) {
    if (f) f->instant = u8(on);
}

void mnWinFrameApply(MnWinFrame* f) {
    if (!f) return;
    wgtFrameSetStyle(f->frameWidget, f->style);
    applyGrid(f);
    wgtSetVisible(f->extraSprites, f->style != 2);
    // Starts from requested each time, so repeated calls do not work on an already fitted frame.
    // collapse has to follow fit, which may move and resize frame.
    std::memcpy(f->frame, f->requested, sizeof f->frame);
    innerFrom(f, f->frame, f->inner);
    fit(f);
    collapse(f);
    // Leaves the window standing at its collapsed rectangle until a step function moves it.
    std::memcpy(f->current, f->collapsed, sizeof f->current);
    place(f);
}

void mnWinFrameSetStyle(MnWinFrame* f, int style) {
    if (!f) return;
    f->style = u8(std::clamp(style, 0, 2));
    if (style != 0 && style != 1) return;   // the next layout applies it
    mnBoxSetLook(&f->fill, kStyles[style].look);
    applyGrid(f);
    place(f);
}

void mnWinFrameSetVisible(MnWinFrame* f, int on) {
    if (!f) return;
    sprListSetVisible(f->dimList, on);
    wgtSetVisible(f->root, on);
}
void mnWinFrameSetDimVisible(MnWinFrame* f, int on) {
    if (f) sprSetVisible(f->dim, on);
}
void mnWinFrameSetLayer(MnWinFrame* f, f32 layer) {
    if (!f) return;
    const int l = int(u32(std::max(layer, 0.0f)));
    sprListSetLayer(f->dimList, l);
    wgtSetLayer(f->frameWidget, l);
}
void mnWinFrameSetZ(MnWinFrame* f, f32 z) {
    if (!f) return;
    sprListSetDepth(f->dimList, z);
    wgtSetDepth(f->root, z);
    wgtSetDepth(f->frameWidget, z);
}

int mnWinFrameStepOpen(MnWinFrame* f) { return step(f, kOpen, true); }
int mnWinFrameStepClose(MnWinFrame* f) { return step(f, kClose, false); }
int mnWinFrameStepExpand(MnWinFrame* f) { return step(f, kExpand, false); }
int mnWinFrameStepCollapse(MnWinFrame* f) { return step(f, kCollapse, false); }

// Reads the root's flag, not state, so a frame that has closed can still count as visible.
int mnWinFrameIsVisible(const MnWinFrame* f) { return f && f->root ? f->root->visible : 0; }
int mnWinFrameGetAlpha(const MnWinFrame* f) { return f ? f->alpha : 0; }
int mnWinFrameGetStyle(const MnWinFrame* f) { return f ? f->style : -1; }

static f32* copy4(const f32* from, f32* out) {
    if (!out) return nullptr;
    std::memcpy(out, from, 4 * sizeof(f32));
    return out;
}
f32* mnWinFrameGetRect(const MnWinFrame* f, f32* out) { return f ? copy4(f->requested, out) : nullptr; }
f32* mnWinFrameGetCurrentRect(const MnWinFrame* f, f32* out) { return f ? copy4(f->current, out) : nullptr; }

f32* mnWinFrameGetInnerRect(const MnWinFrame* f, int relative, f32* out) {
    if (!f || !out) return nullptr;
    if (!relative) return copy4(f->inner, out);
    const Style& s = styleOf(f);
    out[0] = s.fw, out[1] = s.fh, out[2] = f->inner[2], out[3] = f->inner[3];
    return out;
}

// Works from requested, so it gives the room available before mnWinFrameApply fits it to the
// content.
f32* mnWinFrameGetInnerSize(const MnWinFrame* f, f32* out) {
    if (!f || !out) return nullptr;
    f32 in[4];
    innerFrom(f, f->requested, in);
    out[0] = in[2], out[1] = in[3];
    return out;
}

f32* mnWinFrameGetScrollBarRect(const MnWinFrame* f, int relative, f32* out) {
    if (!f || !out) return nullptr;
    const f32* c = f->current;
    // The bar is 8 wide and ends 9 units in from the right, top and bottom: a 354 by 372 frame
    // gives x 337, y 9 and height 354. Being based on current, it follows the animation.
    out[0] = c[2] - 17, out[1] = 9, out[2] = 8, out[3] = c[3] - 18;
    if (!relative) out[0] += c[0], out[1] += c[1];
    return out;
}

f32 mnWinFrameGetContentH(const MnWinFrame* f) { return f ? f->content[1] : 0; }
f32 mnWinFrameGetInnerH(const MnWinFrame* f) { return f ? f->inner[3] : 0; }
int mnWinFrameNeedsScroll(const MnWinFrame* f) { return f && f->inner[3] < f->content[1] ? 1 : 0; }
f32 mnWinFrameGetZ(const MnWinFrame* f) { return f ? wgtGetDepth(f->frameWidget) : 0; }
