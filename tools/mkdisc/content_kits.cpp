// The kit textures' files: club A's four kits in the kit bank (kit, number and
// name glyphs at bank positions 0-11, in every language's sound archive),
// club B's eight part files, the number and name style banks and the small
// pictures of the model types (common text archive).
#include "disc.h"

#include "kit_samples.h"
#include "runtime/file_loader.h"

#include <cstdio>

namespace {

void addCommon(mkdisc::Disc& disc, FileId id, std::vector<u8> data, const char* fmt, u32 n) {
    char name[40];
    std::snprintf(name, sizeof name, fmt, n);
    disc.add(mkdisc::kCommonText, fileIndex(id), std::move(data), name, false);
}

void addKits(mkdisc::Disc& disc) {
    for (int kit = 0; kit < 4; ++kit) {
        const u32 p = u32(kit) * 3;
        char name[40];
        std::snprintf(name, sizeof name, "kit_bank_%02u.kit", p);
        disc.addCategory(2, fileIndex(0x21a3c + p), kits::wholeKitFile(kit), name, false);
        std::snprintf(name, sizeof name, "kit_bank_%02u_numbers.gly", p + 1);
        disc.addCategory(2, fileIndex(0x21a3d + p), kits::bankNumberGlyphFile(kit), name, false);
        std::snprintf(name, sizeof name, "kit_bank_%02u_names.gly", p + 2);
        disc.addCategory(2, fileIndex(0x21a3e + p), kits::bankNameGlyphFile(kit), name, false);
    }
    // club B: part 0 is the base id alone, parts 1-7 of design k
    static const FileId kPartFiles[8] = {0x1057e, 0x105b5, 0x105b6, 0x105b7, 0x105b8, 0x10597, 0x1060b, 0x10586};
    for (u32 k = 0; k < 8; ++k) addCommon(disc, kPartFiles[k], kits::partFile(int(k)), "kit_part_%u.kit", k);
    for (u32 n = 1; n <= 2; ++n) {
        addCommon(disc, 0x1194a + n - 1, kits::numberGlyphFile(int(n)), "number_style_%u.gly", n);
        addCommon(disc, 0x11956 + n - 1, kits::nameGlyphFile(int(n)), "name_style_%u.gly", n);
    }
    for (u32 t = 0; t < 3; ++t) addCommon(disc, 0x11936 + t, kits::smallPictureFile(int(t)), "kit_small_%u.tex", t);
}

}  // namespace

MKDISC_CONTENT(kits, addKits);
