// Least forms: the match's text comes with the menu's fonts, so the load is
// done once the loader is idle; the Now-Loading panel is ready at once.
#include "menu/font_msg_load.h"

#include "runtime/file_loader.h"

void mnFontMsgLoadBegin() {}
int mnFontMsgLoadStep() { return fileAllDone() ? 1 : 0; }
int mnNowLoadingPanelReady() { return 1; }
