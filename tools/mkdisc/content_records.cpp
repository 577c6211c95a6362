// The user record's texts in every language's text archive, file of slot
// 0x1c: the achievement names (block 0x28b) that the notice window shows, and
// the point-award popup's captions and titles (block 0x2d).
#include "disc.h"
#include "font_writer.h"
#include "packed_writer.h"

#include <string>
#include <vector>

namespace {

// Message entries of the 108 achievements, in achievement order.
constexpr s16 kAchievementEntries[108] = {
    2,  3,  4,  5,  7,  8,  9,  10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,  27,  28,  29,  30,  31,
    32, 33, 35, 36, 37, 38, 39, 40, 41, 42, 43, 45, 46, 48, 49, 51, 52, 53, 54, 55, 56, 57,  58,  59,  60,  61,  62,
    63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 84, 85,  86,  87,  87,  87,  87,
    87, 87, 87, 87, 87, 87, 87, 87, 88, 89, 99, 100, 91, 101, 102, 103, 104, 105, 106, 107, 92, 93, 94, 95, 96, 97, 98};

// The argument is the achievement's index, not its message entry: index 101 gets "Ten wins in a
// row", which achievements() files under entry 92.
std::string achievementText(u32 n) {
    switch (n) {
    case 0: return "First match played";
    case 1: return "First win";
    case 2: return "A clean sheet";
    case 3: return "Three goals in a match";
    // The %s is stored in the message as it stands; nothing here fills it in.
    case 35: case 55: case 56: case 73: return "Champions of the %s";
    case 77: return "Won the %s";   // 77-88 share one text
    case 101: return "Ten wins in a row";
    case 102: return "One hundred wins";
    case 103: return "One hundred matches played";
    case 104: return "One hundred goals scored";
    case 105: return "One hundred goals from open play";
    // Numbered from one, so index 4 reads "Achievement 5" although its message entry is 7.
    default: return "Achievement " + std::to_string(n + 1);
    }
}

// Walks the table in achievement order, so the entry ids do not simply ascend: 89 is followed by
// 99, 100 and then 91.
msgw::Block achievements() {
    msgw::Block b{0x28b, {}};
    for (u32 n = 0; n < 108; ++n) {
        bool seen = false;
        for (const auto& e : b.entries) seen = seen || e.id == kAchievementEntries[n];
        // The first achievement to use an entry supplies its text. Index 77 puts "Won the %s" in
        // entry 87; 78-88 find it taken and their default texts are dropped, so 108 achievements
        // give 97 entries.
        if (!seen) b.entries.push_back({kAchievementEntries[n], 0, achievementText(n)});
    }
    return b;
}

msgw::Block popup() {
    return {0x2d,
            {{0x02, 0, "points"},
             {0x16, 0, "Total"},
             {0x44, 0, "Winner:"},
             {0x17, 0, "Cup winner"},
             {0x1a, 0, "League winner"},
             {0x23, 0, "Continental champion"},
             {0x24, 0, "Trophy won"},
             {0x38, 0, "Season champion"},
             {0x3a, 0, "Super cup"},
             {0x70, 0, "Career honour"},
             {0x71, 0, "Career legend"},
             {0x72, 0, "Double winner"},
             {0x86, 0, "Career event won"},
             {0x87, 0, "Career event: runners-up"}}};
}

// Each language with a text archive gets the same English texts, both blocks packed together in
// one file.
void addRecords(mkdisc::Disc& disc) {
    for (int language : disc.languages()) {
        const std::string a = mkdisc::textArchiveOf(language);
        // A language without a text archive is passed over, so no file is added under an empty
        // archive name.
        if (a.empty()) continue;
        disc.add(a, 0x1c, packw::packZlib(msgw::writeMessages({achievements(), popup()})), "msgrecords.bin");
    }
}

}  // namespace

MKDISC_CONTENT(records, addRecords);
