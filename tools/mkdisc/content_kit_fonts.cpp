// The kit text fonts of the sample clubs' decoration sheets (files 0x1025B
// and 0x1025C in the common text archive).
#include "disc.h"

#include "kit_decoration_samples.h"
#include "packed_writer.h"

#include <string>

namespace {

void addKitFonts(mkdisc::Disc& disc) {
    for (int i = 0; i < 2; ++i)
        disc.add(mkdisc::kCommonText, kitdeco::kFontFiles[i] & 0xFFFF, packw::packZlib(kitdeco::fontFile(kitdeco::kFonts[i])),
                 "kitfont" + std::to_string(kitdeco::kFonts[i]) + ".fnt");
}

}  // namespace

MKDISC_CONTENT(kit_fonts, addKitFonts);
