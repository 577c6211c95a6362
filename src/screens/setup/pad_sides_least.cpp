// Least form of the set-up screens' pad side table: the controller screens
// fill it; until then a menu match has pad 0 alone on the left team.
#include "screens/setup/pad_sides.h"

#include "console/memory.h"

#include <cstring>

s8* mstPadSideTable() {
    static s8* table = static_cast<s8*>(mem::staticAlloc(kPadSideCount));
    return table;
}

void mstPadSidesClear() { std::memset(mstPadSideTable(), 0, kPadSideCount); }

void mstPadSidesSingleUser() {
    mstPadSidesClear();
    mstPadSideTable()[0] = -1;
}
