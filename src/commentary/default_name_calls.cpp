// The commentary's table of default name-call numbers, as the database's
// alias lookup reads it. Least form until the commentary loads its own table:
// whoever holds the table registers it here.
#include "commentary/commentary.h"

namespace {

const u16* gWords = nullptr;
u32 gRows = 0;

}  // namespace

void cmtSetDefaultNameCallTable(const u16* words, u32 rows) {
    gWords = words;
    gRows = words ? rows : 0;
}

u16 cmtDefaultNameCall(u32 language, u32 index) {
    // Six words a language row; nothing past the last row or the row's end.
    if (!gWords || language >= gRows || index > 3) return 0xffff;
    return gWords[6 * language + 2 + index];
}
