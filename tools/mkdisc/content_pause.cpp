// The in-match screens' content: the pause layouts (the plain one and the
// special match's) and, in every language's text archive, the pause message
// file (slot 25) with the pause, result and camera screens' texts.
#include "disc.h"
#include "font_writer.h"
#include "menu_screen_samples.h"
#include "packed_writer.h"

#include <stdexcept>
#include <string>

namespace {

// The places of a card behind the page, a band under its title and a strip
// for each row, all cut from a clear patch of the menu parts texture: the
// page's texts stand on the paused match, and the teams row's panels come
// over it unhidden.
const char* const kPauseLayout =
    "layout\ntexture mn_parts\n"
    "scene 0 0 120\nquad 0 -150 -90 300 180 96 2848 160 2912\n"
    "scene 0 0 110\nquad 0 -140 -78 280 20 96 2848 160 2912\n"
    "scene 0 0 110\nquad 0 -120 -34 240 20 96 2848 160 2912\nquad 0 -120 -8 240 20 96 2848 160 2912\n"
    "anim 0 0:1 1:1 2:1\nend\n";

const char* const kPauseSource =
    "[block 0xe]\n"
    "2 = Broadcast\n3 = near\n4 = middle\n5 = far\n6 = Player\n7 = low\n8 = middle\n9 = high\n"
    "10 = Wide\n11 = Overhead\n12 = Pitch side\n17 = Goal line\n18 = Stand\n21 = Tactical\n22 = Player view\n"
    "23 = Follow: none\n24 = /\n"
    "64 = Half time\n65 = Full time\n66 = (own goal)\n67 = Pause\n68 = Resume\n69 = Camera settings\n70 = Teams\n";

void addPause(mkdisc::Disc& disc) {
    disc.add(mkdisc::kCommonText, 0x02A0, packw::packZlib(lytw::oneLayout(kPauseLayout)), "pausespecial.bin");
    disc.add(mkdisc::kCommonText, 0x02BB, packw::packZlib(lytw::oneLayout(kPauseLayout)), "pause.bin");
    std::vector<msgw::Block> blocks;
    std::string err;
    if (!msgw::parseSource(kPauseSource, &blocks, &err)) throw std::runtime_error("pause messages: " + err);
    const std::vector<u8> file = packw::packZlib(msgw::writeMessages(blocks));
    for (int language : disc.languages()) {
        const std::string a = mkdisc::textArchiveOf(language);
        if (!a.empty()) disc.add(a, 0x19, file, "msgpause.bin");
    }
}

}  // namespace

MKDISC_CONTENT(pause, addPause);
