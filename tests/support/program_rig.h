// What whole-program tests share: the built sample disc, a run of the program
// over it for a number of frames with a hook called after each, and reads of
// the frame that is shown.
#pragma once

#include "console/ctrl.h"
#include "console/ge/ge.h"
#include "console/io.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/display_frame.h"
#include "program/startup.h"
#include "program_run.h"
#include "runtime/settings.h"

#include <filesystem>

namespace rig {

// The sample disc the build writes; empty when it was not built.
inline std::filesystem::path sampleDisc() {
    const std::filesystem::path disc = std::filesystem::path(QAL_BINARY_DIR) / "disc";
    return std::filesystem::exists(disc / "PSP_GAME") ? disc : std::filesystem::path();
}

// The frame at which every run presses START at the title (as the pad
// scripts' "446 start" does): the menu then opens on its usual frame.
inline constexpr u32 kTitleStartFrame = 446;

inline SysHostFrameHook& testFrameHook() {
    static SysHostFrameHook hook = nullptr;
    return hook;
}

// The test's hook, then START held for the one frame at the title.
inline void titleStartHook(u32 frame) {
    if (SysHostFrameHook h = testFrameHook()) h(frame);
    if (frame + 1 != kTitleStartFrame && frame != kTitleStartFrame) return;
    SceCtrlData d{};
    sceCtrlPeekBufferPositive(&d, 1);
    const u32 buttons = frame + 1 == kTitleStartFrame ? d.Buttons | PSP_CTRL_START : d.Buttons & ~u32(PSP_CTRL_START);
    ctrl::setInput(buttons, d.Lx, d.Ly);
}

// Runs the program on a fresh console over `disc` until `frames` frames have
// passed, calling `hook` after each; answers what the program returned.
// Without titleStart nobody presses START at the title.
inline int runProgram(const std::filesystem::path& disc, u32 frames, SysHostFrameHook hook, bool titleStart = true) {
    testFrameHook() = hook;
    const int result = progrun::run(disc.string(), frames, titleStart ? titleStartHook : hook);
    testFrameHook() = nullptr;
    return result;
}

// The same run without drawing, for tests that read the game's state and log
// alone: the display lists run, but no pixel is written.
inline int runProgramUndrawn(const std::filesystem::path& disc, u32 frames, SysHostFrameHook hook, bool titleStart = true) {
    ge::setDraw(false);
    const int result = runProgram(disc, frames, hook, titleStart);
    ge::setDraw(true);
    return result;
}

// A pixel of the shown 480x272 frame (a 512-pixel stride, 16 bits a pixel).
inline u16 shownPixel(int x, int y) {
    return rdU16(mem::ptr<u8>(gfxDisplayBufferAddr() + u32(y * 512 + x) * 2));
}

}  // namespace rig
