/*
 * Writes the emblem and text placements of two sample clubs into a kit set's bytes, and rasterises
 * printable ASCII into font files.
 */
#include "kit_decoration_samples.h"

#include "database_writer.h"
#include "font_writer.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace kitdeco {

void fill(u8* set, u32 team) {
    // The sets of other teams stay untouched, and the emblem club gets no text.
    if ((team != kTextClub && team != kEmblemClub)) return;
    u8* emblem = set + 352;
    emblem[0] = kEmblemAt[0], emblem[1] = kEmblemAt[1], emblem[2] = 1;
    if (team != kTextClub) return;
    for (int k = 0; k < 2; ++k) {
        const ClubText& t = kTexts[k];
        // Entries are 48 bytes, at 456 and 504; four copies of one colour fill bytes 32 to 47 of
        // each.
        u8* e = set + 456 + 48 * k;
        e[0] = t.x, e[1] = t.y, e[2] = 1, e[3] = t.font, e[4] = t.scale, e[5] = 0;
        dbw::putUcs2(e + 6, t.text, 12);
        e[30] = 0;
        for (int v = 0; v < 4; ++v) std::memcpy(e + 32 + 4 * v, t.rgba, 4);
    }
}

std::vector<u8> fontFile(int font) {
    fontw::FontIn f;
    // the glyphs ink with four levels, the four palette entries a text layer takes
    f.greyLevels = 16;
    f.inkLevels = 4;
    f.palette = fontw::inkPalette(4);
    std::vector<u32> cps;
    for (u32 c = 0x20; c <= 0x7E; ++c) cps.push_back(c);
    const char* face = font == 28 ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                  : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string err;
    // A failure to rasterise throws with the reason from err, so no partial font file is returned.
    if (!fontw::rasterise(f, face, font == 28 ? 14 : 11, cps, &err)) throw std::runtime_error("kit fonts: " + err);
    return fontw::writeFont(f);
}

}  // namespace kitdeco
