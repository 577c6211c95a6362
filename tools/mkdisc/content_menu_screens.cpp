// The menu screens' content: the Now-Loading plates, the letter box, the
// jukebox line and the replay panel layouts; the options screens' layouts,
// their layout group, message files (slots 20 and 27) and language texture
// file (slot 146) in every language's text archive; the side and team selects'
// layouts and the side select's texture files (slots 325, 326 and 328).
#include "disc.h"
#include "font_writer.h"
#include "gfx2d_samples.h"
#include "menu_screen_samples.h"
#include "packed_writer.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Slot 20: the options menu's entries, title and help, the sound settings'
// rows, values and help, the confirmation and the screen position's lines.
const char* const kOptionsSource =
    "[block 0x3]\n18 = Game settings\n19 = Two-legged match: Off\n20 = Two-legged match: On\n"
    "[block 0x5]\n0 = Controls\n"
    "[block 0x6]\n1 = Sound\n4 = Done\n16 = Commentary\n17 = Sound output\n18 = Music volume\n"
    "19 = Effects volume\n20 = Voice volume\n21 = LEFT and RIGHT change a value.\n"
    "37 = Mono\n38 = Stereo\n43 = Headphones\n"
    "64 = Leave without keeping the changes?\n65 = Yes\n66 = No\n"
    "[block 0x9]\n0 = Language\n"
    "[block 0xc]\n26 = Controls\n27 = Sound\n118 = Match settings\n119 = Language\n125 = Camera\n"
    "[block 0x44]\n0 = Pause options\n"
    "[block 0xcd]\n2 = Commentary all the way.\n3 = Commentary on every move.\n4 = Commentary now and then.\n"
    "7 = The volume of the music.\n8 = The volume of the effects.\n9 = The volume of the voices.\n"
    "10 = No commentary.\n12 = How the sound comes out.\n17 = Settings of network play.\n"
    "[block 0xce]\n26 = Move the picture with the direction buttons.\n27 = Horizontal\n28 = Vertical\n"
    "[block 0x12c]\n25 = Options\n51 = Low\n52 = Normal\n53 = High\n58 = Off\n155 = Options\n"
    "[block 0x328]\n0 = Network\n";

// Slot 27: the side select's title, help pages and row names, and the team select's
// category names and name lines.
const char* const kSidesSource =
    "[block 0x66]\n125 = Europe\n126 = Africa\n127 = Asia\n128 = The Americas\n129 = Oceania\n"
    "149 = Other clubs\n150 = More clubs\n172 = Classic clubs\n212 = Paired clubs\n242 = Select sides\n"
    "[block 0x6c]\n14 = Done\n15 = Mode\n24 = Level\n110 = National teams\n111 = Clubs\n198 = Side\n199 = Assist\n"
    "[block 0xc9]\n0 = Select the sides\n9 = LEFT and RIGHT choose the side. CROSS on Done starts the match.\n"
    "11 = LEFT and RIGHT set the control level.\n12 = LEFT and RIGHT switch the assist.\n"
    "13 = LEFT and RIGHT choose the control mode.\n16 = In network play each console keeps its side.\n"
    "24 = LEFT and RIGHT choose who trains.\n";

// Block 0xc8's lines for the options menu's entries 0-2 and the sound
// settings' exit row.
struct HelpLine {
    s16 entry;
    const char* it;
    const char* es;
    const char* pt;
    const char* el;   // capitals without accents: the menu font has none of those
};
const HelpLine kOptionsHelp[] = {
    {25, "Modifica le impostazioni del gioco.", "Cambia los ajustes del juego.", "Altera as definições do jogo.",
     "Αλλαγή των ρυθμίσεων του παιχνιδιού."},
    {27, "Assegna i tasti delle tue strategie.", "Asigna los botones de tus estrategias.",
     "Define os botões das tuas estratégias.", "Ρύθμισε τα κουμπιά των τακτικών σου."},
    {30, "Regola i volumi e l'uscita audio.", "Ajusta los volúmenes y la salida del sonido.",
     "Ajusta os volumes e a saída do som.", "Ρύθμισε την ένταση και την έξοδο του ήχου."},
    {38, "CROCE conserva le impostazioni, TRIANGOLO esce.", "EQUIS guarda los ajustes, TRIÁNGULO sale.",
     "CRUZ guarda as definições, TRIÂNGULO sai.", "Ο ΣΤΑΥΡΟΣ κρατά τις ρυθμίσεις, το ΤΡΙΓΩΝΟ βγαίνει."},
};

