/*
 * Keeps a screen clip rectangle as a small heap object with its edges packed into two words. A
 * position and size are turned into two corners, and the corners are sorted, clamped and packed;
 * drawing is affected only when the rectangle is applied, which needs the display-list buffer to
 * exist.
 */
#include "gfx3d/clip_rect.h"

#include "console/codemap.h"
#include "gfx3d/display_core.h"
#include "runtime/heap.h"
#include "runtime/platform.h"

#include <algorithm>

ClipRect* clipCreate() {
    auto* c = static_cast<ClipRect*>(memCallocAny(1, sizeof(ClipRect)));
    if (!c) return nullptr;
    c->apply = codemap::resident(&clipApply);
    c->xRange = 479u << 16;
    c->yRange = 271u << 16;
    return c;
}

void clipSetRect(ClipRect* clip, const ClipRectArea* rect) {
    if (!clip || !rect) return;
    const ClipPoint p0{rect->x, rect->y};
    // The far corner is inclusive, hence the minus one: x 10 with w 100 ends at column 109.
    const ClipPoint p1{s16(rect->x + rect->w - 1), s16(rect->y + rect->h - 1)};
    clipSetCorners(clip, &p0, &p1);
}

void clipSetCorners(ClipRect* clip, const ClipPoint* p0, const ClipPoint* p1) {
    if (!clip || !p0 || !p1) return;
    // Sorting lets the corners come in either order, and clamping at 0 keeps a negative value from
    // spilling over both packed halves.
    const int x0 = std::clamp<int>(std::min(p0->x, p1->x), 0, 480);
    const int x1 = std::clamp<int>(std::max(p0->x, p1->x), 0, 480);
    const int y0 = std::clamp<int>(std::min(p0->y, p1->y), 0, 272);
    const int y1 = std::clamp<int>(std::max(p0->y, p1->y), 0, 272);
    clip->xRange = u32(x0) | u32(x1) << 16;
    clip->yRange = u32(y0) | u32(y1) << 16;
}

void clipApply(ClipRect* clip) {
    if (!clip || !gfxListIsReady()) return;
    gfxListBegin(0);
    pltGsScissor(clip->xRange, clip->yRange);
    gfxListEnd();
}

void clipFree(ClipRect* clip) { memFree(clip); }
