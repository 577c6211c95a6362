// The pause-camera road: START pauses the match on the pause page, the
// camera type changes and is kept, Resume goes on, and half time shows the
// result page with the score and the scorer the match's log names.
#include "menu/program_run.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <utility>

#include <regex>
#include <string>

namespace {

// White text pixels in a band of screen rows across the middle of the screen.
int textPixels(const texw::Picture& p, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < p.h; ++y)
        for (int x = 120; x < 360 && x < p.w; ++x) {
            const u32 c = p.at(x, y);
            if ((c & 0xff) > 200 && (c >> 8 & 0xff) > 200 && (c >> 16 & 0xff) > 200) ++n;
        }
    return n;
}

// Share of black pixels of the whole frame, in percent.
int blackShare(const texw::Picture& p) {
    int n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) n += (p.at(x, y) & 0xffffff) == 0;
    return p.w > 0 && p.h > 0 ? n * 100 / (p.w * p.h) : 0;
}

size_t at(const std::string& log, const std::string& line, size_t from = 0) { return log.find(line, from); }

TEST(InMatchRun, PauseCameraTypeResumeAndTheHalfTimeResult) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run r;
    mnrun::runRoad(&r, "pause-camera", "", 4600, false, 20);
    const std::string& log = r.log;
    const size_t paused = at(log, "pause: pad 0 pauses");
    ASSERT_NE(paused, std::string::npos) << log;
    // the pause page: the match picture off, the rows in the middle
    const texw::Picture page = r.shot(1520), play = r.shot(1480);
    EXPECT_GT(textPixels(page, 100, 150), 40);
    EXPECT_GT(blackShare(page), 90);
    EXPECT_LT(blackShare(play), 50);

    // the camera screen: the next type, its text, the cues and the stored byte
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("camera settings: user settings byte 5 (\\d+) -> (\\d+)"))) << log;
    EXPECT_EQ(std::stoi(m[2].str()), (std::stoi(m[1].str()) + 1) % 4);
    EXPECT_NE(at(log, "camera settings: cue 0x8c008003"), std::string::npos);
    EXPECT_NE(at(log, "camera settings: cue 0x8c028000"), std::string::npos);
    EXPECT_GT(textPixels(r.shot(1620), 110, 130), 20) << "the type line";
    // the camera screen's first frame shows it alone: the page's title is gone
    EXPECT_GT(textPixels(r.shot(1540), 64, 84), 10) << "the page's title";
    EXPECT_EQ(textPixels(r.shot(1560), 64, 84), 0) << "the page under the camera screen";
    EXPECT_GT(textPixels(r.shot(1560), 110, 130), 20) << "the camera screen's type line";
    const size_t resumed = at(log, "pause: resumed", paused);
    ASSERT_NE(resumed, std::string::npos);

    // the first half's goal, then the half-time page naming it with the score
    // the log gives at the end of the period
    const size_t half = at(log, "game: end of period 0");
    ASSERT_NE(half, std::string::npos) << log;
    const std::string first = log.substr(0, half);
    ASSERT_TRUE(std::regex_search(first, m, std::regex("game: goal for team \\d+ at (\\d+)' \\(([^)]+)\\)"))) << first;
    const std::string scorer = m[2].str() + " " + m[1].str() + "'";
    const std::string rest = log.substr(half);
    ASSERT_TRUE(std::regex_search(rest, m, std::regex("^game: end of period 0 at (\\d+) - (\\d+)"))) << rest.substr(0, 200);
    EXPECT_NE(at(log, "result: shows \"Half time\"", half), std::string::npos);
    EXPECT_NE(at(log, "result: shows \"Harbour Rovers " + m[1].str() + " - " + m[2].str() + " Kestrel Town\"", half),
              std::string::npos);
    EXPECT_NE(at(log, "result: shows \"" + scorer + "\"", half), std::string::npos) << scorer;
    EXPECT_NE(at(log, "result: 3 of 3 lines drawn from the match's text lines", half), std::string::npos);
    const size_t next = at(log, "result: period 1 follows", half);
    ASSERT_NE(next, std::string::npos);
    // the network library's result job: queued with the result, cancelled on going on
    const std::string job = "result: network job ";
    const size_t queued = at(log, job, half);
    ASSERT_LT(queued, next) << log.substr(half, 2000);
    const size_t idAt = queued + job.size();
    const std::string id = log.substr(idAt, log.find(' ', idAt) - idAt);
    EXPECT_EQ(log.compare(idAt + id.size(), 7, " queued"), 0);
    const size_t cancelled = at(log, job + id + " cancelled", queued);
    EXPECT_LT(cancelled, next);
    EXPECT_NE(at(log, "game: kick-off", next), std::string::npos) << "the second half starts";
    // the page over the frozen picture, between the whistle and the next
    // kick-off: the score line in the middle
    const int whistle = mnrun::frameOfLine(log, "game: end of period 0"), kick = mnrun::frameOfLine(log, "game: kick-off", next);
    ASSERT_GT(kick, whistle + 40);
    EXPECT_GT(textPixels(r.shot((whistle + kick) / 2 / 20 * 20), 112, 128), 30);
}

}  // namespace

