// The formation screen's layout follows the load's choice: the usual one, or
// the alternate one when asked for or in network play; the board opens on
// whichever is loaded, and the unload forgets the choice.
#include "football/formation_resources.h"
#include "gfx2d/layout.h"
#include "menu_screen_samples.h"
#include "net/online.h"
#include "overlays/formation/formation_board.h"
#include "overlays/select/select_menu_state.h"
#include "runtime/flow_state.h"
#include "screens/setup/menu_state.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

LayoutRes* registerSample(u32 key) {
    if (LayoutRes* l = lytFind(key)) return l;
    const auto bytes = lytw::oneLayout(lytw::formationLayoutText());
    void* block = memAllocAny(u32(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    return lytRegister(key, block, u32(bytes.size()), memGetCurrentHeap());
}

TEST(FormationLayout, TheAlternateLayoutServesTheAskAndNetworkPlay) {
    rig::bootConsole(0x09400000, 0x09C00000);
    lytResetLists();
    struct Case {
        int ask;
        bool network;   // the main menu's network screen in its play state: play kind 0
        u32 layout;
    };
    const Case cases[] = {{0, false, kFormationLayout}, {1, false, kFormationLayoutAlt}, {0, true, kFormationLayoutAlt},
                          {0, false, kFormationLayout}};   // after an alternate load and its unload
    flowSetMode(0, FLOW_MAIN_MENU);
    for (const Case& c : cases) {
        mstSetMenuScreen(c.network ? 12 : 0);
        sloSetMenuState(c.network ? 2 : -1, 0);
        ASSERT_EQ(onlGetPlayKind(), c.network ? 0 : -1);
        SCOPED_TRACE(int(&c - cases));
        // Both on hand (the unload gives back the one it used).
        LayoutRes* usual = registerSample(kFormationLayout);
        LayoutRes* alternate = registerSample(kFormationLayoutAlt);
        ASSERT_NE(usual, nullptr);
        ASSERT_NE(alternate, nullptr);
        mtdFormationResLoad(nullptr, 0, c.ask);
        EXPECT_EQ(mtdFormationResLayout(), c.layout) << c.ask << " " << c.network;
        mtdFormationResLoad(nullptr, 0, c.ask ^ 1);   // shown: the second load changes nothing
        EXPECT_EQ(mtdFormationResLayout(), c.layout);
        ASSERT_EQ(fmoBoardOpen(), 1);
        EXPECT_EQ((c.layout == kFormationLayout ? usual : alternate)->instCount, 12) << "the board and eleven marks";
        EXPECT_EQ((c.layout == kFormationLayout ? alternate : usual)->instCount, 0);
        fmoBoardClose();
        mtdFormationResUnload();
        EXPECT_EQ(mtdFormationResLayout(), 0u);
        EXPECT_EQ(lytFind(c.layout), nullptr) << "the layout used is unloaded";
        EXPECT_NE(lytFind(c.layout ^ kFormationLayout ^ kFormationLayoutAlt), nullptr) << "the other one is left";
        EXPECT_EQ(fmoBoardOpen(), 0) << "no layout loaded, no board";
    }
    mstSetMenuScreen(0);
    sloSetMenuState(-1, 0);
    lytResetLists();
    rig::haltConsole();
}

}  // namespace
