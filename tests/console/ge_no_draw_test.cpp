// Lists run without drawing: every register, call, signal and FINISH as
// drawn, and not one pixel written (the checks of what a draw reads hold
// too: the malformed lists of the list tests).
#include "ge_test_support.h"
#include "ge_asm.h"

using namespace getest;

namespace {

int g_finished = 0, g_signalled = 0;

// Drawing back on whatever a test did.
struct DrawOff {
    DrawOff() { ge::setDraw(false); }
    ~DrawOff() { ge::setDraw(true); }
};

void marker(u32 colour) {
    struct SV { s16 x, y, z; };
    auto* v = static_cast<SV*>(sceGuGetMemory(12));
    v[0] = {0, 0, 0};
    v[1] = {10, 10, 0};
    sceGuColor(colour);
    sceGuDrawArray(GU_SPRITES, GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, v);
}

}  // namespace

TEST(GeNoDraw, ListsRunTheirCallbacksAndStateButWriteNoPixel) {
    freshConsole();
    sceGuSetCallback(GU_CALLBACK_FINISH, [](int) { ++g_finished; });
    sceGuSetCallback(GU_CALLBACK_SIGNAL, [](int) { ++g_signalled; });
    g_finished = g_signalled = 0;
    const u64 primitives = ge::stats().primitives;
    {
        const DrawOff off;
        EXPECT_FALSE(ge::drawing());
        runList([] {
            sceGuClearColor(0xFFFFFFFF);
            sceGuClear(GU_COLOR_BUFFER_BIT | GU_DEPTH_BUFFER_BIT);
            marker(0xFF0000FF);
        });
        EXPECT_EQ(g_finished, 1);
        geasm::GeAsm a(kList + 0x8000);
        a.word(0x0E, 7);   // SIGNAL
        a.finishEnd();
        a.emit();
        EXPECT_EQ(ge::runList(a.addr()), ge::ListResult::Done);
        EXPECT_EQ(g_signalled, 1);
        EXPECT_EQ(g_finished, 2);
        EXPECT_EQ(ge::stats().primitives - primitives, 2u);   // the clear and the sprite
        for (auto [x, y] : {std::pair{5, 5}, {100, 100}, {479, 271}}) EXPECT_EQ(raw5551(x, y), 0u) << x << "," << y;
        EXPECT_EQ(depthAt(5, 5), 0u);
    }
    // The registers the undrawn list set hold: the marker's colour is the last one set.
    runList([] {
        struct SV { s16 x, y, z; };
        auto* v = static_cast<SV*>(sceGuGetMemory(12));
        v[0] = {20, 20, 0};
        v[1] = {30, 30, 0};
        sceGuDrawArray(GU_SPRITES, GU_VERTEX_16BIT | GU_TRANSFORM_2D, 2, nullptr, v);
    });
    EXPECT_RGB(25, 25, (Rgb{255, 0, 0}), 0);
    EXPECT_EQ(raw5551(5, 5), 0u);
    sceGuSetCallback(GU_CALLBACK_FINISH, nullptr);
    sceGuSetCallback(GU_CALLBACK_SIGNAL, nullptr);
}
