// The Settings row through the whole program: the commentary's pull-down list
// dropped with its cursor on the row UP reached, the sound output's selector
// open on the value RIGHT reached, both kept with TRIANGLE, and the friendly
// played next without a line of commentary.
#include "program_run.h"

namespace {

using mnrun::Rgb;
constexpr auto count = mnrun::countIn<bool (*)(Rgb)>;
bool cursorRim(Rgb c) { return c.r > 200 && c.g > 190 && c.b < 110; }
bool listFill(Rgb c) { return c.r <= 24 && c.g >= 10 && c.g <= 30 && c.b >= 44 && c.b <= 64; }
bool warm(Rgb c) { return c.r > 80 && c.g > 60 && c.b < 60; }

TEST(SettingsRun, ListAndSelectorKeptAndTheMatchIsSilent) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run r;
    mnrun::runRoad(&r, "settings", "", 9000, false, 10, {"game: full time: ", "select: set-up menu"}, 780);
    ASSERT_TRUE(r.ok);
    const std::string& log = r.log;
    // The Settings row lies after the last one: the rows before it are where they were.
    EXPECT_NE(log.find("menu: sample menu open, 14 rows"), std::string::npos) << log;
    EXPECT_NE(log.find("menu: row 13 decided"), std::string::npos);
    const char* steps[] = {"settings: open: commentary 2, sound output 0", "settings: the commentary list opened",
                           "settings: commentary 0 (Off)",                 "settings: row 1",
                           "settings: the sound output selector opened",   "settings: sound output 1 (Mono)",
                           "settings: kept: commentary 0, sound output 1 (stored 2)", "settings: closed",
                           "menu: play confirmed", "game: kick-off", "game: end of period 0"};
    size_t from = 0;
    for (const char* s : steps) {
        const size_t i = log.find(s, from);
        ASSERT_NE(i, std::string::npos) << s << "\n" << log.substr(from);
        from = i;
    }
    // No TRIANGLE reached the menu under the page, and nothing was said.
    EXPECT_EQ(log.find("menu: cancel"), std::string::npos);
    EXPECT_EQ(log.find("cmt: said"), std::string::npos);

    // Against the frame before, whatever lies behind the page: the dropped
    // list's dark fill takes its place and the cursor rings "Off" at its top.
    const auto closed = r.shot(670), list = r.shot(710);
    EXPECT_GT(count(list, 236, 40, 404, 70, listFill) - count(closed, 236, 40, 404, 70, listFill), 1200);
    EXPECT_GT(count(list, 228, 32, 414, 60, cursorRim) - count(closed, 228, 32, 414, 60, cursorRim), 150);
    // The selector open: the cursor rings its value on the second row, its
    // lower edge just under the row's box.
    const auto before = r.shot(750), open = r.shot(780);
    EXPECT_GT(count(open, 240, 145, 400, 149, warm) - count(before, 240, 145, 400, 149, warm), 200);
}

}  // namespace
