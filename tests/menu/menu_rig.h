// A console with a heap, the 2D queue and the menu toolkit's globals fresh
// for every test.
#pragma once

#include "console/log.h"
#include "gfx2d/render_queue.h"
#include "menu/menu_list.h"
#include "menu/menu_resources.h"
#include "menu/menu_task.h"
#include "menu/pad_events.h"
#include "menu/ui_colour.h"
#include "runtime/settings.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

namespace mnrig {

struct MenuTest : ::testing::Test {
    void SetUp() override {
        rig::bootConsole(0x09000000, 0x09800000);
        sysSettingsResetForTest();
        rqInit();
        mnListPoolReset();
        mnTaskListsForget();
        mnPadEvSlotsForget();
        mnResUsesReset();
        mnFontSetForget();
        mnUiColorReset();
        sysBlock().noFrame = 0;
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        logCapture(false);
        mnFilterNodesTerm();
        rig::haltConsole();
    }
    // The menu system's own start-up of the lists and the pad events.
    static void startPadEvents() {
        mnTaskListsCreate();
        mnPadEvSlotsInit();
        mnPadEvInit();
        mnTaskRunBeginList();   // the pad-event task's init frame
    }
};

}  // namespace mnrig
