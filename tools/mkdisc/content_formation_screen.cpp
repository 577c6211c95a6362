// The formation screen's content: its layout 0x1026F and the alternate
// 0x10270 (network play) in the common text archive, and its board texture
// (language texture slot 79) in every language's text archive.
#include "disc.h"
#include "gfx2d_samples.h"
#include "layout_writer.h"
#include "menu_screen_samples.h"
#include "packed_writer.h"

#include <vector>

namespace {

void addFormationScreen(mkdisc::Disc& disc) {
    // The alternate layout draws the same board and marks: the screen code
    // finds its parts by animation either way.
    const std::vector<u8> layout = packw::packZlib(lytw::oneLayout(lytw::formationLayoutText()));
    disc.add(mkdisc::kCommonText, 0x026F, layout, "formation.bin");
    disc.add(mkdisc::kCommonText, 0x0270, layout, "formation_alt.bin");
    for (int language : disc.languages()) {
        const std::string a = mkdisc::textArchiveOf(language);
        if (a.empty()) continue;
        disc.add(a, g2dw::kSampleFormationTexIndex, packw::packZlib(g2dw::sampleFormationTextureFile()), "texformation.bin");
    }
}

}  // namespace

MKDISC_CONTENT(formation_screen, addFormationScreen);
