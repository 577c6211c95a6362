#include "kit_samples.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace kits {

namespace {

u32 rgb(int r, int g, int b) { return u32(r) | u32(g) << 8 | u32(b) << 16; }

// An opaque entry: the models blend by the palette's alpha, so cloth is 255.
void setEntry(kitw::Indexed& p, int i, u32 c) {
    p.clut[size_t(i) * 4 + 0] = u8(c);
    p.clut[size_t(i) * 4 + 1] = u8(c >> 8);
    p.clut[size_t(i) * 4 + 2] = u8(c >> 16);
    p.clut[size_t(i) * 4 + 3] = 255;
}

// Shades of a colour in entries first .. first + count - 1, darkest last.
void ramp(kitw::Indexed& p, int first, int count, u32 c) {
    for (int i = 0; i < count; ++i) {
        const int k = 255 - i * 96 / (count > 1 ? count - 1 : 1);
        setEntry(p, first + i, rgb(int(c & 255) * k / 255, int(c >> 8 & 255) * k / 255, int(c >> 16 & 255) * k / 255));
    }
}

void fill(kitw::Indexed& p, int x, int y, int w, int h, u8 v) {
    for (int j = y; j < y + h && j < p.h; ++j)
        for (int i = x; i < x + w && i < p.w; ++i) p.set(i, j, v);
}

// The regions: shirt (two rectangles), shorts, socks and the two badges.
void regions(kitw::Indexed& p, u8 shirt, u8 shorts, u8 socks, u8 badge) {
    fill(p, 0, 0, 310, 143, shirt);
    fill(p, 310, 0, 202, 189, shirt);
    fill(p, 0, 143, 310, 113, shorts);
    fill(p, 310, 189, 202, 67, socks);
    fill(p, 5, 19, 26, 17, badge);
    fill(p, 164, 19, 26, 17, badge);
}

u32 from555(u16 c) { return rgb((c & 31) << 3, (c >> 5 & 31) << 3, (c >> 10 & 31) << 3); }
int lightness(u32 c) { return int(c & 255) * 3 + int(c >> 8 & 255) * 6 + int(c >> 16 & 255); }

}  // namespace

kitw::Indexed wholeKit(int kit) {
    const u16* record = kClubAKitRecords[kClubAKitRecordOfBankKit[kit & 3]];
    const u32 shirt = from555(record[0]), shorts = from555(record[1]), socks = from555(record[2]);
    // trim in the kit's second colour; a kit of one colour trims in white or, when light, in black
    const u32 second = shorts != shirt ? shorts : lightness(shirt) > 1500 ? rgb(20, 20, 20) : rgb(248, 248, 248);
    const std::array<u32, 5> c = {shirt, shorts, socks, rgb(250, 200, 40), second};
    kitw::Indexed p = kitw::blank(512, 256, 256);
    for (int r = 0; r < 5; ++r) ramp(p, 1 + 16 * r, 16, c[size_t(r)]);
    regions(p, 1, 17, 33, 49);
    // a band across the shirt in the shade below
    for (int y = 60; y < 80; ++y)
        for (int x = 0; x < 512; ++x)
            if (p.at(x, y) == 1) p.set(x, y, 4);
    // the trim: the collar, the sleeves' ends, stripes down the shirt's sides
    // and the shorts', the socks' tops
    const u8 trim = 65, shortsTrim = shorts != shirt ? 1 : 65;
    fill(p, 0, 0, 310, 8, trim);
    fill(p, 310, 0, 202, 10, trim);
    fill(p, 310, 179, 202, 10, trim);
    fill(p, 0, 8, 6, 135, trim);
    fill(p, 304, 8, 6, 135, trim);
    fill(p, 150, 143, 10, 113, shortsTrim);
    fill(p, 310, 189, 202, 12, socks != shirt ? 1 : 65);
    return p;
}

kitw::Indexed reduced(const kitw::Indexed& full, int d) {
    kitw::Indexed p = kitw::blank(full.w / d, full.h / d, 0);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) p.set(x, y, full.at(x * d + d / 2, y * d));
    return p;
}

std::vector<u8> wholeKitFile(int kit) {
    const kitw::Indexed full = wholeKit(kit), q = reduced(full, 4), e = reduced(full, 8);
    return kitw::kitFile(full, &q, &e, 0x5EED0000u + u32(kit));
}

