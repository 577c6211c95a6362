/*
 * Copies a rectangle of the shown or the drawn frame buffer into RGBA bytes, and can switch
 * drawing on ahead of such a copy.
 */
#include "gfx3d/frame_capture.h"

#include "console/ge/ge.h"
#include "console/log.h"
#include "console/memory.h"
#include "gfx3d/display_frame.h"

#include <cstring>

void gfxCaptureRect(u8* out, const f32* rect, int which) {
    if (!out || !rect || (which != 0 && which != 1)) return;
    const int x = int(rect[0]), y = int(rect[1]), w = int(rect[2]), h = int(rect[3]);
    if (w <= 0 || h <= 0) return;
    // Skipped pixels keep these zeros, alpha included, while copied ones get alpha 128.
    std::memset(out, 0, size_t(w) * size_t(h) * 4);
    const u32 buffer = which == 1 ? gfxDisplayBufferAddr() : gfxDrawBufferAddr();
    const u8* src = mem::ptr<const u8>(buffer);
    for (int e = 0; e < h; ++e) {
        const int sy = y + e;
        if (sy < 0) continue;
        if (sy > 271) break;
        for (int i = 0; i < w; ++i) {
            const int sx = x + i;
            if (sx < 0 || sx > 479) continue;
            // A buffer row is 512 pixels long although 480 are shown, so pixel (0, 1) lies at byte
            // 1024.
            const u16 p = rdU16(src + (size_t(sy) * 512 + size_t(sx)) * 2);
            u8* o = out + (size_t(i) + size_t(e) * size_t(w)) * 4;
            // Five bits are widened by a shift alone, so full intensity 31 becomes 248 and not
            // 255.
            o[0] = u8((p & 0x1f) << 3);
            o[1] = u8(((p >> 5) & 0x1f) << 3);
            o[2] = u8(((p >> 10) & 0x1f) << 3);
            o[3] = 128;
        }
    }
}

void gfxCaptureAhead() {
    if (ge::drawing()) return;
    ge::setDraw(true);
    logf("gfx: drawing from here on: the game captures the picture");
}
