/*
 * Textures scene objects 18 and 3 from a scene block's panel table, scrolls the panels marked for
 * it, and holds scene object 0 near the camera. stsSetupBoards keeps a pointer into the block
 * instead of a copy, so the block must outlive the scroll calls. stsBoardTimer works out the
 * shared offset and stsScrollBoards writes it to the objects, so a frame shows its new offset when
 * the timer runs first.
 */
#include "stadium/boards_sky.h"

#include "gfx3d/camera.h"
#include "runtime/settings.h"
#include "stadium/scene_blocks.h"
#include "stadium/scene_objects.h"

namespace {

constexpr u32 kBoardSlot = 10300, kPanelTex = 10400;
constexpr int kBoardObjects[2] = {18, 3};

struct Boards {
    s16 timer;
    s16 step;
    f32 offset;
    const u8* table;
    u32 size;
};
Boards gBoards{};

// Byte 1 gives the count, cut to the 4-byte entries that fit after the header: a 24-byte block
// holds 5 at most.
int boardCount() {
    if (!gBoards.table || gBoards.size < 4) return 0;
    const int n = gBoards.table[1];
    const int fit = int((gBoards.size - 4) / 4);
    return n < fit ? n : fit;
}
const u8* entry(int i) { return gBoards.table + 4 + 4 * i; }

}  // namespace

void stsSetupBoards(const SceneBlock& t) {
    gBoards.step = 0;
    gBoards.offset = 0;
    gBoards.table = t.p;
    gBoards.size = t.size;
    if (!t.p || t.size < 4) return;
    if (t.p[0] == 1) {
        for (u32 i = 0; i < 5; ++i)
            for (int o : kBoardObjects) stsSetObjectTexture(o, kBoardSlot + i, kPanelTex + i, kPanelTex + i);
        return;
    }
    for (int i = 0; i < boardCount(); ++i) {
        const u8* e = entry(i);
        for (int o : kBoardObjects)
            stsSetObjectTextureScroll(o, kBoardSlot + u32(i), kPanelTex + e[0], 0.25f * f32(e[1]), 0.25f);
    }
}

void stsBoardTimer() {
    const s16 cycle = cfgGetRateFlag() ? 900 : 1080;
    gBoards.timer = s16(gBoards.timer + 1);
    if (gBoards.timer >= cycle) gBoards.timer = 0;
    if (gBoards.timer != 0 && gBoards.step == 0) return;
    // A timer wrap starts 50 steps, 1 to 49 and back to 0: 50 x 0.005 = 0.25, the spacing of the
    // panels.
    gBoards.step = gBoards.step >= 49 ? 0 : s16(gBoards.step + 1);
    gBoards.offset += 0.005f;
    if (gBoards.offset > 1.0f) gBoards.offset = 0.005f;
}

void stsScrollBoards() {
    if (!gBoards.table || gBoards.size < 4 || gBoards.table[0] == 1) return;
    for (int i = 0; i < boardCount(); ++i) {
        const u8* e = entry(i);
        if (!e[2]) continue;
        for (int o : kBoardObjects) stsSetObjectTexVOffset(o, kBoardSlot + u32(i), 1, gBoards.offset + 0.25f * f32(e[1]));
    }
}

void stsSkyFollow() {
    if (!stsIsObjectVisible(0)) return;
    stsSetObjectPosition(0, 0.98f * camGetBankEyeX(), 0.9f * camGetBankEyeY(), 0.98f * camGetBankEyeZ());
}

s16 stsBoardTimerValue() { return gBoards.timer; }
s16 stsBoardScrollStep() { return gBoards.step; }
f32 stsBoardScrollOffset() { return gBoards.offset; }
