// Screen transition steps, number texts with and without separators, the
// meter's scale and the jukebox line's timing and cut.
#include "menu_rig.h"

#include "gfx2d/layout.h"
#include "gfx2d/message_files.h"
#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/texture_handle.h"
#include "gfx3d/fade.h"
#include "layout_writer.h"
#include "menu/jukebox_log.h"
#include "menu/meter.h"
#include "menu/number_text.h"
#include "menu/screen_transition.h"
#include "runtime/heap.h"
#include "font_writer.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Screens : mnrig::MenuTest {
    void SetUp() override {
        MenuTest::SetUp();
        mnTaskListsCreate();
        fadeInit();
        mnTransForget();
        lytResetLists();
        msgUnloadAll();
        mnJukeLogForget();
    }
    void TearDown() override {
        mnTransDrop();
        msgUnloadAll();
        MenuTest::TearDown();
    }
    static void picture(u32 id) {
        std::vector<u8> px(16 * 16 * 4, 0xff);
        const TxhRect r{0, 0, 16, 16};
        ASSERT_NE(txhCreateFromPixels(id, 4, &r, px.data(), nullptr), nullptr);
    }
    static void separators(const char* thousands, const char* decimal) {
        msgw::Block b{0x6c, {}};
        if (thousands) b.entries.push_back({0xca, 0, thousands});
        if (decimal) b.entries.push_back({0xcb, 0, decimal});
        const auto msgs = msgw::writeMessages({b}, false);
        void* m = memAllocAny(u32(msgs.size()));
        std::memcpy(m, msgs.data(), msgs.size());
        ASSERT_EQ(msgBuildTable(0x30011, m, u32(msgs.size()), memGetCurrentHeap()), 1);
    }
    static LayoutRes* layout(u32 key, const std::string& body) {
        std::string err;
        const auto files = lytw::layoutsFromText("layout\nscene 0 0 10\n" + body + "end\n", &err);
        EXPECT_EQ(files.size(), 1u) << err;
        if (files.empty()) return nullptr;
        void* block = memAllocAny(u32(files[0].size()));
        std::memcpy(block, files[0].data(), files[0].size());
        return lytRegister(key, block, u32(files[0].size()), memGetCurrentHeap());
    }
};

TEST_F(Screens, TransitionCoversInStepsOf42AndUncoversFromWhereItIs) {
    picture(20594);
    EXPECT_EQ(mnTransFadeOut(20594), 0);   // the build
    ASSERT_NE(mnTransState().sprite, nullptr);
    const int rising[] = {42, 84, 126, 168, 210, 252};
    for (int a : rising) {
        EXPECT_EQ(mnTransFadeOut(20594), 0);
        EXPECT_EQ(mnTransState().alpha, a);
    }
    EXPECT_EQ(mnTransFadeOut(20594), 1);   // the seventh call after the build
    EXPECT_EQ(mnTransState().alpha, 255);
    EXPECT_EQ(mnTransFadeOut(20594), 1);   // covered: nothing moves
    EXPECT_EQ(mnTransGetPhase(), 2);
    // A picture of the table draws with the full-size rectangle.
    u8 a;
    sprGetAlpha(mnTransState().sprite, &a);
    EXPECT_EQ(a, 255);
    f32 uv[4][3];
    sprGetUvNorm(mnTransState().sprite, uv);
    EXPECT_NEAR(uv[3][0] * 16.0f, 452.0f, 0.5f);

    while (mnTransFadeIn() == 0) {}
    EXPECT_EQ(mnTransGetPhase(), 0);
    EXPECT_EQ(mnTransState().list, nullptr);

    // Uncovering while still covering: down from the current alpha, not "done" with half a picture.
    mnTransFadeOut(20594);
    mnTransFadeOut(20594);
    mnTransFadeOut(20594);
    EXPECT_EQ(mnTransFadeIn(), 0);
    EXPECT_EQ(mnTransState().alpha, 42);
    EXPECT_EQ(mnTransFadeIn(), 1);
    EXPECT_EQ(mnTransState().list, nullptr);
}

TEST_F(Screens, TransitionWithoutAPictureUsesTheFader) {
    struct { s32 picture; } cases[] = {{0}, {1}, {12345}};   // none, black, a picture that is not loaded
    for (auto c : cases) {
        mnTransForget();
        fadeInit();
        EXPECT_EQ(mnTransFadeOut(c.picture), 0);
        EXPECT_EQ(mnTransGetPicture(), 1) << c.picture;
        EXPECT_EQ(mnTransFadeOut(c.picture), 0);
        EXPECT_EQ(fadeRequestState().direction, 1);
        EXPECT_EQ(fadeRequestState().step, 42);
        while (mnTransFadeOut(c.picture) == 0) fadeRequestTask();
        while (mnTransFadeIn() == 0) fadeRequestTask();
        EXPECT_EQ(fadeRequestState().direction, 0);
    }
    // Nothing covered: the fader is put back to a clear picture at once.
    fadeRequest(1, 10);
    EXPECT_EQ(mnTransFadeIn(), 1);
    EXPECT_EQ(fadeRequestState().state, 0u);
}

TEST_F(Screens, FullSizeFlagServesOneBuild) {
    picture(777);
    mnTransUseFullSize();
    f32 uv[4][3];
    for (f32 want : {452.0f, 496.0f}) {   // 16 + 480 without the flag
        mnTransFadeOut(777);
        sprGetUvNorm(mnTransState().sprite, uv);
        EXPECT_NEAR(uv[3][0] * 16.0f, want, 0.5f);
        mnTransDrop();
    }
}

