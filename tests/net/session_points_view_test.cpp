// The points display drawn from its layout: this console's row on the rows
// instance, the further rows on row instances at the list's anchors, and the
// rows they show after a scroll.
#include "menu/menu_rig.h"

#include "gfx2d/layout.h"
#include "layout_writer.h"
#include "net/session_points.h"
#include "net/session_points_view.h"
#include "net/session_records.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr u32 kList = 0x102C0;

struct PointsView : mnrig::MenuTest {
    void SetUp() override {
        mnrig::MenuTest::SetUp();
        ASSERT_TRUE(startWindowTexts());
        sessInitProfile(nullptr);
        sessBeginVersus();
        sessKnownIds()[252] = 9;
        lpdSetRows(1);
        PointsDisplay* p = lpdState();
        for (int i = 0; i < p->rowCount; ++i) {
            std::snprintf(p->rows[i].name, sizeof p->rows[i].name, "R%d", i);
            p->rows[i].points = 10 * i;
            p->rows[i].gain = 5;
        }
    }
    void TearDown() override {
        lpdViewClose();
        lytUnload(kList);
        mnrig::MenuTest::TearDown();
    }
    // The list's layout as the display reads it: boxes 0-4 and anchors 0-2
    // in animation 1, anchors 3-10 in animation 2, boxes 5-8 in animation 3.
    static void registerList() {
        std::string t = "layout\nfont vqs\nscene 0 0 40\n"
                        "scene 0 0 30\ntext 0 0 -150 -86 100 18\ntext 1 0 -40 -86 60 18\ntext 2 0 30 -86 40 18\n"
                        "text 3 0 80 -86 40 18\ntext 4 0 -150 84 300 16\nanchor 0 -180 -86 28 15\nanchor 1 180 -60 8 140\n"
                        "anchor 2 -190 -88 380 20\nscene 0 0 30\n",
                        err;
        for (int i = 0; i < 8; ++i) t += "anchor " + std::to_string(3 + i) + " 0 " + std::to_string(-60 + 20 * i) + " 1 1\n";
        t += "scene 0 0 20\ntext 5 0 -150 0 100 16\ntext 6 0 -40 0 60 16\ntext 7 0 30 0 40 16\ntext 8 0 80 0 40 16\n"
             "anchor 10 -180 0 28 15\nanim 0 0:1\nanim 0 1:1\nanim 0 2:1\nanim 0 3:1\nend\n";
        const auto files = lytw::layoutsFromText(t, &err);
        ASSERT_EQ(files.size(), 1u) << err;
        void* data = memAllocAny(u32(files[0].size()));
        std::memcpy(data, files[0].data(), files[0].size());
        ASSERT_NE(lytRegister(kList, data, u32(files[0].size()), memGetCurrentHeap()), nullptr);
    }
    static std::string text(int row, int field) {
        const char* s = lpdViewRowText(row, field);
        return s ? s : "(none)";
    }
};

TEST_F(PointsView, RowsTakeTheirBoxesAndFollowTheScroll) {
    ASSERT_NO_FATAL_FAILURE(registerList());
    lpdViewOpen();
    EXPECT_EQ(text(0, 0), "R0");
    EXPECT_EQ(text(0, 3), "+5");
    EXPECT_EQ(text(1, 0), "R1");
    EXPECT_EQ(text(1, 2), "10");
    EXPECT_EQ(text(7, 0), "R7");
    EXPECT_EQ(text(8, 0), "(none)");   // eight rows are shown
    PointsDisplay* p = lpdState();
    p->scrollRequest = 1;
    lpdScrollStep();
    lpdViewRefresh();
    EXPECT_EQ(text(0, 0), "R0");        // this console's row stays
    EXPECT_EQ(text(1, 0), "R2");
    EXPECT_EQ(text(7, 0), "R8");
    EXPECT_EQ(text(7, 2), "80");
}

TEST_F(PointsView, WithoutItsLayoutNothingIsDrawn) {
    lpdViewOpen();
    EXPECT_EQ(lpdViewIsOpen(), 1);
    EXPECT_EQ(text(0, 0), "(none)");
    bool told = false;
    for (const std::string& line : logCaptured()) told = told || line.find("points: layout 0x102c0 is not loaded") != std::string::npos;
    EXPECT_TRUE(told);
}

}  // namespace
