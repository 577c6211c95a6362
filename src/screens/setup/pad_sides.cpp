// The set-up screens' pad side table: the side select fills it from its
// records; a match straight from the menu has pad 0 alone on the left team.
#include "screens/setup/pad_sides.h"

#include "screens/setup/setup_flow.h"

#include "console/memory.h"

#include <cstring>

// The table is kept with the match set-up.
s8* mstPadSideTable() { return reinterpret_cast<s8*>(mstSetup()->padSide); }

void mstPadSidesClear() { std::memset(mstPadSideTable(), 0, kPadSideCount); }

void mstPadSidesSingleUser() {
    mstPadSidesClear();
    mstPadSideTable()[0] = -1;
}