const char* helpOf(const HelpLine& h, int language) {
    switch (language) {
    case 4: return h.es;
    case 10: return h.pt;
    case 13: return h.el;
    default: return h.it;
    }
}

// The message and language texture files of the two slots, by the language's column.
constexpr u32 kOptionsMsgIndex = 0x14;                 // slot 20
constexpr u32 kSidesMsgIndex = 0x1b;                   // slot 27
u32 optionsTexIndex(int language) { return language == 4 || language == 10 ? 0xC7 : 0xC5; }   // slot 146
// The side select's three texture files: slots 326, 325 and 328 (variants 0-2).
u32 sideTexIndex(int language, int variant) {
    const bool spanish = language == 4 || language == 10;
    static constexpr u32 kIndex[2][3] = {{0x179, 0x178, 0x17B}, {0x17B, 0x178, 0x17A}};
    return kIndex[spanish ? 1 : 0][variant];
}

void addMenuScreens(mkdisc::Disc& disc) {
    auto layout = [&](u32 id, const std::string& text, const char* name) {
        disc.add(mkdisc::kCommonText, id & 0xffff, packw::packZlib(lytw::oneLayout(text)), name);
    };
    layout(0x1003e, lytw::nowLoadingLayoutText(), "nowloading.bin");
    layout(0x10044, lytw::letterBoxLayoutText(), "letterbox.bin");
    layout(0x10461, lytw::jukeboxLayoutText(), "jukebox.bin");
    layout(0x102bd, lytw::replayPanelLayoutText(), "replaypanel.bin");
    layout(0x1046c, lytw::keyScreenLayoutText(), "optkeys.bin");
    layout(0x10470, lytw::soundSettingsLayoutText(), "optsound.bin");
    layout(0x1046f, lytw::screenPosLayoutText(), "optscreenpos.bin");
    layout(0x10471, lytw::sideSelectLayoutText(), "sideselect.bin");
    layout(0x10459, lytw::teamSelectLayoutText(), "teamselect.bin");
    disc.add(mkdisc::kCommonText, 0x0478, packw::packZlib(lytw::menuScreenLayoutGroup()), "optgroup.bin");
    for (int language : disc.languages()) {
        const std::string a = mkdisc::textArchiveOf(language);
        if (a.empty()) continue;
        // The main menu's file stays loaded through the wireless set-up.
        disc.add(a, kOptionsMsgIndex, mkdisc::messageFile(kOptionsSource, language, {0xc8, 0x12c, 0x1fa, 0x279, 0x327}), "msgoptions.bin");
        disc.add(a, kSidesMsgIndex, mkdisc::messageFile(kSidesSource), "msgsides.bin");
        disc.add(a, optionsTexIndex(language), packw::packZlib(g2dw::sampleOptionsTextureFile()), "texoptions.bin");
        for (int v = 0; v < 3; ++v)
            disc.add(a, sideTexIndex(language, v), packw::packZlib(g2dw::sampleSideSelectTextureFile(v)), "texsides.bin");
    }
}

}  // namespace

namespace mkdisc {

std::vector<msgw::Block> withOptionsHelp(std::vector<msgw::Block> blocks, int language) {
    msgw::Block* b = nullptr;
    for (msgw::Block& x : blocks)
        if (x.blockId == 0xc8) b = &x;
    if (!b) b = &blocks.emplace_back(msgw::Block{0xc8, {}});
    for (const HelpLine& h : kOptionsHelp) {
        for (const msgw::Entry& e : b->entries)
            if (e.id == h.entry) throw std::runtime_error("options help: entry " + std::to_string(h.entry) + " twice");
        b->entries.push_back({h.entry, 0, helpOf(h, language)});
    }
    return blocks;
}

std::vector<u8> messageFile(const std::string& source, int language, const std::vector<u16>& residentBlocks) {
    std::vector<msgw::Block> blocks;
    std::string err;
    if (!msgw::parseSource(source, &blocks, &err)) throw std::runtime_error("sample messages: " + err);
    blocks = withAdhocTexts(std::move(blocks), language, residentBlocks);
    for (u16 id : residentBlocks)
        if (id == 0xc8) blocks = withOptionsHelp(std::move(blocks), language);
    return packw::packZlib(msgw::writeMessages(blocks));
}

}  // namespace mkdisc

MKDISC_CONTENT(menu_screens, addMenuScreens);
