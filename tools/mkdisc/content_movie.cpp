// The intro's files: the logo movie with its jingle (a loose file on the disc),
// the logo texture file of language texture slot 215 and the intro's message
// table of language slot 16, in every language's text archive.
#include "disc.h"

#include "gfx2d_samples.h"
#include "logo_samples.h"
#include "font_writer.h"
#include "packed_writer.h"

namespace {

void addMovie(mkdisc::Disc& disc) {
    disc.addDiscFile(logos::kMoviePath, logos::movie());
    disc.addCategory(3, g2dw::kSampleLogoTexIndex, packw::packZlib(g2dw::sampleLogoTextureFile()), "logo2d.bin");
    const std::vector<msgw::Block> intro = {{0xda, {{0, 0, "QAL 2010 Football"}, {1, 0, "Press any button"}}}};
    disc.addCategory(3, 0x10, packw::packZlib(msgw::writeMessages(intro)), "msgintro.bin");
}

}  // namespace

MKDISC_CONTENT(movie, addMovie);
