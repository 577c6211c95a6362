// Every archive the start-up binds, each with a first member, so the disc binds
// and loads even before the other content kinds fill it.
#include "disc.h"

#include "packed_writer.h"

#include <string>

namespace {

std::vector<u8> note(const std::string& archive) {
    std::string text;
    for (int i = 0; i < 64; ++i)
        text += "Sample data for " + archive + ": this member stands in until its content is made. Line " +
                std::to_string(i) + ".\n";
    std::vector<u8> bytes(text.begin(), text.end());
    return packw::packStored(bytes);
}

void addBase(mkdisc::Disc& disc) {
    for (u32 category = 0; category <= 4; ++category)
        for (const std::string& a : disc.archivesOf(category)) disc.placeholder(a, 0, note(a), "readme.bin");
}

}  // namespace

MKDISC_CONTENT(base, addBase);