namespace {

// The pause's teams row: the match info panel names both teams over the
// paused match, then the squad and formation panels follow.
TEST(InMatchRun, TeamsRowShowsTheLoadingPanels) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run r;
    mnrun::runRoad(&r, "friendly", "1500 start\n1540 down\n1560 down\n1580 cross\n", 2500, false, 20, {}, 1680);
    const std::string& log = r.log;
    const size_t open = at(log, "pause: teams pages");
    ASSERT_NE(open, std::string::npos) << log;
    size_t p = open;
    for (const char* page : {"page 1", "page 5", "page 6", "page 7", "page 8"}) {
        p = at(log, std::string("panels: ") + page, p);
        EXPECT_NE(p, std::string::npos) << page;
        if (p == std::string::npos) return;
    }
    // the info panel's names across the middle of the screen, both halves
    const texw::Picture info = r.shot(1680);
    int left = 0, right = 0;
    for (int y = 140; y < 176; ++y)
        for (int x = 80; x < 400; ++x) {
            const u32 c = info.at(x, y);
            if ((c & 0xff) > 200 && (c >> 8 & 0xff) > 200 && (c >> 16 & 0xff) > 200) ++(x < 240 ? left : right);
        }
    EXPECT_GT(left, 40) << "side 0's name";
    EXPECT_GT(right, 40) << "side 1's name";
    EXPECT_EQ(textPixels(r.shot(1520), 0, 20), 0) << "nothing in the top band before";
}

}  // namespace

namespace {

bool white(u32 c) { return (c & 0xff) > 200 && (c >> 8 & 0xff) > 200 && (c >> 16 & 0xff) > 200; }

// The camera screen during a match: its preview model, and its question's
// window with the menu parts' frame (a light rim) and body, though the menu's
// own textures have made room for the match.
TEST(InMatchRun, TheCameraScreenShowsItsPreviewAndItsQuestionsWindowFrame) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run r;
    mnrun::runRoad(&r, "friendly", "1500 start\n1540 down\n1560 cross\n1600 right\n1640 triangle\n", 1700, false, 20);
    ASSERT_NE(at(r.log, "camera settings: asks"), std::string::npos) << r.log;
    // the preview model: a green pitch by the arc of marks
    const texw::Picture preview = r.shot(1600);
    int grass = 0;
    for (int y = 50; y < 160; ++y)
        for (int x = 320; x < 470; ++x) {
            const u32 c = preview.at(x, y);
            grass += (c >> 8 & 0xff) > 100 && (c & 0xff) < 80 && (c >> 16 & 0xff) < 80;
        }
    EXPECT_GT(grass, 800) << "the preview's pitch";
    const texw::Picture ask = r.shot(1680);
    int rim = 0, body = 0;
    for (int x = 40; x < 440; ++x) rim += white(ask.at(x, 113));
    for (int x = 40; x < 440; x += 4) {
        const u32 c = ask.at(x, 150);
        body += (c >> 16 & 0xff) > 50 && (c & 0xff) < 40;   // the blue body
    }
    EXPECT_GT(rim, 300) << "the frame's top rim (the preview may cross it)";
    EXPECT_GT(body, 60) << "the window's body";
    // the question is written inside the window, not on a line under it
    int inside = 0, under = 0;
    for (int y = 128; y < 150; ++y)
        for (int x = 50; x < 250; ++x) inside += white(ask.at(x, y));
    for (int y = 192; y < 214; ++y)
        for (int x = 100; x < 380; ++x) under += white(ask.at(x, y));
    EXPECT_GT(inside, 80) << "the question's text in the window";
    EXPECT_EQ(under, 0) << "no question line under the window";
}

