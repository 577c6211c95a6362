// 2,000 textured sprites that all move every frame, once in 20 sprite lists of
// 100 and once as 2,000 one-sprite lists: moved, queued, sorted and drawn per
// frame through the GE. Reports the median frame and the 2D layer's own share
// (the frame without the GE running the layer's list).
#include "goal_line.h"
#include "console/gu.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"
#include "gfx3d/display_core.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/view.h"
#include "runtime/heap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSprites = 2000;
constexpr int kFrames = 200;

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
    double frame, own;
};

Figures run(int lists) {
    std::vector<SpriteList*> ls;
    std::vector<Sprite*> sprites;
    std::vector<u32> px(16 * 16, 0xff40c0ffu);
    const TxhRect r{0, 0, 16, 16};
    TexHandle* tex = txhCreateFromPixels(21000, 4, &r, px.data(), nullptr);
    const int per = kSprites / lists;
    for (int l = 0; l < lists; ++l) {
        SpriteList* list = sprListNew();
        sprListSetKind(list, SPR_TEXTURED);
        sprListSetDepth(list, f32(100 + (l * 37) % 500));
        for (int i = 0; i < per; ++i) {
            Sprite* s = sprListAdd(list);
            const f32 rect[4] = {-8, -8, 16, 16};
            sprSetRect(s, rect);
            sprSetTexture(s, tex);
            sprites.push_back(s);
        }
        ls.push_back(list);
    }
    std::vector<double> frame, own;
    std::vector<f32> moves(sprites.size() * 4, 0.0f);
    for (int f = 0; f < kFrames + 10; ++f) {
        // Where the game puts the sprites this frame: its own work, not the 2D layer's.
        for (size_t i = 0; i < sprites.size(); ++i) {
            const f32 a = f32(i) * 0.01f + f32(f) * 0.05f;
            moves[i * 4] = 200.0f * std::sin(a);
            moves[i * 4 + 1] = 110.0f * std::cos(a * 1.3f);
        }
        const auto t0 = Clock::now();
        for (size_t i = 0; i < sprites.size(); ++i) sprSetPos(sprites[i], &moves[i * 4]);
        gfxListResetFrame();
        rqRunFrameNodes();
        rqDrawLayer0();
        const auto t1 = Clock::now();
        // The GE's share: the same list run again.
        sceGuSendList(0, mem::ptr<void>(gfxListBuffer().base), nullptr);
        sceGuSync(0, 0);
        const auto t2 = Clock::now();
        if (f >= 10) {
            frame.push_back(ms(t1 - t0));
            own.push_back(ms(t1 - t0) - ms(t2 - t1));
        }
    }
    for (SpriteList* l : ls) sprListFree(l);
    txhRelease(tex);
    std::nth_element(frame.begin(), frame.begin() + kFrames / 2, frame.end());
    std::nth_element(own.begin(), own.begin() + kFrames / 2, own.end());
    return {frame[kFrames / 2], own[kFrames / 2]};
}

}  // namespace

int main() {
    mem::init();
    mem::reset();
    kernel::boot();
    memInit();
    memCreateHeap(1, 0x09400000, 0x09C00000);
    memSetCurrentHeap(1);
    txmInit();
    gfxInit();
    vwInit();
    rqInit();
    for (int lists : {20, kSprites}) {
        const Figures f = run(lists);
        std::printf("%4d lists x %4d sprites: median frame %.3f ms, 2D layer's own work %.3f ms (goal < 0.5 ms)\n",
                    lists, kSprites / lists, f.frame, f.own);
        benchgoal::report("2D layer's own work, " + std::to_string(lists) + " lists", f.own, "ms a frame", "<=", 0.5);
    }
    kernel::halt();
    return 0;
}
