// The loading panels' content: one layout per panel set kind (the sample
// panel layout), and in every language's
// text archive the panels' message file (slot 8: round, group and cell texts)
// and their plate and marker texture (slot 0x49); the pause's textures
// (slots 118, 120 and 8).
#include "disc.h"
#include "font_writer.h"
#include "gfx2d_samples.h"
#include "menu_screen_samples.h"
#include "packed_writer.h"
#include "panel_samples.h"
#include "gfx2d_writer.h"
#include "texture_writer.h"

#include <iterator>

#include <stdexcept>
#include <string>

namespace {

constexpr u32 kLayouts[19] = {0x1012b, 0x1012d, 0x1015a, 0x1012e, 0x1012f, 0x10130, 0x10131, 0x10132, 0x10133, 0x10159,
                              0x1015b, 0x1015c, 0x1015d, 0x1015e, 0x10160, 0x1015f, 0x1014c, 0x10162, 0x10161};

// The texture slots a panel set of kind 18 takes by the stage or the
// competition, one small picture each (ids of their own).
constexpr u32 kStageSlots[] = {36, 37, 38, 39, 43, 45, 46, 47, 49, 50, 51, 52, 54, 56, 57, 64, 65, 66, 67, 68, 71};
constexpr u32 kStagePictureFirst = 0x2EE10;
u32 stageTile(int x, int y) { return x < 2 || y < 2 ? 0xffe0e0e0u : 0xff603018u; }

const char* const kPanelSource =
    "[block 0x19]\n"
    "0x1b = Final\n0x1c = Semi-final\n0x1e = Quarter-final\n0x21 = Play-off\n0x24 = Last matchday\n"
    "0x42 = Round %d\n0x43 = Matchday %d\n"
    "[block 0x36]\n"
    "0x4b = W\n0x4c = D\n0x53 = Group %s\n0x5c = Round %d\n0x6e = L\n"
    "0x70 = W\n0x71 = L\n0x72 = D\n0x73 = F\n0x74 = A\n0x75 = Pts\n0x76 = +/-\n"
    // the name of league 28, which the group match's competition carries
    "[block 0x66]\n7 = Five Towns Cup\n";

void addPanels(mkdisc::Disc& disc) {
    const std::vector<u8> layout = packw::packZlib(lytw::oneLayout(lytw::panelSetLayoutText("vql")));
    for (int kind = 0; kind < 19; ++kind)
        disc.add(mkdisc::kCommonText, kLayouts[kind] & 0xffff, layout, "ldpanel" + std::to_string(kind) + ".bin");
    std::vector<msgw::Block> blocks;
    std::string err;
    if (!msgw::parseSource(kPanelSource, &blocks, &err)) throw std::runtime_error("panel messages: " + err);
    const std::vector<u8> file = packw::packZlib(msgw::writeMessages(blocks));
    const std::vector<u8> plates = packw::packZlib(g2dw::samplePlateTextureFile());
    const std::vector<u8> pause = packw::packZlib(g2dw::samplePauseTextureFile());
    std::vector<std::vector<u8>> stagePictures;
    for (size_t i = 0; i < std::size(kStageSlots); ++i)
        stagePictures.push_back(packw::packZlib(g2dw::textureFile(
            {{g2dw::sampleTextureRecord(kStagePictureFirst + u32(i), texw::kT4, 32, 32, stageTile), ""}})));
    for (int language : disc.languages()) {
        const std::string a = mkdisc::textArchiveOf(language);
        if (a.empty()) continue;
        disc.add(a, 0x8, file, "msgpanels.bin");
        disc.add(a, 0x7c, plates, "texpanels.bin");   // texture slot 0x49 in every language
        // kind 16's plates (slot 0x4a), kind 18's (0x4b) and its stage pictures
        disc.add(a, 0x33 + 0x4a, plates, "texpanels16.bin");
        disc.add(a, 0x33 + 0x4b, plates, "texpanels18.bin");
        for (size_t i = 0; i < stagePictures.size(); ++i)
            disc.add(a, 0x33 + kStageSlots[i], stagePictures[i], "texstage" + std::to_string(kStageSlots[i]) + ".bin");
        disc.add(a, 0x3b, pause, "texpause8.bin");    // texture slot 8: the special match kind's second
    }
    // Texture slots 118 and 120, one file for every language.
    disc.add(mkdisc::kCommonSound, 0x289, pause, "texpause.bin");
    disc.add(mkdisc::kCommonSound, 0x28a, pause, "texpause120.bin");
}

}  // namespace

MKDISC_CONTENT(panels, addPanels);
