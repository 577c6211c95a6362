// The session points display's layout 0x102C0 in the common text archive:
// animation 0 the panel behind the list, 1 this console's row (text boxes 0-3,
// the icon anchor 0), the line under the rows (box 4, message 0x6C0019), the
// scroll bar's anchor 1 and the cursor's anchor 2; 2 the list, whose anchors
// 3-10 place the further rows; 3 one further row (boxes 5-8, icon anchor 10).
#include "disc.h"
#include "layout_writer.h"
#include "font_writer.h"
#include "packed_writer.h"

#include <stdexcept>
#include <string>

namespace {

constexpr int kRowGap = 20, kFirstRowY = -60;

std::string pointsLayoutText() {
    std::string t = "layout\ntexture mn_parts\nfont vqs\n"
                    // the panel
                    "scene 0 0 40\nquad 0 -200 -100 400 200 1984 128 2432 576\n"
                    // this console's row and what hangs on the list as a whole
                    "scene 0 0 30\nquad 0 -190 -88 380 20 0 0 4096 512\n"
                    "text 0 0 -156 -86 150 18\ntext 1 0 -2 -86 80 18\n"
                    "text 2 0 82 -86 50 18 0 2\ntext 3 0 136 -86 50 18 0 2\n"
                    "text 4 0 -186 84 372 16 7077913\n"
                    "anchor 0 -186 -86 28 15\nanchor 1 186 -60 8 140\nanchor 2 -190 -88 380 20\n"
                    // the list: one anchor per further row. A row takes its
                    // anchor's depth, so the list lies at the instance's own:
                    // deeper, the rows would fall behind the panel and look dim.
                    "scene 0 0 0\n";
    for (int i = 0; i < 8; ++i)
        t += "anchor " + std::to_string(3 + i) + " 0 " + std::to_string(kFirstRowY + kRowGap * i) + " 1 1\n";
    // one further row, from its anchor
    t += "scene 0 0 20\nquad 0 -190 -2 380 18 0 0 4096 512\n"
         "text 5 0 -156 0 150 16\ntext 6 0 -2 0 80 16\ntext 7 0 82 0 50 16 0 2\ntext 8 0 136 0 50 16 0 2\n"
         "anchor 10 -186 0 28 15\n"
         "anim 0 0:1\nanim 0 1:1\nanim 0 2:1\nanim 0 3:1\nend\n";
    return t;
}

void addPoints(mkdisc::Disc& disc) {
    std::string err;
    const auto layout = lytw::layoutsFromText(pointsLayoutText(), &err);
    if (layout.size() != 1) throw std::runtime_error("points layout: " + err);
    disc.add(mkdisc::kCommonText, 0x02C0, packw::packZlib(layout[0]), "sesspoints.bin");
    // Language slot 11, loaded with the display: its title and the window
    // that tells the points the other consoles sent.
    const std::vector<msgw::Block> texts = {{0x0a, {{0xd6, 0, "Points from the other consoles"}, {0xd7, 0, "Session points"}}}};
    for (int language : disc.languages()) {
        const std::string a = mkdisc::textArchiveOf(language);
        if (!a.empty()) disc.add(a, 0x0b, packw::packZlib(msgw::writeMessages(texts)), "msgsesspoints.bin");
    }
}

}  // namespace

MKDISC_CONTENT(points, addPoints);
