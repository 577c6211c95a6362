// The formation screen's content: its layout 0x1026F in the common text
// archive and its board texture (language texture slot 79) in every
// language's text archive.
#include "disc.h"
#include "gfx2d_samples.h"
#include "layout_writer.h"
#include "menu_screen_samples.h"
#include "packed_writer.h"

namespace {

void addFormationScreen(mkdisc::Disc& disc) {
    disc.add(mkdisc::kCommonText, 0x026F, packw::packZlib(lytw::oneLayout(lytw::formationLayoutText())), "formation.bin");
    for (int language : disc.languages()) {
        const std::string a = mkdisc::textArchiveOf(language);
        if (a.empty()) continue;
        disc.add(a, g2dw::kSampleFormationTexIndex, packw::packZlib(g2dw::sampleFormationTextureFile()), "texformation.bin");
    }
}

}  // namespace

MKDISC_CONTENT(formation_screen, addFormationScreen);
