// The menu toolkit's message files in every language's text archive: the boot
// list's file (slot 0x11: the button-guide icons and the guide's labels and
// number separators) and the common list's file (slot 0x12: the sample menu
// screen's header, rows, help lines and guide labels).
#include "disc.h"
#include "font_writer.h"
#include "layout_writer.h"
#include "packed_writer.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A clear patch of the menu parts texture (outside the corner icon's disc):
// the help bar and the button guide's strip keep their places and depths but
// draw nothing over the texts that lie on them.
constexpr const char* kClearBand = "96 2848 160 2912";

// Texts in the source form, with their escapes encoded.
std::string text(const std::string& source) {
    std::string out, err;
    if (!msgw::encodeText(source, &out, &err)) throw std::runtime_error("menu messages: " + err);
    return out;
}

std::vector<u8> packed(const std::vector<msgw::Block>& blocks) { return packw::packZlib(msgw::writeMessages(blocks)); }

// Block 0x67: one inline button icon per guide entry, ids 0x670004 ... 0x670031.
msgw::Block guideIcons() {
    msgw::Block b{0x67, {}};
    const s16 ids[] = {0x04, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x2b, 0x2c, 0x2d, 0x2e, 0x31};
    char icon = 'a';
    for (s16 id : ids) b.entries.push_back({id, 0, text(std::string("{i:j") + icon++ + "}")});
    return b;
}

// Block 0x3c0: the jukebox's song titles and artists (ids 0x3c0xxxx).
msgw::Block jukeboxSongs() {
    msgw::Block b{0x3c0, {}};
    const char* const titles[] = {"Stadium Lights", "Left Foot Road", "Extra Time", "The Long Ball", "Corner Flag",
                                  "Golden Goal", "Half Time Tea", "Offside Trap", "Final Whistle", "Penalty Spot",
                                  "Terrace Song", "Away Day"};
    for (int i = 0; i < 12; ++i) b.entries.push_back({s16(0x10b + i), 0, titles[i]});
    for (int i = 0; i < 10; ++i) b.entries.push_back({s16(0x117 + i), 0, "The Sample Band"});
    for (int i = 0; i < 5; ++i) b.entries.push_back({s16(0xec + i), 0, "Menu Theme " + std::to_string(i + 1)});
    b.entries.push_back({0x10a, 0, "The House Orchestra"});
    b.entries.push_back({0x8f, 0, "Kick-Off Fanfare"});
    b.entries.push_back({0x90, 0, "Trophy Parade"});
    b.entries.push_back({0xb0, 0, "Traditional"});
    return b;
}

