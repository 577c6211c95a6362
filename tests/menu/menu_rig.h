// A console with a heap, the 2D queue and the menu toolkit's globals fresh
// for every test.
#pragma once

#include "console/log.h"
#include "gfx2d/font.h"
#include "gfx2d/text_rig.h"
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
    // A 480 x 272 screen and the window font, for message windows with texts.
    static bool startWindowTexts() {
        sysBlock().screenWidth = 480;
        sysBlock().screenHeight = 272;
        mnTaskListsCreate();
        return startMenuFont();
    }
    // The window font behind the menu font set's aliases.
    static bool startMenuFont() {
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        if (!textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 10, 16))) return false;
        mnFontSetApply(0, 1);
        return true;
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