// Index 1 of a part is its slot's own colour, 2 and up its shades (the base
// palette's ramp): the parts are flat cloth with a fold in the shade below.
kitw::Indexed part(int k) {
    kitw::Indexed p = kitw::blank(512, 256, 256);
    for (int i = 1; i < 256; ++i) setEntry(p, i, rgb(i, i, i));
    switch (k) {
    case 0:
        fill(p, 0, 0, 512, 256, 1);
        fill(p, 0, 60, 310, 20, 4);   // a fold across the shirt
        break;
    case 1:   // vertical stripes on the shirt
        for (int x = 0; x < 512; x += 32) fill(p, x, 0, 12, 189, 1);
        break;
    case 2: fill(p, 0, 0, 310, 14, 1); break;         // collar
    case 3: fill(p, 310, 0, 202, 30, 1); break;       // sleeve ends
    case 4: fill(p, 140, 40, 30, 30, 1); break;       // chest mark
    case 5: fill(p, 0, 143, 310, 113, 1); break;      // shorts
    case 6: fill(p, 310, 189, 202, 67, 1); break;     // socks
    case 7: regions(p, 0, 0, 0, 1); break;            // badges
    default: break;
    }
    return p;
}

std::vector<u8> partFile(int k) {
    const kitw::Indexed full = part(k), q = reduced(full, 4), e = reduced(full, 8);
    return kitw::kitFile(full, &q, &e, 0x9A470000u + u32(k));
}

namespace {
std::vector<u8> glyphs(bool numbers, u32 tint) {
    kitw::Indexed sheet;
    std::string why;
    if (!kitw::drawGlyphSheet(numbers, kitw::kGlyphFace, &sheet, &why)) {
        std::fprintf(stderr, "mkdisc: %s\n", why.c_str());
        std::exit(1);
    }
    for (int i = 1; i <= 11; ++i)
        for (int ch = 0; ch < 3; ++ch) sheet.clut[size_t(i) * 4 + size_t(ch)] = u8(sheet.clut[size_t(i) * 4 + size_t(ch)] * (tint >> (8 * ch) & 255) / 255);
    if (!numbers) return kitw::glyphFile(sheet, {});
    std::vector<u8> front = sheet.clut, shorts = sheet.clut;
    for (int i = 1; i <= 11; ++i) front[size_t(i) * 4 + 2] = 40, shorts[size_t(i) * 4 + 0] = 40;
    return kitw::glyphFile(sheet, {front, shorts});
}
// styles tint the fill
u32 styleTint(int style) { return style == 0 ? rgb(255, 255, 255) : style == 1 ? rgb(255, 230, 120) : rgb(160, 220, 255); }
// A bank kit's letters: white on a dark shirt, the kit's second colour on a light one.
u32 bankTint(int kit) {
    const u16* record = kClubAKitRecords[kClubAKitRecordOfBankKit[kit & 3]];
    const u32 shirt = from555(record[0]), shorts = from555(record[1]);
    if (lightness(shirt) <= 1500) return rgb(255, 255, 255);
    return shorts != shirt && lightness(shorts) <= 1500 ? shorts : rgb(20, 20, 20);
}
}  // namespace

std::vector<u8> numberGlyphFile(int style) { return glyphs(true, styleTint(style)); }
std::vector<u8> nameGlyphFile(int style) { return glyphs(false, styleTint(style)); }
std::vector<u8> bankNumberGlyphFile(int kit) { return glyphs(true, bankTint(kit)); }
std::vector<u8> bankNameGlyphFile(int kit) { return glyphs(false, bankTint(kit)); }

kitw::Indexed smallPicture(int t) {
    kitw::Indexed p = kitw::blank(32, 32, 256);
    setEntry(p, 1, rgb(220, 220, 220));
    setEntry(p, 2, t == 0 ? rgb(90, 90, 90) : t == 1 ? rgb(60, 90, 200) : rgb(200, 60, 60));
    fill(p, 8, 4, 16, 20, 1);    // body
    fill(p, 2, 4, 6, 8, 1);      // sleeves
    fill(p, 24, 4, 6, 8, 1);
    fill(p, 8, 24, 16, 6, 2);    // shorts
    return p;
}

std::vector<u8> smallPictureFile(int t) { return kitw::smallPictureFile(smallPicture(t)); }

}  // namespace kits
