// The 2D layer's sample files in the common text archive: the menu texture
// file (textures bound by the built-in names), the title texture file and the
// two image sets of the start-up set table.
#include "disc.h"

#include "gfx2d_samples.h"
#include "packed_writer.h"

namespace {

// Files go on the disc packed, as the loader expands them.
void add2d(mkdisc::Disc& disc) {
    auto add = [&](u32 id, const std::vector<u8>& file, const char* name) {
        disc.add(mkdisc::kCommonText, id & 0xffff, packw::packZlib(file), name);
    };
    add(g2dw::kSampleMenuTexFile, g2dw::sampleMenuTextureFile(), "menu2d.bin");
    add(g2dw::kSampleTitleTexFile, g2dw::sampleTitleTextureFile(), "title2d.bin");
    add(g2dw::kSampleImageSet1, g2dw::sampleImageSet(1), "flag_2020.bin");
    add(g2dw::kSampleImageSet2, g2dw::sampleImageSet(2), "flag_4040.bin");
    disc.addCategory(3, g2dw::kSamplePanelTexIndex, packw::packZlib(g2dw::samplePanelTextureFile()), "nlpanel.bin");
}

}  // namespace

MKDISC_CONTENT(gfx2d, add2d);
