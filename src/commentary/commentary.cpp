/*
 * Looks up default name-call numbers in a registered table of six-word rows, or in the context's
 * number bases when none is registered.
 */
#include "commentary/commentary.h"

#include "commentary/context.h"

namespace {

const u16* gWords = nullptr;
u32 gRows = 0;

}  // namespace

void cmtMatchStartStep() {}

void cmtSetDefaultNameCallTable(const u16* words, u32 rows) {
    gWords = words;
    gRows = words ? rows : 0;
}

u16 cmtDefaultNameCall(u32 language, u32 index) {
    if (index > 3) return 0xffff;
    // Language 3 with index 1 reads word 6 * 3 + 2 + 1 = 21.
    if (gWords) return language < gRows ? gWords[6 * language + 2 + index] : 0xffff;
    // Nothing past the table's last row.
    const s32 v = cmtNumberBaseOf(language, 2 + index);
    return v < 0 ? 0xffff : u16(v);
}
