#include "menu_screen_samples.h"

#include "layout_writer.h"

#include <cstdio>
#include <stdexcept>

namespace lytw {

namespace {

std::string fmt(const char* f, int a, int b = 0, int c = 0, int d = 0, int e = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a, b, c, d, e);
    return buf;
}

// Menu parts texels: a light card, the header's bar and the guide's strip.
constexpr const char* kCard = "1984 128 2432 576";
constexpr const char* kBar = "0 0 4096 512";
constexpr const char* kStrip = "0 3584 4096 4096";
// The rules' flat patch and the replay lamp's three looks (off, half lit, lit).
constexpr const char* kRule = "1536 2208 1664 2272";
constexpr const char* kLamp[3] = {"2112 2112 2496 2368", "2112 2432 2496 2688", "2112 2752 2496 3008"};

}  // namespace

std::vector<u8> oneLayout(const std::string& text) {
    std::string err;
    const auto l = layoutsFromText(text, &err);
    if (l.size() != 1) throw std::runtime_error("menu screen layout: " + err);
    return l[0];
}

// Animation 0 the screen's plate (frame 1 its second look), 1 the corner mark.
std::string nowLoadingLayoutText() {
    return std::string("layout\ntexture mn_parts\n") + "scene 0 0 20\nquad 0 -120 70 240 30 " + kBar + "\n" +
           "scene 0 0 20\nquad 0 -120 70 240 30 " + kStrip + "\n" + "scene 0 0 20\nquad 0 150 -120 70 24 " + kCard +
           "\n" + "anim 0 0:30 1:30\nanim 0 2:1\nend\n";
}

// Animation 2 the band along the lower bar; 0 and 1 are the other screens' looks.
std::string letterBoxLayoutText() {
    return std::string("layout\ntexture mn_parts\n") + "scene 0 0 10\nquad 0 -240 110 480 4 " + kStrip + "\n" +
           "scene 0 0 10\nquad 0 -240 -114 480 4 " + kStrip + "\n" + "scene 0 0 10\nquad 0 -200 104 400 6 " + kBar +
           "\n" + "anim 0 0:1\nanim 0 1:1\nanim 0 2:1\nend\n";
}

// The song's two lines (boxes 0 and 1) on a card at the top right.
// The line loads with the boot, before any menu font set: it names the main
// font itself, which the second set's alias of the same id redirects.
std::string jukeboxLayoutText() {
    return std::string("layout\ntexture mn_parts\nfont vqm\n") + "scene 0 0 10\nquad 0 40 -128 196 40 " + kCard + "\n" +
           fmt("text 0 0 48 -126 180 18 %d\ntext 1 0 48 -108 180 18 %d\n", int(kJukeBoxMsg), int(kJukeBoxMsg)) +
           "anim 0 0:1\nend\n";
}

// Seventeen button lamps along the bottom (three frames each: off, half lit,
// lit, which a held button pulses through); animation 14 also carries the bar's two anchors.
std::string replayPanelLayoutText() {
    std::string t = "layout\ntexture mn_parts\n";
    for (int i = 0; i < 17; ++i)
        for (int f = 0; f < 3; ++f) {
            t += fmt("scene 0 0 %d\n", 10 + f);
            t += fmt("quad 0 %d 112 20 %d ", -204 + i * 24, 10 + 4 * f) + kLamp[f] + "\n";
            if (i == 14) t += "anchor 0 -200 100 1 1\nanchor 1 200 104 1 1\n";
        }
    for (int i = 0; i < 17; ++i) t += fmt("anim 1 %d:8 %d:8 %d:8\n", 3 * i, 3 * i + 1, 3 * i + 2);
    return t + "end\n";
}

// Objects 0 (the exit row's place), 1 (the first settings row's place; rows
// 22 pixels apart), 2 (the texts: 0 title, 1-5 row labels, 6 hint, 7 the
// exit row, 8 and 9 the first two rows' values; places 2 and 3 the arrows of
// row 1, 4-6 the meters of rows 3-5), 3 (the card behind); animations 4-6
// the meter's back, bar (anchor 7) and front.
std::string soundSettingsLayoutText() {
    std::string t = "layout\ntexture mn_parts\nfont vqs\n";
    t += "scene 0 0 310\nanchor 0 -156 -84 170 20\n";
    t += "scene 0 0 310\nanchor 0 -156 -58 170 22\n";
    t += "scene 0 0 300\n";
    t += fmt("text 0 0 -150 -108 300 18 %d\n", 0x60001);
    for (int r = 1; r <= 5; ++r) t += fmt("text %d 0 -146 %d 150 18 %d\n", r, -56 + (r - 1) * 22, int(kSoundLabelMsg) + r - 1);
    t += fmt("text 6 0 -146 56 300 18 %d\n", int(kSoundLabelMsg) + 5);
    t += fmt("text 7 0 -146 -82 150 18 %d\n", 0x60004);
    t += fmt("text 8 0 30 -56 110 18 %d\ntext 9 0 30 -34 110 18 %d\n", 0x12c003a, 0x60026);
    t += "anchor 2 10 -55 14 16\nanchor 3 142 -55 14 16\n";
    for (int r = 3; r <= 5; ++r) t += fmt("anchor %d 30 %d 100 12\n", r + 1, -53 + (r - 1) * 22);
    t += std::string("scene 0 0 320\nquad 0 -170 -114 340 196 ") + kCard + "\n";
    t += std::string("scene 0 0 292\nquad 0 0 0 100 12 ") + kStrip + "\n";
    t += std::string("scene 0 0 290\nquad 0 0 2 100 8 ") + kBar + "\nanchor 7 0 2 100 8\n";
    t += "scene 0 0 289\nquad 0 0 0 2 12 " + std::string(kCard) + "\nquad 0 98 0 2 12 " + kCard + "\n";
    t += "anim 0 0:1\nanim 0 1:1\nanim 0 2:1\nanim 0 3:1\nanim 0 4:1\nanim 0 5:1\nanim 0 6:1\nend\n";
    return t;
}

