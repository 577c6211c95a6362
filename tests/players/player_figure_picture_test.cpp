// A player of the sample match drawn alone at every detail level from the
// front, the side and the broadcast camera's height, near and at match size:
// his pixels make one figure from head to boots, with nothing between the
// head and the body and nothing of his drawn away from him.
#include "support/program_rig.h"
#include "../gfx3d/model_test_support.h"

#include "console/ctrl.h"
#include "gfx3d/display_core.h"
#include "gfx3d/display_frame.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/view.h"
#include "players/character_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr u32 kLookFrame = 1350;

bool inked(int x, int y) {
    const u16 p = rdU16(mem::ptr<u8>(gfxDrawBufferAddr() + u32(y * 512 + x) * 2));
    return (p & 0x7fff) != 0;
}

void drawFrame() {
    mdltest::ModelRig::beginFrame(0);
    mdiLayer0Task();
    mdiDrawTask();
}

struct Figure {
    int level = -1;
    int rows = 0;           // rows with any pixel
    int top = 0, bottom = 0;
    int largest = 0, all = 0;   // pixels of the largest 8-connected shape, of all shapes
};
std::vector<Figure> gFigures;
bool gBuilt = false;

Figure measure(int level) {
    Figure f;
    f.level = level;
    std::vector<int> label(480 * 272, 0);
    f.top = 272, f.bottom = -1;
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x)
            if (inked(x, y)) {
                ++f.all;
                f.top = std::min(f.top, y), f.bottom = std::max(f.bottom, y);
            }
    int next = 0;
    for (int y = 0; y < 272; ++y)
        for (int x = 0; x < 480; ++x) {
            if (!inked(x, y) || label[size_t(y * 480 + x)]) continue;
            ++next;
            int n = 0;
            std::vector<int> stack{y * 480 + x};
            label[size_t(y * 480 + x)] = next;
            while (!stack.empty()) {
                const int at = stack.back();
                stack.pop_back();
                ++n;
                const int ax = at % 480, ay = at / 480;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int bx = ax + dx, by = ay + dy;
                        if (bx < 0 || by < 0 || bx >= 480 || by >= 272 || !inked(bx, by)) continue;
                        int& l = label[size_t(by * 480 + bx)];
                        if (l) continue;
                        l = next;
                        stack.push_back(by * 480 + bx);
                    }
            }
            f.largest = std::max(f.largest, n);
        }
    return f;
}

// The figure's pixels from the front, the side and the broadcast camera's
// height, near and at match size; the frame holds far more than the figure,
// so a piece drawn away from it shows as a shape of its own.
void look() {
    CharacterRecord* c = nullptr;
    for (u32 a = 2; a < 23 && !c; ++a) {
        CharacterRecord* t = chrByIndex(a);
        const ModelInstance* in = t ? t->instance.get() : nullptr;
        if (a != 12 && in && in->drawnPart.get()) c = t;
    }
    if (!c) return;
    gBuilt = true;
    ModelInstance* in = c->instance.get();
    for (int l = 0; l < 4; ++l)
        for (ModelInstance* i = mdiLayerHead(l); i; i = i->next.get()) i->enabled = i == in ? 1 : 0;
    const f32 x = in->position.x, y = in->position.y - 44, z = in->position.z;
    struct View {
        f32 dx, dy, dz;
    } views[] = {{0, 0, 1}, {1, 0, 0}, {0, -0.55f, 0.84f}};
    for (int level = 0; level < c->levelCount; ++level) {
        chrCallHandler(mem::addrOf(c), level);
        mdiPoseTask();
        for (const View& v : views)
            for (f32 d : {1200.0f, 2400.0f}) {
                mdltest::ModelRig::lookAt(x + d * v.dx, y + d * v.dy, z + d * v.dz, x, y, z);
                drawFrame();
                gFigures.push_back(measure(level));
            }
    }
}

void hook(u32 frame) {
    const bool press = (frame >= 485 && frame < 488) || (frame >= 505 && frame < 508);
    ctrl::setInput(press ? u32(PSP_CTRL_CROSS) : 0u, 128, 128);
    if (frame == kLookFrame) look();
}

TEST(PlayerFigurePicture, APlayerIsOneFigureAtEveryLevel) {
    const auto disc = rig::sampleDisc();
    if (disc.empty()) GTEST_SKIP() << "no sample disc";
    gFigures.clear();
    gBuilt = false;
    EXPECT_EQ(rig::runProgram(disc, kLookFrame + 1, hook), 0);
    ASSERT_TRUE(gBuilt);
    ASSERT_FALSE(gFigures.empty());
    for (const Figure& f : gFigures) {
        SCOPED_TRACE(f.level);
        ASSERT_GT(f.all, 20);
        EXPECT_GT(f.bottom - f.top, 12);
        EXPECT_EQ(f.largest, f.all) << "rows " << f.top << "-" << f.bottom;
    }
}

}  // namespace
