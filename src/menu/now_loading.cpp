#include "menu/now_loading.h"

#include "gfx3d/fade.h"

namespace { int gShown = 0; }
int mnNowLoadingOpen(int) {
    gShown = 1;
    return 1;
}
int mnNowLoadingClose(int) {
    gShown = 0;
    return fadeIsPictureClear();
}
int mnNowLoadingGetStat() { return gShown ? 0 : 1; }
int mnNowLoadingIsActive() { return gShown; }
int mnNowLoadingIsShown() { return gShown; }

void mnNowloadingMainInit() {}
void mnNowLoadingTerm() { gShown = 0; }