void addMenu(mkdisc::Disc& disc) {
    for (int language : disc.languages()) {
        const std::string a = mkdisc::textArchiveOf(language);
        if (a.empty()) continue;
        std::vector<msgw::Block> boot = {guideIcons()};
        boot.push_back({0x6c,
                        {{0x23, 0, "Back"}, {0x28, 0, "Help"}, {0x29, 0, "Exit"},
                         {0xca, 0, mkdisc::thousandsOf(language)}, {0xcb, 0, mkdisc::decimalOf(language)}}});
        disc.add(a, 0x11, packed(mkdisc::withAdhocTexts(std::move(boot), language, {0x6c})), "msgmenuboot.bin");
    }

    const std::vector<msgw::Block> common = {{0x7a,
                                              {{1, 0, "Main Menu"},
                                               {2, 0, "Play a match"},
                                               {3, 0, "Install data"},
                                               {4, 0, "Start an exhibition match between two clubs."},
                                               {5, 0, "Copy the game data to the memory card for faster loading."},
                                               {6, 0, "Decide"},
                                               {7, 0, "Return"},
                                               {8, 0, "Select"},
                                               {9, 0, text("Choose a mode and press {i:ja} to decide.")},
                                               {0x0a, 0, "Help"},
                                               {0x0b, 0, "Clubs"},
                                               {0x0c, 0, "How to play: the controls and the modes."},
                                               {0x0d, 0, "The clubs of the game and their players."},
                                               {0x0e, 0, "Play a match now?"},
                                               {0x0f, 0, "Yes"},
                                               {0x10, 0, "No"},
                                               {0x20, 0, "HOW TO PLAY"},
                                               {0x21, 0, "Move the cursor with the direction buttons."},
                                               {0x22, 0, "Press CROSS to decide and TRIANGLE to go back."},
                                               {0x23, 0, "In a match the stick moves the player you control."},
                                               {0x24, 0, "CROSS passes along the ground."},
                                               {0x25, 0, "SQUARE shoots; hold it longer for more power."},
                                               {0x26, 0, "CIRCLE plays a long ball or a cross."},
                                               {0x27, 0, "TRIANGLE plays a through ball."},
                                               {0x28, 0, "R runs with the ball at full speed."},
                                               {0x29, 0, "L changes the player you control."},
                                               {0x2a, 0, "Without the ball CROSS presses the opponent."},
                                               {0x2b, 0, "SQUARE slides in for a tackle."},
                                               {0x2c, 0, "START pauses the match."},
                                               {0x2d, 0, "Install data copies the game to the card."},
                                               {0x2e, 0, "Loading from the card is faster."},
                                               {0x2f, 0, "Clubs shows every club of the game."},
                                               {0x12, 0, "Club"},
                                               {0x13, 0, "A club of the game's data."},
                                               {0x14, 0, "Career"},
                                               {0x15, 0, "Play a season with your club against three others."},
                                               {0x16, 0, "League"},
                                               {0x17, 0, "Play a short league of four clubs."},
                                               {0x18, 0, "Options"},
                                               {0x19, 0, "The sound settings and the game's other options."},
                                               {0x1a, 0, "Screen position"},
                                               {0x1b, 0, "Move the picture on the screen."},
                                               {0x1c, 0, "Paint a club emblem and keep it on the memory card."},
                                               {0x1d, 0, "Edit emblem"},
                                               {0x1e, 0, "Training"},
                                               {0x1f, 0, "Practise with your club on an empty pitch."}}},
                                              jukeboxSongs(),
                                              // the comparison list's first ability labels
                                              {0x24, {{0x00, 0, "Attack"}, {0x02, 0, "Defence"}, {0x04, 0, "Balance"},
                                                      {0x58, 0, "Speed"}, {0x5b, 0, "Stamina"}}}};
    disc.addCategory(3, 0x12, packed(common), "msgmenu.bin");

    // The header layout: animation 0 the title's text box, 1 the bar, 2 the
    // style-2 tab, 3 nothing (the instance that stays hidden).
    std::string err;
    const auto header = lytw::layoutsFromText("layout\ntexture mn_parts\nfont vqs\n"
                                              "scene 0 0 30\ntext 0 0 -224 -130 320 24\n"
                                              "scene 0 0 40\nquad 0 -240 -136 480 34 0 0 4096 512\n"
                                              "scene 0 0 40\nquad 0 150 -132 84 26 0 2048 1024 2560\n"
                                              "scene 0 0 40\n"
                                              "anim 0 0:1\nanim 0 1:1\nanim 0 2:1\nanim 0 3:1\nend\n",
                                              &err);
    if (header.size() != 1) throw std::runtime_error("menu header layout: " + err);
    disc.add(mkdisc::kCommonText, 0x0043, packw::packZlib(header[0]), "mnheader.bin");

    // The help bar: animation 0 the bar, 1 its two clip anchors, 2 nothing.
    const auto help = lytw::layoutsFromText("layout\ntexture mn_parts\n"
                                            "scene 0 0 60\nquad 0 -240 98 480 26 " + std::string(kClearBand) + "\n"
                                            "scene 0 0 60\nanchor 0 -232 98 464 26\nanchor 1 0 0 1 1\n"
                                            "scene 0 0 60\n"
                                            "anim 0 0:1\nanim 0 1:1\nanim 0 2:1\nend\n",
                                            &err);
    if (help.size() != 1) throw std::runtime_error("menu help layout: " + err);
    disc.add(mkdisc::kCommonText, 0x0041, packw::packZlib(help[0]), "mnhelp.bin");

    // The button guide's strip behind the boxes of its buttons.
    const auto guide = lytw::layoutsFromText("layout\ntexture mn_parts\n"
                                             "scene 0 0 700\nquad 0 -240 116 480 24 " + std::string(kClearBand) + "\n"
                                             "anim 0 0:1\nend\n",
                                             &err);
    if (guide.size() != 1) throw std::runtime_error("menu guide layout: " + err);
    disc.add(mkdisc::kCommonText, 0x0042, packw::packZlib(guide[0]), "mnguide.bin");

    // The status icon: four looks of a 14 x 16 marker arrow from the menu parts
    // texture (animation 3 - state); the arrows of looks 3 and 2 (left, right)
    // move out and back over the 46 frames that every arrow shares.
    std::string icon = "layout\ntexture mn_parts\n";
    for (int look = 0; look < 4; ++look)
        for (int step = 0; step < 2; ++step) {
            const int dx = look == 3 ? -step * 2 : look == 2 ? step * 2 : 0;
            const char* uv = look == 3 ? "4064 3232 3200 3904" : "3200 3232 4064 3904";   // look 3 mirrored
            icon += "scene " + std::to_string(dx) + " 0 10\nquad 0 0 0 14 16 " + uv + "\n";
        }
    for (int look = 0; look < 4; ++look) {
        icon += "anim 0";
        for (int f = 0; f < 46; ++f) icon += " " + std::to_string(look * 2 + (f < 23 ? 0 : 1)) + ":1";
        icon += "\n";
    }
    icon += "end\n";
    const auto statIcon = lytw::layoutsFromText(icon, &err);
    if (statIcon.size() != 1) throw std::runtime_error("menu status icon layout: " + err);
    disc.add(mkdisc::kCommonText, 0x003f, packw::packZlib(statIcon[0]), "mnstaticon.bin");

    // The clubs page's detail panel: a card with the club's name and a line
    // below it (text boxes 1 and 2, messages 0x7a0012 and 0x7a0013), and an
    // anchor for the emblem.
    const auto panel = lytw::layoutsFromText("layout\ntexture mn_parts\nfont vqs\n"
                                             "scene 0 0 40\nquad 0 -150 -70 300 140 1984 128 2432 576\n"
                                             "text 1 0 -90 -50 220 20 7995410\ntext 2 0 -90 -20 220 20 7995411\n"
                                             "anchor 0 -130 -50 32 32\n"
                                             "anim 0 0:1\nend\n",
                                             &err);
    if (panel.size() != 1) throw std::runtime_error("clubs panel layout: " + err);
    disc.add(mkdisc::kCommonText, 0x0480, packw::packZlib(panel[0]), "mnclubpanel.bin");
}

}  // namespace

MKDISC_CONTENT(menu, addMenu);
