// The options through the whole program on the sample disc: the main menu's
// Options row opens the options menu, the sound settings lower the effects
// volume (row 4, category 0) and drop it again through the confirmation, and
// the Screen position row moves the picture.
#include "program_run.h"

#include <cmath>

namespace {

// The options-sound road (the Options row, Sound, the effects volume on row 4
// lowered from 15 to 10, then dropped after the question), then the Screen
// position row; `cues` adds three pairs of cursor moves (each pair leaves the
// state as it was) whose sound the check measures: at full effects volume,
// lowered to 10, and back in the main menu after the cancel. A pad script's
// lines may come in any order.
std::string script(bool cues) {
    std::string s = roads::script("options-sound") +
                    "980 down\n990 cross\n1030 right\n1040 right\n1050 right\n1060 down\n1080 cross\n";   // Screen position
    if (cues) s += "670 down\n680 up\n780 down\n790 up\n950 down\n960 up\n";
    return s;
}

int bright(const texw::Picture& p, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const u32 c = p.at(x, y);
            if ((c & 0xff) > 170 && (c >> 8 & 0xff) > 170 && (c >> 16 & 0xff) > 170) ++n;
        }
    return n;
}

int yellow(const texw::Picture& p, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const u32 c = p.at(x, y);
            if ((c & 0xff) > 150 && (c >> 8 & 0xff) > 120 && (c >> 16 & 0xff) < 110) ++n;
        }
    return n;
}

// Mean channel difference of two equal bands of one picture (the meters of rows 3 and 4).
double bandDiff(const texw::Picture& p, int y0, int y1, int h) {
    double d = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 270; x < 372; ++x) {
            const u32 a = p.at(x, y0 + y), b = p.at(x, y1 + y);
            for (int s = 0; s < 24; s += 8) d += std::abs(int(a >> s & 0xff) - int(b >> s & 0xff));
        }
    return d / (h * 102 * 3);
}

// The first lit column of a screen row: where the screen position's frame begins.
int firstLit(const texw::Picture& p, int y) {
    for (int x = 0; x < 480; ++x) {
        const u32 c = p.at(x, y);
        if ((c & 0xff) + (c >> 8 & 0xff) + (c >> 16 & 0xff) > 200) return x;
    }
    return -1;
}

TEST(OptionsRun, TheSoundSettingsChangeAVolumeLiveAndTheScreenPositionMovesThePicture) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run run, base;
    mnrun::runScript(&run, script(true), 1140, true);
    mnrun::runScript(&base, script(false), 1140, true, 0);
    ASSERT_TRUE(run.ok && base.ok);
    for (const char* line : {"options: menu open, 5 entries", "sound settings: open (layout found)",
                             "sound settings: row 4 set to 10", "setup: confirmation answered 0",
                             "sound settings: changes dropped", "screen position: 3, 1", "screen position: closed, kept"})
        EXPECT_NE(run.log.find(line), std::string::npos) << line;

    // The options menu: entry 3 grey, the cursor's frame moved from entry 0 to entry 1.
    const texw::Picture menu = run.shot(570);
    EXPECT_GT(bright(menu, 30, 150, 97, 110), 20);   // "Sound"
    EXPECT_LT(bright(menu, 30, 150, 119, 131), 5);   // "Network", disabled
    EXPECT_GT(yellow(menu, 10, 156, 64, 98), 50);
    EXPECT_GT(bright(menu, 15, 300, 236, 252), 40);   // entry 1's help line
    // The effects meter (row 4) matches the music's (row 3) at 15 and is shorter at 10.
    EXPECT_LT(bandDiff(run.shot(660), 127, 149, 12), 2.0);
    EXPECT_GT(bandDiff(run.shot(800), 127, 149, 12), 6.0);

    // The cursor cue (category 0): quieter once lowered, as before after the cancel.
    const int full = run.peak(670, 700, &base), low = run.peak(780, 810, &base), after = run.peak(950, 980, &base);
    ASSERT_GT(full, 500);
    EXPECT_LT(low, full * 85 / 100) << full << " " << low;
    EXPECT_NEAR(after, full, full * 15 / 100) << full << " " << after;

    // Three steps right move the picture three pixels.
    const int before = firstLit(run.shot(1020), 136), moved = firstLit(run.shot(1070), 136);
    ASSERT_GE(before, 0);
    EXPECT_EQ(moved, before + 3);
}

}  // namespace
