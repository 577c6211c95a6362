// The sample layouts in the common text archive: the title screen, the menu
// screen, a layout group and a sprite animation.
#include "disc.h"

#include "layout_samples.h"
#include "packed_writer.h"

namespace {

void addLayouts(mkdisc::Disc& disc) {
    auto add = [&](u32 id, const std::vector<u8>& file, const char* name) {
        disc.add(mkdisc::kCommonText, id & 0xffff, packw::packZlib(file), name);
    };
    add(lytw::kSampleTitleLayout, lytw::sampleTitleLayout(), "title_layout.bin");
    add(lytw::kSampleMenuLayout, lytw::sampleMenuLayout(), "menu_layout.bin");
    add(lytw::kSampleLayoutGroup, lytw::sampleLayoutGroup(), "layout_group.bin");
    add(lytw::kSampleSpriteAnim, lytw::sampleSpriteAnim(), "sprite_anim.bin");
}

}  // namespace

MKDISC_CONTENT(layouts, addLayouts);
