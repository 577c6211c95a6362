// Windows drawn through the render queue and probed: the dimming over the
// picture behind, a two-choice window's boxes, and a half-full gauge.
#include "gfx2d/g2d_rig.h"

#include "font_writer.h"
#include "gfx2d/font.h"
#include "gfx2d/sprite.h"
#include "gfx2d/tex_create.h"
#include "gfx2d/text_rig.h"
#include "gfx2d/widget.h"
#include "menu/easy_help.h"
#include "menu/menu_list.h"
#include "menu/menu_resources.h"
#include "menu/menu_task.h"
#include "menu/message_window.h"
#include "menu/ui_colour.h"
#include "runtime/settings.h"
#include "texture_writer.h"

#include <cstdlib>

#include <vector>

namespace {

using g2d::near;

// The menu parts texture in plain colours: white, the style-0 frame picture
// dark blue, the gauge's fill texels green and its track texel grey.
std::vector<u32> partsTexture() {
    // Red is in the low byte, as in the words shot() packs: 0xff800000 is opaque with blue 128,
    // which the frame probe expects as 0, 0, 128.
    std::vector<u32> px(128 * 128, 0xffffffffu);
    for (int y = 1; y <= 22; ++y)
        for (int x = 59; x <= 80; ++x) px[size_t(y * 128 + x)] = 0xff800000u;
    // Solid round the sampled texels, so that filtering keeps their colours.
    for (int y = 67; y < 81; ++y)
        for (int x = 37; x < 44; ++x) px[size_t(y * 128 + x)] = 0xff00ff00u;
    for (int y = 122; y < 128; ++y)
        for (int x = 114; x < 121; ++x) px[size_t(y * 128 + x)] = 0xff404040u;
    return px;
}

// Opens one message window over a white picture. A test fills the window's data, updates it until
// its state is 2, takes a shot() and probes single pixels. Probe points come from the window's own
// frame and box rectangles, so they follow the window if its size changes.
struct WinPictures : g2d::Rig {
    MnMsgWinWork* w = nullptr;
    void SetUp() override {
        Rig::SetUp();
        // The probes and the PNG dump count on this size: the gauge test turns columns 0-479 into
        // centred ones by taking away 240.
        sysBlock().screenWidth = 480;
        sysBlock().screenHeight = 272;
        sysBlock().noFrame = 0;
        mnListPoolReset();
        // The old lists are forgotten before the new ones are created; the other way round would
        // drop the new ones.
        mnTaskListsForget();
        mnTaskListsCreate();
        mnUiColorReset();
        mnFontSetForget();
        mnEasyHelpForget();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16)));
        mnFontSetApply(0, 1);
        const TxhRect r{0, 0, 128, 128};
        const auto px = partsTexture();
        ASSERT_NE(txhCreateFromPixels(20047, 4, &r, px.data(), nullptr), nullptr);
        w = mnMsgWinCreateByZ(38, 100);
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        mnMsgWinDelete(w);
        Rig::TearDown();
    }
    u32 shot() {
        // The hooks run again for each shot, so a second shot in a test shows the window as it is
        // by then.
        mnTaskRunHookList();
        const u32 b = frame([] { square3d(2000, 400, 0xffffffffu); });   // a white picture behind
        // Each shot writes to the same path, so run a single test when the dump is wanted.
        if (const char* dump = std::getenv("QAL_DUMP_PNG")) {
            texw::Picture p;
            p.w = 480, p.h = 272;
            p.rgba.resize(480 * 272 * 4);
            for (int y = 0; y < 272; ++y)
                for (int x = 0; x < 480; ++x) {
                    const auto c = at(b, x, y);
                    p.set(x, y, u32(c.r) | u32(c.g) << 8 | u32(c.b) << 16 | 0xff000000u);
                }
            texw::writePng(dump, p);
        }
        return b;
    }
    // Centred screen point of a spot inside the window's inner area.
    void inner(f32 x, f32 y, int* sx, int* sy) const {
        *sx = int(w->frame.current[0] + 21 + x);
        *sy = int(w->frame.current[1] + 21 + y);
    }
};

