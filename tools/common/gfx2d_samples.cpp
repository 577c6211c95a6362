#include "gfx2d_samples.h"

#include "backdrop_art.h"
#include "crowd_art.h"
#include "logo_samples.h"

#include "gfx2d/texture_names.h"
#include "gfx2d_writer.h"
#include "texture_writer.h"

#include <algorithm>
#include <cmath>

namespace g2dw {

namespace {

u32 rgba(u32 r, u32 g, u32 b, u32 a = 255) { return r | g << 8 | b << 16 | a << 24; }

std::vector<u8> record(u32 id, int kind, int w, int h, u32 (*at)(int, int)) {
    texw::Picture p;
    p.w = w;
    p.h = h;
    p.rgba.resize(size_t(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.set(x, y, at(x, y));
    texw::Record r;
    texw::fromPicture(p, kind, id, 0, &r);
    return texw::recordBytes(r);
}

// A team select category icon: a disc with a light rim, in one colour per icon
// (14 hues round the wheel), and a band across it for the club categories.
std::vector<u8> categoryIcon(u32 id) {
    const int i = int(id - kSampleFirstCategoryIcon);
    static constexpr u32 kHue[7][3] = {{220, 60, 50}, {240, 170, 40}, {200, 220, 60}, {60, 190, 90},
                                       {50, 190, 200}, {60, 110, 230}, {170, 80, 220}};
    const u32* c = kHue[i % 7];
    texw::Picture p;
    p.w = p.h = 16;
    p.rgba.resize(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15, d = dx * dx + dy * dy;
            const bool band = i >= 5 && y >= 6 && y <= 9;
            const u32 v = d > 225 ? rgba(0, 0, 0, 0) : d > 144 || band ? rgba(250, 250, 240) : rgba(c[0], c[1], c[2]);
            p.set(x, y, v);
        }
    texw::Record r;
    texw::fromPicture(p, texw::k5551, id, 0, &r);
    return texw::recordBytes(r);
}

// Boxes of the menu parts texture: a grid of framed cells in a few shades.
// The frame widgets' looks: corner images of the three frame styles (a light
// rim round a translucent fill; the inner column, row and texel stretch into
// the edges and centre) and the scroll bar's track, thumb and overlay.
struct Look {
    int u0, v0, u1, v1;
    u32 rim, fill;
};
constexpr Look kFrameLooks[] = {
    {59, 1, 80, 22, 0xffe0e0e0u, 0xc0603010u},    // style 0, 20 x 20
    {47, 1, 56, 10, 0xffffffffu, 0xc0803820u},    // style 1, 8 x 8
    {106, 24, 115, 33, 0xff40c0ffu, 0xc0202020u}, // style 2, 8 x 8
};
constexpr Look kBarLooks[] = {
    {1, 73, 10, 78, 0xff606060u, 0xff303030u},    // track
    {11, 73, 20, 78, 0xfff0f0f0u, 0xffc0c0c0u},   // thumb
    {21, 73, 30, 78, 0xffffffffu, 0xffffffffu},   // colour overlay
};

// Pictures the windows, cursors and gauges cut by texel rectangle.
struct Spot {
    int u0, v0, u1, v1;   // inclusive
    u32 (*at)(int dx, int dy, int w, int h);
};
u32 solidWhite(int, int, int, int) { return rgba(255, 255, 255); }
// A 9-slice corner: a light rim on the outer (top and left) edges round a white fill.
u32 boxCorner(int dx, int dy, int, int) { return dx < 2 || dy < 2 ? rgba(255, 255, 255) : rgba(235, 240, 245); }
// The choice box: a bar whose ends fade, lit along its top.
u32 choiceBar(int dx, int dy, int, int) { return dy < 2 ? rgba(255, 255, 255) : rgba(220, 228, 235, u32(dx < 3 ? 120 + dx * 40 : 255)); }
// Cursor looks: a thick rim, clear inside.
u32 cursorRim(int dx, int dy, int, int) { return dx < 3 || dy < 3 ? rgba(255, 230, 60) : rgba(255, 230, 60, 40); }
u32 cursorDecided(int dx, int dy, int, int) { return dx < 3 || dy < 3 ? rgba(255, 140, 40) : rgba(255, 140, 40, 90); }
u32 gaugeTrack(int, int, int, int) { return rgba(40, 44, 52); }
u32 gaugeFill(int, int dy, int, int) { return rgba(60, u32(200 + dy * 6), 90); }
// The corner icon: a blue disc with a white bar and dot, clear round it.
u32 cornerIcon(int dx, int dy, int w, int h) {
    const int cx = dx - w / 2, cy = dy - h / 2, r = w / 2 - 1;
    if (cx * cx + cy * cy > r * r) return rgba(0, 0, 0, 0);
    const bool mark = cx >= -2 && cx <= 1 && (cy <= 6 && cy >= -3 ? true : cy >= -8 && cy <= -6);
    return mark ? rgba(255, 255, 255) : rgba(40, 120, 220);
}
// A marker: a right-pointing arrow head.
u32 marker(int dx, int dy, int, int h) {
    const int half = h / 2, d = dy < half ? dy : h - 1 - dy;
    return dx <= d * 2 ? rgba(255, 200, 60) : rgba(0, 0, 0, 0);
}
// The team select's rules: a flat light patch, wide enough that a filtered
// sample of its middle sees nothing else.
u32 rulePatch(int, int, int, int) { return rgba(236, 236, 222); }
// A replay lamp: a pill with a dark rim and a lit top row, clear round it; the
// three looks off, half lit and lit.
template <u32 R, u32 G, u32 B>
u32 lamp(int dx, int dy, int w, int h) {
    const int cx = 2 * dx - (w - 1), cy = 2 * dy - (h - 1), rx = w, ry = h;
    const int d = cx * cx * ry * ry + cy * cy * rx * rx, r = rx * rx * ry * ry;
    if (d > r) return rgba(0, 0, 0, 0);
    if (d * 10 > r * 6) return rgba(R / 3, G / 3, B / 3);
    return dy <= h / 4 ? rgba(std::min(255u, R + 60), std::min(255u, G + 60), std::min(255u, B + 60)) : rgba(R, G, B);
}
// The pull-down list's and selector's boxes: a dark bar lit on its left, a
// rim with a clear middle laid over it, and the dropped list's framed fill.
u32 closedBack(int dx, int, int, int) { return dx < 1 ? rgba(150, 170, 210) : rgba(24, 36, 72); }
u32 closedFront(int dx, int dy, int, int) { return dx < 1 || dy < 1 ? rgba(200, 210, 230) : rgba(0, 0, 0, 0); }
u32 listFill(int dx, int dy, int, int) { return dx < 1 || dy < 1 ? rgba(200, 210, 230) : rgba(16, 24, 56); }
constexpr Spot kSpots[] = {
    {81, 1, 101, 21, solidWhite},        // the window fill box (its vertex colours tint it)
    {2, 24, 14, 36, cursorRim},          // cursor, normal
    {16, 24, 28, 36, cursorDecided},     // cursor, decided
    {25, 39, 39, 53, cursorRim},         // glow cursor
    {116, 16, 122, 30, cursorRim},       // list cursor, normal and decided
    {41, 39, 52, 50, cursorRim},         // the framed-row cursor
    {58, 24, 65, 31, boxCorner},         // bars of the cursor of kind 0
    {63, 98, 80, 116, choiceBar},        // choice and gauge boxes
    {37, 67, 43, 80, gaugeFill},         // gauge fill (sampled at 40, 70..77)
    {114, 122, 119, 127, gaugeTrack},    // gauge track (sampled at 117, 125)
    {120, 124, 127, 127, solidWhite},    // dimming and one-texel looks
    {1, 87, 33, 119, cornerIcon},        // corner icon, variant 0
    {102, 63, 127, 88, cornerIcon},      // corner icon, variant 1
    {100, 101, 127, 122, marker},        // picture item and markers
    {46, 68, 53, 71, rulePatch},         // the team select's rules
    {66, 66, 77, 73, lamp<84, 88, 96>},  // replay lamp, off
    {66, 76, 77, 83, lamp<230, 150, 30>},// replay lamp, half lit
    {66, 86, 77, 93, lamp<255, 214, 60>},// replay lamp, lit
    {58, 37, 61, 54, closedBack},        // pull-down and selector, back box
    {92, 121, 95, 124, closedFront},     // pull-down and selector, front box
    {124, 32, 127, 36, listFill},        // the dropped list's box
};

u32 menuParts(int x, int y) {
    for (const Look& l : kFrameLooks)
        if (x >= l.u0 && x <= l.u1 && y >= l.v0 && y <= l.v1) return x - l.u0 < 2 || y - l.v0 < 2 ? l.rim : l.fill;
    for (const Look& l : kBarLooks)
        if (x >= l.u0 && x <= l.u1 && y >= l.v0 && y <= l.v1) return x == l.u0 || x == l.u1 ? l.rim : l.fill;
    for (const Spot& s : kSpots)
        if (x >= s.u0 && x <= s.u1 && y >= s.v0 && y <= s.v1) return s.at(x - s.u0, y - s.v0, s.u1 - s.u0 + 1, s.v1 - s.v0 + 1);
    const int cx = x % 32, cy = y % 32;
    const bool edge = cx < 2 || cy < 2 || cx > 29 || cy > 29;
    const u32 shade = u32(64 + 32 * ((x / 32 + y / 32) % 4));
    return edge ? rgba(255, 255, 255) : rgba(shade / 2, shade / 2, shade, 200);
}
u32 logo(int x, int y) {
    const bool bar = (y > 4 && y < 28) && ((x / 8) % 2 == 0 || y < 8 || y > 23);
    return bar ? rgba(255, u32(128 + y * 4), 32) : rgba(0, 0, 0, 0);
}
u32 icon(int x, int y) {
    const int dx = x - 16, dy = y - 16;
    return dx * dx + dy * dy < 196 ? rgba(64, 200, 255) : rgba(0, 0, 0, 0);
}
// The position glyph sheet: 24 cells of 24 x 13 in three columns of eight
// (cell n at ((n / 8) x 29 + 1, (n % 8) x 16 + 1)), a pill coloured by the
// line of the pitch with the cell's number in dots; cell 23 stays clear.
u32 posGlyph(int x, int y) {
    for (int n = 0; n < 23; ++n) {
        const int cx = (n / 8) * 29 + 1, cy = (n % 8) * 16 + 1, dx = x - cx, dy = y - cy;
        if (dx < 0 || dy < 0 || dx >= 24 || dy >= 13) continue;
        if (dx == 0 || dy == 0 || dx == 23 || dy == 12) return rgba(255, 255, 255);
        const bool dot = dy >= 5 && dy <= 7 && dx >= 3 && (dx - 3) % 4 < 2 && (dx - 3) / 4 < 5 && (n >> ((dx - 3) / 4) & 1);
        if (dot) return rgba(255, 255, 255);
        return n < 2 ? rgba(230, 200, 40) : n < 8 ? rgba(40, 90, 220) : n < 16 ? rgba(40, 170, 70) : rgba(210, 50, 40);
    }
    return rgba(0, 0, 0, 0);
}
// The loading spinner: eight dots round a ring, brighter clockwise, so that
// its turn shows.
u32 spinner(int x, int y) {
    for (int i = 0; i < 8; ++i) {
        const f32 a = f32(i) * 0.785398f;
        const int cx = 16 + int(11.0f * std::cos(a)), cy = 16 + int(11.0f * std::sin(a)), dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy <= 9) return rgba(255, 255, 255, u32(40 + 30 * i));
    }
    return rgba(0, 0, 0, 0);
}
// The picture behind the loading panels: soft bands of colour.
u32 panelPicture(int x, int y) { return rgba(u32(20 + y / 3), u32(40 + x / 4), u32(90 + (x + y) / 8)); }
// The set-up screens' transition: diagonal bands in deep green.
u32 setupCover(int x, int y) { return ((x + y) / 32) % 2 ? rgba(20, 90, 50) : rgba(30, 120, 70); }
u32 keyCard(int x, int y) { return rgba(u32(60 + x), u32(60 + y), 120); }
// The side select's backdrop, a check in one hue per variant: plum for the
// normal screen, rust for the first presentation, slate for a lobby match.
template <u32 R, u32 G, u32 B>
u32 sideBack(int x, int y) {
    const bool light = ((x / 8) + (y / 8)) % 2 != 0;
    return light ? rgba(R + 30, G + 15, B + 30) : rgba(R, G, B);
}

std::vector<u8> palette(u32 base, int shift) {
    std::vector<u8> p(1024);
    for (int i = 0; i < 256; ++i) {
        p[size_t(i * 4)] = u8((base & 0xff) * u32(i) / 255);
        p[size_t(i * 4 + 1)] = u8(((base >> 8) & 0xff) * u32((i + shift) & 255) / 255);
        p[size_t(i * 4 + 2)] = u8(((base >> 16) & 0xff) * u32(255 - i) / 255);
        p[size_t(i * 4 + 3)] = i == 0 ? 0 : 128;   // alpha on the 0..128 scale
    }
    return p;
}

ImagePicture picture(u16 id, int w, int h, int seed, bool withPalette) {
    ImagePicture p;
    p.id = id;
    p.indices.resize(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2, dy = y - h / 2;
            p.indices[size_t(y * w + x)] = dx * dx + dy * dy < (w / 2) * (w / 2) ? u8(1 + (x + y + seed * 40) % 255) : 0;
        }
    if (withPalette) p.palette = palette(rgba(255, 200, 120), seed * 30);
    return p;
}

// A frame design: index 1 on a ring, 2 on a band across the top, 0 elsewhere.
ImagePicture frame(u16 id) {
    ImagePicture p;
    p.id = id;
    p.indices.resize(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = x - 32, dy = y - 32, d = dx * dx + dy * dy;
            p.indices[size_t(y * 64 + x)] = y < 10 ? 2 : (d < 30 * 30 ? 1 : 0);
        }
    p.palette = palette(rgba(255, 255, 255), 0);
    return p;
}

// Club emblems: a shield in the club's colour with a white rim, on a shared
// palette. Emblem ids 1..4 are the sample clubs' (teams 68..71), 102 the
// fall-back emblem (grey with a light band).
constexpr u32 kEmblemColours[] = {0xff808080u, 0xffd06020u, 0xff2030d0u, 0xff30a040u, 0xff20d0e0u, 0xffc0c0c0u};
constexpr u16 kEmblemIds[] = {0, 1, 2, 3, 4, 102};
std::vector<u8> emblemPalette() {
    std::vector<u8> p(1024, 0);
    auto put = [&](int i, u32 c) {
        p[size_t(i * 4)] = u8(c), p[size_t(i * 4 + 1)] = u8(c >> 8), p[size_t(i * 4 + 2)] = u8(c >> 16);
        p[size_t(i * 4 + 3)] = 128;   // alpha on the 0..128 scale
    };
    for (int i = 0; i < 6; ++i) put(1 + i, kEmblemColours[i]);
    put(7, 0xffffffffu);
    return p;
}
ImagePicture emblem(int which, int size, bool withPalette) {
    ImagePicture p;
    p.id = kEmblemIds[which];
    p.indices.resize(size_t(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // A shield: straight sides down to two thirds, then a point.
            const int m = size / 16 + 1, half = size / 2, dx = x < half ? half - 1 - x : x - half;
            const int bottom = size - m, side = half - m, taper = y > size * 2 / 3 ? (y - size * 2 / 3) * side / (bottom - size * 2 / 3 + 1) : 0;
            const bool in = y >= m && y < bottom && dx < side - taper;
            const bool rim = in && (y < m + 2 || dx >= side - taper - 2);
            const bool band = which == 5 && y > size / 3 && y < size / 2;
            p.indices[size_t(y * size + x)] = !in ? 0 : rim || band ? 7 : u8(1 + which);
        }
    // the sample clubs' initials across the shield, in the rim's white
    static constexpr const char* kInitials[6] = {"", "HR", "KT", "MA", "SU", ""};
    const int scale = size >= 64 ? 2 : 1, x0 = size / 2 - 11 * scale / 2, y0 = size * 2 / 5 - 7 * scale / 2;
    for (int l = 0; kInitials[which][l]; ++l)
        for (int y = 0; y < 7 * scale; ++y)
            for (int x = 0; x < 5 * scale; ++x)
                if (artw::capitalTexel(kInitials[which][l], x / scale, y / scale))
                    p.indices[size_t((y0 + y) * size + x0 + 6 * scale * l + x)] = 7;
    if (withPalette) p.palette = emblemPalette();
    return p;
}

}  // namespace

std::vector<u8> sampleTextureRecord(u32 id, int kind, int w, int h, u32 (*at)(int, int)) {
    return record(id, kind, w, h, at);
}

std::vector<u8> sampleMenuTextureFile() {
    std::vector<TexFileMember> textures = {{record(20047, texw::kT8, 128, 128, menuParts), txhBuiltinName(20047)},
                        {record(20003, texw::k8888, 128, 32, logo), txhBuiltinName(20003)},
                        {record(20048, texw::k8888, 128, 128, posGlyph), txhBuiltinName(20048)},
                        {record(20049, texw::kT4, 32, 32, icon), txhBuiltinName(20049)},
                        {record(20053, texw::k8888, 32, 32, spinner), txhBuiltinName(20053)},
                        {record(20006, texw::kT4, 64, 64, icon), txhBuiltinName(20006)},
                        {record(20594, texw::k5551, 512, 256, setupCover), txhBuiltinName(20594)}};
    for (u32 id = kSampleFirstCategoryIcon; id < kSampleFirstCategoryIcon + 14; ++id)
        textures.push_back({categoryIcon(id), txhBuiltinName(id)});
    return textureFile(textures);
}

std::vector<u8> sampleMenuPartsTextureFile() {
    return textureFile({{record(20047, texw::kT8, 128, 128, menuParts), txhBuiltinName(20047)}});
}

// The pause's own copy of the menu parts, for a run whose boot file did not
// bring them.
std::vector<u8> samplePauseTextureFile() { return sampleMenuPartsTextureFile(); }

std::vector<u8> samplePanelTextureFile() {
    return textureFile({{record(20723, texw::k5551, 512, 256, panelPicture), "nl_panels"}});
}

std::vector<u8> sampleOptionsTextureFile() {
    return textureFile({{record(kSampleOptionsTexId, texw::k5551, 64, 64, keyCard), "opt_keys"}});
}

namespace {
// A light plate with a dark rim, and a disc per line: keeper, defence, midfield, attack.
u32 panelAtlas(int x, int y) {
    if (x >= 32 && y >= 68 && y < 94) {
        const bool rim = x < 34 || x > 125 || y < 70 || y > 91;
        return rim ? rgba(30, 40, 60) : rgba(235, 235, 225);
    }
    static constexpr u32 kLines[4][3] = {{240, 200, 40}, {60, 120, 230}, {60, 190, 90}, {220, 60, 50}};
    for (int line = 0; line < 4; ++line) {
        const int cy = 63 - 15 * line + 6, cx = 8, dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy <= 30) return rgba(kLines[line][0], kLines[line][1], kLines[line][2]);
    }
    return rgba(0, 0, 0, 0);
}
}  // namespace

std::vector<u8> sampleSideSelectTextureFile(int variant) {
    using Fn = u32 (*)(int, int);
    static constexpr Fn kLook[3] = {sideBack<80, 30, 110>, sideBack<120, 50, 20>, sideBack<40, 70, 90>};
    const int v = variant >= 0 && variant < 3 ? variant : 0;
    return textureFile({{record(kSampleSideBackTexId + u32(v), texw::k5551, 64, 64, kLook[v]), "csel_back"}});
}

namespace {
// The formation screen's board: a half pitch in green bands with white lines
// over texels 0-127 x 0-95, and the players' mark (a yellow disc with a dark
// rim) at 0-15 x 112-127.
u32 formationBoard(int x, int y) {
    if (y >= 112 && x < 16) {
        const int dx = 2 * x - 15, dy = 2 * (y - 112) - 15, d = dx * dx + dy * dy;
        return d > 225 ? rgba(0, 0, 0, 0) : d > 150 ? rgba(30, 30, 30) : rgba(250, 210, 40);
    }
    if (y >= 96) return rgba(0, 0, 0, 0);
    const bool line = x < 2 || x > 125 || y < 2 || y > 93 || (x < 22 && (y == 24 || y == 71)) || (x == 22 && y > 24 && y < 71);
    if (line) return rgba(240, 240, 240);
    return (x / 16) % 2 ? rgba(40, 130, 60) : rgba(50, 150, 70);
}
}  // namespace

std::vector<u8> sampleFormationTextureFile() {
    return textureFile({{record(kSampleFormationBoardTexId, texw::k5551, 128, 128, formationBoard), "fmo_board"}});
}

std::vector<u8> samplePlateTextureFile() {
    return textureFile({{record(20225, texw::k8888, 128, 128, panelAtlas), "ldp_plates"},
                        {record(20226, texw::k8888, 128, 128, panelAtlas), "ldp_plates_a"},
                        {record(20227, texw::k8888, 128, 128, panelAtlas), "ldp_plates_b"}});
}

std::vector<u8> sampleTitleTextureFile() {
    // the backdrop, a stadium at night under its floodlights, in 256 colours
    texw::Record r;
    texw::fromPicture(artw::indexedPicture(artw::nightStadium, 512, 256), texw::kT8, kSampleTitleTexId, 0, &r);
    return textureFile({{texw::recordBytes(r), "title_back"}});
}

// The logo over texels 0-451 x 0-255 of a 512 x 256 texture, stretched to the
// screen as the logo sprite draws it.
u32 logoTexel(int x, int y) { return x < 452 ? logos::logoPixel(x * 480 / 452, y * 272 / 256, 1.0f) : 0; }

std::vector<u8> sampleLogoTextureFile() {
    return textureFile({{record(kSampleLogoTexId, texw::k5551, 512, 256, logoTexel), "logo"}});
}

std::vector<u8> sampleImageSet(int set) {
    ImageSetSpec s;
    const int emblems = int(sizeof kEmblemIds / sizeof kEmblemIds[0]);
    if (set == 1) {
        s.perPicturePalette = true;
        for (int i = 0; i < emblems; ++i) s.categories[0].push_back(emblem(i, 32, true));
        for (int c = 1; c < 3; ++c)
            for (u16 id : {u16(0), u16(1), u16(2)}) s.categories[c].push_back(picture(id, 32, 32, c * 3 + id, true));
    } else {
        s.pictureWidth = s.pictureHeight = s.textureWidth = s.textureHeight = 64;
        s.perPicturePalette = false;
        for (int i = 0; i < emblems; ++i) s.categories[0].push_back(emblem(i, 64, i == 0));
        s.categories[1].push_back(picture(0, 64, 64, 5, true));
        s.categories[2].push_back(frame(0));
        s.categories[2].push_back(frame(1));
    }
    return imageSetFile(s);
}

}  // namespace g2dw