// SQUARE on the League row: a group match of the first five clubs loads behind
// the Now-Loading screen, which shows the match info and then the group's
// standings card; the match is played and the main menu comes back.
TEST(GroupMatchRun, TheLeagueRowsSquareLoadsAGroupMatchBehindItsCardAndComesBack) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    mnrun::Run r;
    mnrun::runRoad(&r, "group", "", 7000, false, 30, {"group: the match is over; back to the main menu", "flow: mode 4"}, 720);
    const std::string& log = r.log;
    size_t p = at(log, "setup: group match chosen");
    ASSERT_NE(p, std::string::npos) << log;
    for (const char* line : {"group:   1. Harbour Rovers  W3 D1 L0  9:3  10 pts",
                             "group: match chosen: Harbour Rovers v Kestrel Town",
                             "group: loading panels", "panels: page 1", "panels: page 14", "match: loading done",
                             "game: full time", "group: the match is over; back to the main menu", "flow: mode 4"}) {
        p = at(log, line, p);
        ASSERT_NE(p, std::string::npos) << line;
    }
    // the info panel names both clubs, then the card: its title and the table's figures
    const texw::Picture info = r.shot(600), card = r.shot(720);
    int names = 0, title = 0, figures = 0;
    for (int y = 140; y < 176; ++y)
        for (int x = 80; x < 400; ++x) names += white(info.at(x, y));
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 120; ++x) title += white(card.at(x, y));
    for (int y = 60; y < 180; ++y)
        for (int x = 260; x < 470; ++x) figures += white(card.at(x, y));
    EXPECT_GT(names, 80) << "the clubs' names";
    // the competition's title and the round above the names (left of the band's light patches)
    int competition = 0, round = 0;
    for (int y = 82; y < 104; ++y)
        for (int x = 56; x < 140; ++x) competition += white(info.at(x, y));
    for (int y = 108; y < 132; ++y)
        for (int x = 56; x < 210; ++x) round += white(info.at(x, y));
    EXPECT_GT(competition, 60) << "the competition's title";
    EXPECT_GT(round, 60) << "the round";
    EXPECT_GT(title, 60) << "the group's title";
    EXPECT_GT(figures, 400) << "wins, draws, losses, goals and points of five clubs";
    // the match's two clubs carry their emblems (blue at home, red away) on both panels
    auto coloured = [](const texw::Picture& p, int x0, int x1, int y0, int y1) {
        int blue = 0, red = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const u32 c = p.at(x, y);
                const int rr = int(c & 0xff), g = int(c >> 8 & 0xff), b = int(c >> 16 & 0xff);
                blue += b > 150 && rr < 100 && g < 150;
                red += rr > 150 && g < 100 && b < 100;
            }
        return std::pair<int, int>{blue, red};
    };
    EXPECT_GT(coloured(info, 40, 80, 140, 170).first, 40) << "the home club's emblem on the info panel";
    EXPECT_GT(coloured(info, 240, 480, 130, 180).second, 40) << "the away club's emblem on the info panel";
    EXPECT_GT(coloured(card, 0, 40, 55, 85).first, 40) << "the home club's emblem on the card";
    EXPECT_GT(coloured(card, 0, 130, 80, 110).second, 40) << "the away club's emblem on the card";
}

}  // namespace
