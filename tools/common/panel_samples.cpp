// The loading panels' sample layout: a scene per panel (match info, both
// squad lists, both formation pitches, the plate size, the group card) on
// the animations the panels ask for.
#include "panel_samples.h"

#include "console/types.h"

namespace lytw {

namespace {

constexpr const char* kCard = " 1984 128 2432 576";
constexpr const char* kBand = " 0 0 4096 512";
std::string n(int v) { return std::to_string(v); }
std::string anchor(int id, int x, int y, int w, int h) { return "anchor " + n(id) + " " + n(x) + " " + n(y) + " " + n(w) + " " + n(h) + "\n"; }
std::string text(int id, int x, int y, int w, int h, u32 msg = 0) {
    return "text " + n(id) + " 0 " + n(x) + " " + n(y) + " " + n(w) + " " + n(h) + (msg ? " " + std::to_string(msg) : "") + "\n";
}

std::string infoScene() {
    std::string t = "scene 0 0 300\nquad 0 -200 -64 400 128" + std::string(kCard) + "\nquad 0 -190 -56 380 20" + kBand + "\n";
    t += text(94, -180, -56, 360, 20) + text(95, -180, -30, 360, 18);
    t += text(92, -150, 10, 130, 20) + text(93, 40, 10, 130, 20);
    return t + anchor(33, -190, 8, 24, 24) + anchor(34, 166, 8, 24, 24);
}

// Side 0 at the left, side 1 at the right: emblem, 12 rows of glyph, name and number.
std::string squadScene(int side) {
    const int x = side ? 10 : -230, first = side ? 72 : 38;
    std::string t = "scene 0 0 300\nquad 0 " + n(x) + " -124 220 248" + kCard + "\nquad 0 " + n(x + 4) + " -118 212 22" + kBand + "\n";
    t += text(side ? 106 : 105, x + 32, -118, 180, 20) + anchor(first, x + 6, -118, 22, 22);
    for (int k = 0; k < 12; ++k) {
        const int y = -90 + 17 * k;
        t += anchor(first + 23 + k, x + 6, y, 24, 13);    // glyphs
        t += anchor(first + 1 + k, x + 34, y, 120, 14);   // names
        t += anchor(first + 12 + k, x + 160, y, 50, 14);  // numbers
    }
    return t;
}

// The pitch, its trapezoid corners (near edge first) and the labels' anchors at the list's origin.
std::string formationScene(int side) {
    const int list = side ? 113 : 106;
    std::string t = "scene 0 0 300\nquad 0 -180 -124 360 248" + std::string(kCard) + "\nquad 0 -150 -96 300 200" + kBand + "\n";
    t += text(side ? 108 : 107, -170, -122, 200, 20) + anchor(list, 0, 0, 1, 1);
    t += anchor(list + 1, -150, -96, 300, 200);
    const int ny = side ? 104 : -96, fy = side ? -96 : 104;
    t += anchor(list + 2, -110, ny, 1, 1) + anchor(list + 3, 110, ny, 1, 1);
    t += anchor(list + 4, -150, fy, 1, 1) + anchor(list + 5, 150, fy, 1, 1) + anchor(list + 6, 0, 4, 1, 1);
    return t + anchor(120, -6, -6, 12, 12) + anchor(121, -20, 8, 40, 12) + anchor(122, -45, 20, 90, 12);
}

std::string plateScene() { return "scene 0 0 290\n" + anchor(121, -20, 8, 40, 12); }

std::string cardScene() {
    std::string t = "scene 0 0 300\nquad 0 -236 -128 472 256" + std::string(kCard) + "\n";
    t += text(0x8b, -226, -124, 200, 20);
    constexpr int kStats[7][2] = {{0x97, 0x98}, {0xa3, 0xa4}, {0x9d, 0x9e}, {0xa9, 0xaa}, {0xaf, 0xb0}, {0x91, 0x92}, {0xb5, 0xb6}};
    for (int c = 0; c < 7; ++c) {
        const int x = 20 + 30 * c;
        t += text(kStats[c][0], x, -98, 28, 16, 0x360070 + u32(c));
        for (int r = 0; r < 5; ++r) t += text(kStats[c][1] + r, x, -76 + 30 * r, 28, 18);
    }
    for (int r = 0; r < 5; ++r) {
        t += anchor(0x85 + r, -226, -78 + 30 * r, 20, 20);        // row emblems
        t += text(0x8c + r, -202, -76 + 30 * r, 14, 18);          // positions
        t += anchor(0x8a + r, -180 + 38 * r, -100, 20, 20);       // column emblems
    }
    // The cells: below the diagonal column by column, then above it.
    int below = 0xbb, above = 0xc5;
    for (int j = 0; j < 5; ++j)
        for (int i = j + 1; i < 5; ++i) t += text(below++, -186 + 38 * j, -76 + 30 * i, 36, 18);
    for (int j = 1; j < 5; ++j)
        for (int i = 0; i < j; ++i) t += text(above++, -186 + 38 * j, -76 + 30 * i, 36, 18);
    return t;
}

}  // namespace

std::string panelSetLayoutText(const std::string& font) {
    std::string t = "layout\ntexture mn_parts\nfont " + font + "\n";
    t += "scene 0 0 300\n" + anchor(0, 0, 0, 1, 1);               // scene 0: nothing
    t += infoScene() + squadScene(0) + squadScene(1) + formationScene(0) + formationScene(1) + plateScene() + cardScene();
    // Animations 0-19: 4 info (1), 8/9 squads (2, 3), 10/11 pitches (4, 5), 12/13 plates (6), 19 card (7).
    constexpr int kScene[20] = {0, 0, 0, 0, 1, 0, 0, 0, 2, 3, 4, 5, 6, 6, 0, 0, 0, 0, 0, 7};
    for (int s : kScene) t += "anim 0 " + n(s) + ":1\n";
    return t + "end\n";
}


}  // namespace lytw
