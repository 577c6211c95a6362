// The 2D layer's sample files in the common text archive: the menu texture
// file (textures bound by the built-in names), the title texture file and the
// two image sets of the start-up set table.
#include "disc.h"

#include "gfx2d_samples.h"

namespace {

void add2d(mkdisc::Disc& disc) {
    disc.add(mkdisc::kCommonText, g2dw::kSampleMenuTexFile & 0xffff, g2dw::sampleMenuTextureFile(), "menu2d.bin");
    disc.add(mkdisc::kCommonText, g2dw::kSampleTitleTexFile & 0xffff, g2dw::sampleTitleTextureFile(), "title2d.bin");
    disc.add(mkdisc::kCommonText, g2dw::kSampleImageSet1 & 0xffff, g2dw::sampleImageSet(1), "flag_2020.bin");
    disc.add(mkdisc::kCommonText, g2dw::kSampleImageSet2 & 0xffff, g2dw::sampleImageSet(2), "flag_4040.bin");
}

}  // namespace

MKDISC_CONTENT(gfx2d, add2d);
