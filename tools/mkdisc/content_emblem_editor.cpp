// The emblem editor's textures (file 0x1CF00 in the common text archive): an
// invented 8-bit 64 x 64 emblem to start painting from and a 16 x 16 swatch
// with one pixel per palette entry.
#include "disc.h"

#include "gfx2d_writer.h"
#include "packed_writer.h"
#include "texture_writer.h"

namespace {

constexpr u32 kFileIndex = 0xCF00;
constexpr u32 kEmblemTex = 0xCF13, kSwatchTex = 0xCF14;

// A quartered shield: red and white quarters inside a navy rim, with a gold
// band across; the rest of the palette a spread of colours to paint with.
std::vector<u8> palette() {
    std::vector<u8> p(1024);
    static const u8 kFirst[6][4] = {{0, 0, 0, 0},       {20, 40, 120, 255}, {200, 30, 40, 255},
                                    {240, 240, 240, 255}, {230, 180, 40, 255}, {30, 140, 60, 255}};
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 4; ++c) p[size_t(4 * i + c)] = kFirst[i][c];
    for (int i = 6; i < 256; ++i) {
        p[size_t(4 * i)] = u8(i * 37);
        p[size_t(4 * i + 1)] = u8(i * 91);
        p[size_t(4 * i + 2)] = u8(i * 53);
        p[size_t(4 * i + 3)] = 255;
    }
    return p;
}

std::vector<u8> emblem() {
    std::vector<u8> px(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int dx = x < 32 ? 31 - x : x - 32, taper = y > 44 ? (y - 44) * 3 / 2 : 0;
            const bool in = y >= 2 && y < 62 && dx < 30 - taper;
            const bool rim = in && (y < 5 || dx >= 27 - taper);
            const bool band = y >= 28 && y < 34;
            px[size_t(y * 64 + x)] = u8(!in ? 0 : rim ? 1 : band ? 4 : ((x < 32) == (y < 31)) ? 2 : 3);
        }
    return px;
}

std::vector<u8> record(u32 id, int side, std::vector<u8> pixels) {
    texw::Record r;
    r.id = id;
    r.kind = texw::kT8;
    r.w = r.h = side;
    r.levels = {std::move(pixels)};
    r.clut = palette();
    return texw::recordBytes(r);
}

void addEmblemEditor(mkdisc::Disc& disc) {
    std::vector<u8> swatch(256);
    for (int i = 0; i < 256; ++i) swatch[size_t(i)] = u8(i);
    disc.add(mkdisc::kCommonText, kFileIndex,
             packw::packZlib(g2dw::textureFile({{record(kEmblemTex, 64, emblem()), "emd_emblem"},
                                                {record(kSwatchTex, 16, swatch), "emd_swatch"}})),
             "emblemedit.bin");
}

}  // namespace

MKDISC_CONTENT(emblem_editor, addEmblemEditor);
