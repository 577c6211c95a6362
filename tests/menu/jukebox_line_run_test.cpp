// The now-playing line through the whole program: the menu music's first
// song is announced when the menu opens, and its card with the song's two
// lines shows at the top right for two seconds, then goes.
#include "program_run.h"

namespace {

bool light(u32 c) { return (c & 0xff) > 180 && (c >> 8 & 0xff) > 180 && (c >> 16 & 0xff) > 180; }
bool blue(u32 c) { return (c >> 16 & 0xff) > (c & 0xff) + 40 && (c >> 16 & 0xff) > 60; }

// Against the menu without the card, in the card's place at the top right:
// pixels turned light (the lines' letters) and pixels turned blue (the card).
struct CardPixels {
    int text = 0, card = 0;
};
CardPixels cardPixels(const texw::Picture& p, const texw::Picture& base) {
    CardPixels n;
    for (int y = 10; y < 46; ++y)
        for (int x = 288; x < 470; ++x) {
            const u32 c = p.at(x, y), b = base.at(x, y);
            n.text += light(c) && !light(b);
            n.card += blue(c) && !blue(b);
        }
    return n;
}

TEST(JukeboxLineRun, TheFirstSongsLinesShowOnACardAndGo) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run run;
    mnrun::run(&run, "", 660, false, 20);
    ASSERT_TRUE(run.ok);
    const texw::Picture without = run.shot(660);   // shown from about 510 for 120 frames
    const CardPixels before = cardPixels(run.shot(500), without);
    const CardPixels shown = cardPixels(run.shot(560), without);
    EXPECT_GT(shown.text, 50) << "the song's lines are not drawn";
    EXPECT_GT(shown.card, 1000) << "the card is not drawn";
    EXPECT_LT(before.text + before.card, 10) << "the card shows before its wait";
}

}  // namespace