// Part 0: a frame along the screen's edges, which shows where the picture sits.
std::string screenPosLayoutText() {
    return std::string("layout\ntexture mn_parts\n") + "scene 0 0 400\n" + "quad 0 -236 -132 472 4 " + kBar + "\n" +
           "quad 0 -236 128 472 4 " + kBar + "\n" + "quad 0 -236 -132 4 264 " + kBar + "\n" + "quad 0 232 -132 4 264 " +
           kBar + "\n" + "anim 0 0:1\nend\n";
}

std::string keyScreenLayoutText() {
    return std::string("layout\ntexture mn_parts\n") + "scene 0 0 300\nquad 0 -160 -90 320 180 " + kCard + "\n" +
           "anim 0 0:1\nend\n";
}

// The side select: animation 0 the card with the pads' anchors (per pad i
// the side columns i + 2, i + 10, i + 18 and i + 26, the level places
// 50 + i and 58 + i, the flag places 66 + i and 74 + i, the mode places
// 34 + 2i and 35 + 2i); animation 1 a pad mark, frame 0 the left look and
// frame 1 the right one. Behind the card lies the backdrop "csel_back".
std::string sideSelectLayoutText() {
    std::string t = "layout\ntexture mn_parts\ntexture csel_back\n";
    // The backdrop comes from the runner's language texture file, the card over it.
    // Behind the button guide (its frames at 599) as well.
    t += "scene 0 0 650\nquad 1 -240 -136 480 272 0 0 4096 4096\n";
    t += std::string("quad 0 -210 -104 420 200 ") + kCard + "\n";
    auto rowY = [](int pad) { return -84 + 22 * pad; };
    for (int n = 0; n < 82; ++n) {
        int x = 0, y = 0;
        if (n >= 2 && n < 34) {
            const int col = (n - 2) / 8, pad = (n - 2) % 8;
            static constexpr int kX[4] = {-190, -64, 56, 182};
            x = kX[col], y = rowY(pad);
        } else if (n >= 34 && n < 50) {
            x = (n - 34) % 2 ? 70 : 0, y = rowY((n - 34) / 2);
        } else if (n >= 50) {
            const int pad = (n - 50) % 8;
            x = (n - 50) / 8 % 2 ? 70 : 0, y = rowY(pad);
        }
        t += fmt("anchor %d %d %d 8 14\n", n, x, y);
    }
    t += std::string("scene 0 0 310\nquad 0 0 0 8 14 ") + kBar + "\n";
    t += std::string("scene 0 0 310\nquad 0 0 0 8 14 ") + kStrip + "\n";
    // The level meters' track and bar, grown rightwards from the origin.
    t += std::string("scene 0 0 305\nquad 0 0 0 60 6 ") + kStrip + "\n";
    t += std::string("scene 0 0 300\nquad 0 0 0 60 6 ") + kBar + "\n";
    t += "anim 0 0:1\nanim 0 1:1 2:1\nanim 0 3:1\nanim 0 4:1\nend\n";
    return t;
}

// Thin rules above and below the 5 x 4 grid of names (the names stand on the
// menu's own backdrop); anchors 0-2 place the group instances, 3 the name line.
std::string teamSelectLayoutText() {
    std::string t = "layout\ntexture mn_parts\n";
    t += std::string("scene 0 0 320\nquad 0 -220 -46 440 3 ") + kRule + "\n";
    t += std::string("quad 0 -220 63 440 2 ") + kRule + "\n";
    for (int n = 0; n < 3; ++n) t += fmt("anchor %d %d -60 100 14\n", n, -200 + 140 * n);
    t += "anchor 3 -200 72 400 18\n";
    t += "anim 0 0:1\nend\n";
    return t;
}

// The formation screen (0x1026F): animation 0 the board, a half pitch of
// 208 x 128 round the origin (the goal line on the left); animation 1 a
// player's mark, 10 x 10 round the origin.
std::string formationLayoutText() {
    return std::string("layout\ntexture fmo_board\n") + "scene 0 0 200\nquad 0 -104 -64 208 128 0 0 4096 3072\n" +
           "scene 0 0 190\nquad 0 -5 -5 10 10 0 3584 512 4096\n" + "anim 0 0:1\nanim 0 1:1\nend\n";
}

std::vector<u8> menuScreenLayoutGroup() {
    std::vector<std::vector<u8>> members;
    // member 0 (layout 66680) the backdrops of background kinds 2, 4 and 7:
    // part 1 the transition picture (texture slot 0, bound by the background),
    // part 2 the title picture, both over the whole screen behind the menus
    members.push_back(oneLayout("layout\ntexture ui_594\ntexture ui_595\nscene 0 0 15000\nscene 0 0 15000\n"
                                "quad 0 -240 -136 480 272 0 0 3616 4096\nscene 0 0 15000\n"
                                "quad 1 -240 -136 480 272 0 0 3616 4096\nanim 0 0:1\nanim 0 1:1\nanim 0 2:1\nend\n"));
    for (int i = 1; i < 4; ++i) members.push_back(oneLayout("layout\nscene 0 0 0\nanim 0 0:1\nend\n"));
    members.push_back(oneLayout(screenPosLayoutText()));
    members.push_back(oneLayout(soundSettingsLayoutText()));
    return layoutGroupFile(members);
}

}  // namespace lytw
