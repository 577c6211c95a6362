/*
 * Prepares a cleared frame for drawing, copies the finished 16-bit draw buffer out as a 32-bit
 * picture, and saves a series of such pictures as numbered PNG files. A caller draws between
 * startFrame and grabDrawBuffer and collects the pictures for writeFrames, which touches no
 * display state.
 */
#include "picture_files.h"

#include "console/memory.h"
#include "gfx3d/display_core.h"
#include "gfx3d/display_frame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace picf {

void startFrame(u32 colour) {
    // The buffer is clear past what the last frame's lists used, unless it moved or a list was left open.
    static u32 clearBase = 0, clearSize = 0;
    const DisplayListBuffer& b = gfxListBuffer();
    // Computed before the reset because b refers to the live list state; the first call has no
    // remembered buffer to match and so clears all b.size bytes.
    const u32 dirty = b.base == clearBase && b.size == clearSize && b.openState == 0 ? std::min(b.used, b.size) : b.size;
    gfxListResetFrame();
    std::memset(mem::ptr<void>(b.frameStart), 0, dirty);
    clearBase = b.base;
    clearSize = b.size;
    gfxClearScreen(colour);
    gfxFrameStartTask();
}

texw::Picture grabDrawBuffer() {
    texw::Picture p;
    p.w = 480;
    p.h = 272;
    p.rgba.assign(size_t(p.w) * p.h * 4, 0);
    const u32 buf = gfxDrawBufferAddr();
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            // Rows lie 512 pixels apart although 480 are shown, at 2 bytes a pixel: pixel (1, 1)
            // is at byte 1026.
            const u16 v = rdU16(mem::ptr<u8>(buf + u32(y * 512 + x) * 2));
            // Five bits widen to eight by a shift, so a full 31 gives 248; bit 15 is dropped and
            // alpha is set opaque.
            const u32 r = (v & 31) << 3, g = ((v >> 5) & 31) << 3, b = ((v >> 10) & 31) << 3;
            p.set(x, y, r | g << 8 | b << 16 | 0xFF000000u);
        }
    return p;
}

bool writeFrames(const std::string& out, const std::vector<texw::Picture>& pictures, std::string* why) {
    std::error_code ec;
    const fs::path dir(out);
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
        *why = "cannot make " + out;
        return false;
    }
    const fs::path scratch = dir / ".partial-frames";
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    std::vector<std::string> names;
    for (size_t i = 0; i < pictures.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%03zu.png", i);
        names.push_back(name);
        if (!texw::writePng((scratch / name).string(), pictures[i])) {
            fs::remove_all(scratch, ec);
            *why = "cannot write " + (dir / name).string();
            return false;
        }
    }
    for (const std::string& n : names) {
        fs::rename(scratch / n, dir / n, ec);
        if (ec) {
            // Takes back the frames already moved; a file of the same name from an earlier set
            // goes with them.
            for (const std::string& m : names) fs::remove(dir / m, ec);
            fs::remove_all(scratch, ec);
            *why = "cannot write " + (dir / n).string();
            return false;
        }
    }
    fs::remove_all(scratch, ec);
    return true;
}

}  // namespace picf
