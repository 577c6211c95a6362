// The match's name texts in every language's text archive, file 0x3DA00: the
// 81 officials' names (block 0x3a, entry = the official's index, entry 0 also
// standing for "no official"), the three captions (block 0x0b) and the info
// line (block 0x0a entry 9). Names are invented for the sample disc.
#include "disc.h"
#include "font_writer.h"
#include "packed_writer.h"

#include <string>
#include <vector>

namespace {

constexpr u32 kMatchTextIndex = 0xDA00;

struct Words {
    int language;
    const char* home;
    const char* away;
    const char* ball;
    const char* referee;
};
const Words kWords[] = {
    {3, "Casa", "Ospiti", "Pallone", "Arbitro"},
    {4, "Local", "Visitante", "Balón", "Árbitro"},
    {10, "Casa", "Visitante", "Bola", "Árbitro"},
    {13, "Γηπεδούχοι", "Φιλοξενούμενοι", "Μπάλα", "Διαιτητής"},
};

// Initial and surname from two syllable tables: 81 different invented names.
std::string officialName(u32 i) {
    static const char* const kHeads[9] = {"Var", "Lom", "Ber", "Tos", "Mar", "Cal", "Dor", "Fen", "Gal"};
    static const char* const kTails[9] = {"enti", "arek", "oldi", "ansen", "ito", "ovic", "ueira", "mann", "eau"};
    static const char kInitials[] = "ABCDEFGHJKLMNPRSTV";
    return std::string(1, kInitials[(i * 7) % 18]) + ". " + kHeads[i % 9] + kTails[i / 9];
}

msgw::Block officials() {
    msgw::Block b{0x3a, {}};
    for (u32 i = 0; i < 81; ++i) b.entries.push_back({s16(i), 0, officialName(i)});
    return b;
}

const Words& wordsOf(int language) {
    for (const Words& w : kWords)
        if (w.language == language) return w;
    return kWords[0];
}

void addMatchTexts(mkdisc::Disc& disc) {
    for (int language : disc.languages()) {
        const std::string a = mkdisc::textArchiveOf(language);
        if (a.empty()) continue;
        const Words& w = wordsOf(language);
        const msgw::Block captions{0x0b,
                                   {{0x20, 0, w.away}, {0x21, 0, w.home}, {0x22, 0, w.ball}, {0x2c, 0, w.home},
                                    {0x2d, 0, w.away}}};
        const msgw::Block info{0x0a, {{0x09, 0, w.referee}}};
        disc.add(a, kMatchTextIndex, packw::packZlib(msgw::writeMessages({officials(), captions, info})),
                 "msgmatchtexts.bin");
    }
}

}  // namespace

MKDISC_CONTENT(match_texts, addMatchTexts);
