// The 2D layer's sample files in the common text archive: the menu texture
// file (textures bound by the built-in names), the title texture file and the
// two image sets of the start-up set table.
#include "disc.h"

#include "gfx2d_samples.h"
#include "gfx2d_writer.h"
#include "packed_writer.h"

namespace {

constexpr u32 kBootTexIndex = 0x45;   // category 3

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
    // The boot waits for language texture slot 18 (0x30045 in every language)
    // and keeps its menu parts texture, the frame texture of every window.
    disc.addCategory(3, kBootTexIndex, packw::packZlib(g2dw::sampleMenuPartsTextureFile()), "boot2d.bin");
}

}  // namespace

MKDISC_CONTENT(gfx2d, add2d);
