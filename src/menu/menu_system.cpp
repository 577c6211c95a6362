#include "menu/menu_system.h"

#include "football/name_text_lists.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_object.h"
#include "menu/button_guide.h"
#include "menu/emblem_cache.h"
#include "menu/easy_help.h"
#include "menu/font_msg_load.h"
#include "menu/header.h"
#include "menu/help_window.h"
#include "menu/layout_fade.h"
#include "menu/menu_links.h"
#include "menu/menu_resources.h"
#include "menu/mode_support.h"
#include "menu/now_loading.h"
#include "menu/pad_events.h"
#include "menu/sample_menu.h"
#include "menu/jukebox_log.h"
#include "menu/screen_transition.h"
#include "menu/status_icon.h"
#include "menu/ui_colour.h"
#include "runtime/task.h"

// Start-up runs once per program over freshly made heaps: nothing the toolkit
// held before (a run of the program earlier in the same process) is still there.
static void forgetEarlierRun() {
    mnListPoolReset();
    mnTaskListsForget();
    mnPadEvSlotsForget();
    mnFilterNodesForget();
    mnResUsesReset();
    mnFontSetForget();
    mnSampleMenuForget();
    mnHeaderForget();
    mnEasyHelpForget();
    mnBtnGuideForget();
    mnScrollHelpForget();
    mnFadeForget();
    mnStatIconForget();
    mnJukeLogForget();
    mnTransForget();
    mnNowLoadingForget();
    mnFontMsgLoadForget();
    ntxListsForget();
    mnModeSupportForget();
    mnTeamImgCacheForget();
}

void mnSysInit() {
    forgetEarlierRun();
    const f32 spacing[2] = {1.0f, 0.0f};
    txtSetDefaultSpacing(spacing);
    mnTaskListsCreate();
    tskAdd(mnTaskRunHookList, 5);
    mnPadEvSlotsInit();
    mnPadEvInit();
    mnLinkLayoutTextPalette(kUiPaletteSize, mnUiColorPalette());
}

void mnSysTerm() {
    mnPartsTerm();
    int n = 0;
    const MnResEntry* common = mnResCommonList(&n);
    mnResListRelease(common, n);
    const MnResEntry* boot = mnResBootList(&n);
    mnResListRelease(boot, n);
    // At program end every message table goes, whoever loaded it: a table left
    // behind would outlive the heaps it lives in.
    msgUnloadAll();
    mnPadEvQuit();
}
