// The match loading's font and message text: font 23 and message file 11 of
// the text language, loaded as a menu resource list.
#include "menu/font_msg_load.h"

#include "menu/menu_resources.h"

namespace {
constexpr MnResEntry kList[2] = {
    {MN_RES_FONT, 23, 3, {}},
    {MN_RES_MSGFILE, 11, 3, {}},
};
int gLoading = 0;
}  // namespace

int mnFontMsgLoadBegin() {
    if (gLoading) return 0;
    mnResListStart(kList, 2);
    gLoading = 1;
    return 1;
}

void mnFontMsgLoadForget() { gLoading = 0; }

int mnFontMsgLoadStep() {
    if (!mnResListPoll(kList, 2)) return 0;
    gLoading = 0;
    return 1;
}
