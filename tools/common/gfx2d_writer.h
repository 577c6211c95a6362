// Writers of the 2D layer's files: texture files (packed texture records with
// names) and image-set files (banks of zlib-packed 8-bit pictures).
#pragma once

#include "console/types.h"

#include <string>
#include <vector>

namespace g2dw {

struct TexFileMember {
    std::vector<u8> record;   // a whole texture record (texw::recordBytes)
    std::string name;         // empty: no name
    bool zlib = true;
};
// {count, name-table offset (0 when no member has a name), block-table offset},
// the tables, the names and then the packed blocks, 16-byte aligned.
std::vector<u8> textureFile(const std::vector<TexFileMember>& members);

struct ImagePicture {
    u16 id = 0;
    std::vector<u8> indices;  // height rows of width bytes
    std::vector<u8> palette;  // 1024 bytes, alpha 0..128; empty: none
};
struct ImageSetSpec {
    u8 pictureWidth = 32, pictureHeight = 32, textureWidth = 32, textureHeight = 32;
    bool perPicturePalette = true;
    std::vector<ImagePicture> categories[3];   // each sorted by id
};
std::vector<u8> imageSetFile(const ImageSetSpec& spec);

}  // namespace g2dw