TEST_F(WinPictures, TwoChoiceWindowDimsTheScreenAndMarksTheChoice) {
    MnMsgWinData d{};
    d.lines[0] = {1, "Play now?", 0};
    d.choices[0] = {1, "Yes", 0};
    d.choices[1] = {1, "No", 0};
    mnMsgWinSetDataOpen(w, &d);
    mnMsgWinUpdate(w);
    ASSERT_EQ(mnMsgWinGetStat(w), 2);
    const u32 shown = shot();
    // Outside the window the white picture is dimmed by 102 of 255.
    EXPECT_TRUE(near(atCentred(shown, -230, -130), 153, 153, 153, 12)) << "dimmed";
    // Inside the frame: the frame picture's dark blue.
    const f32* c = w->frame.current;
    // Ten pixels in from the left edge is still within the 21-pixel border that inner() steps
    // over, clear of the text and boxes.
    EXPECT_TRUE(near(atCentred(shown, int(c[0] + 10), int(c[1] + c[3] / 2)), 0, 0, 128, 24)) << "frame";
    // The low bit of front picks which of the pages is on show; the boxes must be read from that
    // one.
    const MnMsgWinPage& p = w->pages[w->front & 1];
    f32 b0[4], b1[4];
    mnBoxGetRect(&p.choices[0].box, b0);
    mnBoxGetRect(&p.choices[1].box, b1);
    int x, y0, y1;
    inner(b0[0] + 3, b0[1] + b0[3] / 2, &x, &y0);
    // This call overwrites x, and both probes use it, so the two boxes need to share a left edge.
    inner(b1[0] + 3, b1[1] + b1[3] / 2, &x, &y1);
    EXPECT_TRUE(near(atCentred(shown, x, y0), 255, 255, 255)) << "chosen box white";
    EXPECT_TRUE(near(atCentred(shown, x, y1), 200, 210, 210)) << "other box grey";
    mnMsgWinSetCursor(w, 1);
    // The cursor move is followed by an update before the next shot; the same two points are then
    // probed for swapped colours.
    mnMsgWinUpdate(w);
    const u32 moved = shot();
    EXPECT_TRUE(near(atCentred(moved, x, y0), 200, 210, 210)) << "first box now grey";
    EXPECT_TRUE(near(atCentred(moved, x, y1), 255, 255, 255)) << "second box now white";
}

TEST_F(WinPictures, GaugeFillsHalfItsTrack) {
    MnMsgWinData d{};
    d.lines[0] = {1, "Copying", 0};
    mnMsgWinSetData(w, &d);
    // The gauge is added between setting the data and opening, which is why this test does not use
    // mnMsgWinSetDataOpen.
    mnMsgWinAddGauge(w);
    mnMsgWinOpen(w);
    for (int i = 0; i < 10; ++i) mnMsgWinUpdate(w);
    ASSERT_EQ(mnMsgWinGetStat(w), 2);
    // No update follows, so the new ratio has to reach the drawing through shot() alone.
    mnMsgWinSetGaugeRatio(w, 0.5f);
    const u32 shown = shot();
    const MnMsgWinPage& p = w->pages[w->front & 1];
    const f32 ih = w->frame.inner[3];
    const f32 trackW = p.gauge[0]->corners[3][0];
    int x0, y;
    inner(8, ih - 10, &x0, &y);
    int green = 0, grey = 0;
    // Scans one whole row of the screen. A pixel blended at the edge of the fill or track may
    // match neither colour, which the tolerances below allow for.
    for (int x = 0; x < 480; ++x) {
        const auto px = atCentred(shown, x - 240, y);
        if (near(px, 0, 255, 0, 24)) ++green;
        else if (near(px, 64, 64, 64, 24)) ++grey;
    }
    // The fill leaves one pixel free at each end of the track: a track of 102 at half ratio gives
    // (102 - 2) * 0.5 = 50 green pixels.
    const f32 fill = (trackW - 2) * 0.5f;
    EXPECT_NEAR(green, fill, 1.5) << "fill width";
    EXPECT_NEAR(green + grey, trackW, 3.0) << "track under it";
}

}  // namespace
