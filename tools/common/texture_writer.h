// Writer of texture records (texture block files and the members of texture
// sets) and of texture-set files, from RGBA pictures, indices or DXT1 blocks.
// Independent of the program's own reader, so that the two cannot agree on a
// mistake. PNG pictures go in and out through libpng.
#pragma once

#include "console/types.h"

#include <string>
#include <utility>
#include <vector>

namespace texw {

enum Kind : int { kT4 = 1, kT8 = 2, k5551 = 3, k8888 = 4, kDxt1 = 5 };

// An 8-bit RGBA picture, rows top down, alpha 255 = opaque.
struct Picture {
    int w = 0, h = 0;
    std::vector<u8> rgba;
    u32 at(int x, int y) const;
    void set(int x, int y, u32 c);   // c = r | g << 8 | b << 16 | a << 24
};

// One record as it is laid down: the linear pixel data of each level (rows of
// the format's row bytes, one after another) and the palette (RGBA entries).
struct Record {
    u32 id = 0;
    int kind = kT8;
    int w = 0, h = 0;
    bool withClut = true;                  // ignored for kinds without a palette
    bool swizzled = true;                  // DXT1 is never swizzled
    std::vector<std::vector<u8>> levels;   // level 0 first; at most 7
    std::vector<u8> clut;                  // 64 (T4) or 1024 (T8) bytes; shorter is zero-padded
};

// The record's bytes: header, palette, levels in the swizzled layout.
std::vector<u8> recordBytes(const Record& r);

// Row bytes of a width in a kind (T4 and DXT1 half a byte per pixel).
u32 rowBytes(int kind, int w);

// Makes a record of `kind` from a picture, with `extraLevels` levels made by
// taking every second pixel. Indexed kinds get a palette of the picture's
// exact colours in the order met (false when there are more than 16 or 256).
// 5551 keeps the top 5 bits and sets the alpha bit for alpha >= 128.
bool fromPicture(const Picture& p, int kind, u32 id, int extraLevels, Record* out, std::string* why = nullptr);
// A DXT1 record from given 8-byte blocks (index word, then the two 565 colours)
// of each level, 4 x 4 pixels per block, row by row.
Record fromDxt1Blocks(u32 id, int w, int h, std::vector<std::vector<u8>> levelBlocks);

// Level k of a picture as fromPicture makes it.
Picture levelOf(const Picture& p, int level);

// A texture-set file: a relocatable block with one entry per record; an empty
// vector in `members` leaves an empty slot.
std::vector<u8> textureSet(const std::vector<std::vector<u8>>& members);

// PNG through libpng: any colour type in, 8-bit RGBA out.
bool readPng(const std::string& path, Picture* out, std::string* why = nullptr);
bool writePng(const std::string& path, const Picture& p);
// Writes named pictures into a folder through a scratch folder inside it, so
// that a failure leaves nothing behind (a folder made here goes again); why
// it failed otherwise.
bool writePngSet(const std::string& outDir, const std::vector<std::pair<std::string, Picture>>& pics, std::string* why);

}  // namespace texw