TEST_F(Screens, NumberTexts) {
    struct Lang { const char* thousands; const char* decimal; } langs[] = {{",", "."}, {".", ","}, {" ", ","}, {"'", "."}};
    for (auto l : langs) {
        msgUnloadAll();
        separators(l.thousands, l.decimal);
        const std::string t(1, l.thousands[0]), d(1, l.decimal[0]);
        EXPECT_EQ(std::string(mnIntToText(1234567, 0, 2)), "1" + t + "234" + t + "567");
        EXPECT_EQ(std::string(mnIntToText(123456, 0, 2)), "123" + t + "456");
        EXPECT_EQ(std::string(mnIntToText(-5, 2, 1)), "-5" + d + "00");
        EXPECT_EQ(std::string(mnIntToText(-5, 2, 0)), "-5.00");
        EXPECT_EQ(std::string(mnFloatToText(2, 1, 3.25f)), "3" + d + "25");
    }
    msgUnloadAll();
    separators(".,", ",.");   // only the first byte counts
    EXPECT_STREQ(mnIntToText(1000, 1, 2), "1.000,0");
    msgUnloadAll();   // no separators loaded: the English forms
    EXPECT_STREQ(mnIntToText(1000, 1, 2), "1,000.0");
    EXPECT_STREQ(mnFloatToText(0, 2, -0.5f), "0");   // truncated toward zero loses the sign
    EXPECT_STREQ(mnIntToText(INT_MIN, 0, 0), "-2147483648");
    // Long texts stay inside the 32-byte buffer.
    EXPECT_EQ(std::strlen(mnIntToText(INT_MIN, 255, 2)), 31u);
    EXPECT_EQ(std::strlen(mnFloatToText(200, 0, 3.0e38f)), 31u);
    EXPECT_EQ(std::string(mnFloatToText(0, 0, 3.0e38f)).size(), 31u);
    // not a number: the text of 0 in every style
    for (int style : {0, 1, 2}) {
        EXPECT_EQ(std::string(mnFloatToText(1, style, std::nanf(""))), std::string(mnFloatToText(1, style, 0.0f))) << style;
        EXPECT_EQ(std::string(mnFloatToText(0, style, -std::nanf(""))), "0") << style;
    }
}

TEST_F(Screens, MeterScales) {
    ASSERT_NE(layout(0x10999, "anchor 7 0 0 100 10\nanim 0 0:1\nanim 0 0:1\nanim 0 0:1\n"), nullptr);
    const MnMeterDesc d{10, 20, 5, 10, 0x10999, -1, 1, -1, 7};
    MnMeter* m = Mn_MeterInit(&d);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->back, nullptr);
    EXPECT_EQ(m->front, nullptr);
    ASSERT_NE(m->bar, nullptr);
    struct { s32 value, max; f32 scale; } cases[] = {{5, 10, 0.5f}, {0, 10, 0}, {-3, 10, 0}, {10, 10, 1}, {15, 10, 1.5f}, {4, 0, 0}};
    for (auto c : cases) {
        m->scaleMax = c.max;
        Mn_MeterSetValue(m, c.value);
        mnTaskRunHookList();
        EXPECT_FLOAT_EQ(m->bar->scale[0], c.scale) << c.value << "/" << c.max;
    }
    Mn_MeterSetVisible(m, 0);
    EXPECT_EQ(lytIsVisible(m->bar), 0);
    Mn_MeterDelete(m);
    Mn_MeterSetValue(nullptr, 1);
    Mn_MeterSetVisible(nullptr, 1);
}

TEST_F(Screens, JukeboxWaitsThirtyAndShowsOneHundredTwenty) {
    ASSERT_NE(layout(kMnJukeLayout, "anim 0 0:1\n"), nullptr);
    mnJukeLogSetSub();
    const MnJukeLogWork* w = mnJukeLogWork();
    ASSERT_NE(w, nullptr);
    mnTaskRunHookList();   // init
    mnJukeLogShow(54);
    EXPECT_EQ(w->song, 1);
    mnJukeLogShow(99);   // not in the table: the song stays
    EXPECT_EQ(w->song, 1);
    int shownAt = -1, goneAt = -1;
    for (int f = 1; f <= 200; ++f) {
        mnTaskRunHookList();
        const bool on = w->inst && lytIsVisible(w->inst);
        if (on && shownAt < 0) shownAt = f;
        if (!on && shownAt > 0 && goneAt < 0) goneAt = f;
    }
    EXPECT_EQ(shownAt, 30);
    EXPECT_EQ(goneAt - shownAt, 120);
    // A new announcement while a line is up waits the 30 frames afresh.
    mnJukeLogShow(60);
    for (int f = 0; f < 31; ++f) mnTaskRunHookList();
    mnJukeLogShow(62);
    EXPECT_EQ(w->inst, nullptr);
    EXPECT_EQ(w->song, 2);
    mnJukeLogTerm();
    EXPECT_EQ(mnJukeLogWork(), nullptr);
}

TEST_F(Screens, JukeboxCutsLongTitles) {
    char out[64];
    struct { const char* in; const char* out; } cases[] = {
        {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrstuvwxy"},                 // 25 bytes: whole
        {"abcdefghijklmnopqrstuvwxyz1234", "abcdefghijklmnopqrstuvwx..."},          // 30 bytes: 24 and "..."
        {"abcdefghijklmnopqrstuvw\xc3\xa9xyz", "abcdefghijklmnopqrstuvw..."},      // never half a character
    };
    for (auto c : cases) {
        mnJukeCutText(c.in, out, sizeof out);
        EXPECT_STREQ(out, c.out);
    }
}

}  // namespace
