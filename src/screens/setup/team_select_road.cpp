#include "screens/setup/team_select_road.h"

#include "console/log.h"
#include "football/squads.h"
#include "football/teams.h"
#include "gfx2d/layout.h"
#include "menu/menu_resources.h"
#include "menu/sample_menu.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_language.h"
#include "gfx2d/text_object.h"
#include "match/match_users.h"
#include "menu/now_loading.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "screens/setup/kit_choice.h"
#include "screens/setup/main_menu.h"
#include "screens/setup/runners.h"
#include "screens/setup/setup_flow.h"
#include "screens/setup/setup_services.h"
#include "screens/setup/side_select.h"
#include "screens/setup/team_select.h"

namespace {

constexpr u32 kTeamLayout = kTsLayout;
constexpr int kFont = 38;
constexpr int kTextSlot = 27;

struct Road {
    int on;
    int step;           // 0 idle, 1 home, 2 away, 3 side select, 4 handed over
    int chosen;         // the side select chose the match users
    MnTsWork* ts;
    u32 team[2];
    u32 lastTeam;
    TextObj* names[2];
    int textsLoaded;
    int full;           // the road through the pre-match screen (exit request 13)
};
Road gRoad{};

void dropNames() {
    for (TextObj*& t : gRoad.names)
        if (t) txtFree(t), t = nullptr;
}

void openTeamSelect(int side) {
    const f32 rect[3] = {0, 0, 500};
    gRoad.ts = Mn_Ts_Init(2, 0, rect);
    if (!gRoad.ts) return;
    Mn_Ts_FillCategories(gRoad.ts, 0, 0, 1);
    Mn_Ts_ClearPad(0);
    if (side == 1) Mn_Ts_MarkTeam(gRoad.ts, gRoad.team[0], 2);   // the home team is taken
    gRoad.lastTeam = 0xffffffffu;
    logf("team select: %s team, %s", side ? "away" : "home", gRoad.ts->pane ? "team pane" : "category pane");
}

void closeTeamSelect() {
    if (gRoad.ts) Mn_Ts_Delete(gRoad.ts);
    gRoad.ts = nullptr;
}

void dropTexts() {
    if (gRoad.textsLoaded) msgUnload(langFileId(kTextSlot));
    gRoad.textsLoaded = 0;
}

void end(const char* why) {
    closeTeamSelect();
    dropNames();
    dropTexts();
    gRoad.step = 0;
    logf("team select: back to the menu (%s)", why);
}

void openSideSelect() {
    cselWork()->step = 0;
    // The screen names each pad's team by its side.
    mstSetup()->teamId[0] = u16(gRoad.team[0]);
    mstSetup()->teamId[1] = u16(gRoad.team[1]);
    for (int s = 0; s < 2; ++s) {
        const f32 pos[3] = {s ? 60.0f : -190.0f, -101, 300};   // under the header, over the rows
        const char* n = dbTeamName(TeamId(gRoad.team[s]), 0, 0);
        gRoad.names[s] = txtNewAuto(kFont, pos, n ? n : "");
    }
    logf("side select: %s (left) v %s (right)", dbTeamName(TeamId(gRoad.team[0]), 0, 0), dbTeamName(TeamId(gRoad.team[1]), 0, 0));
}

void startMatch() {
    if (gRoad.full) gwbReset();   // the match's game work, keeping the mode and the set-up
    MatchSetup* s = mstSetup();
    s->teamId[0] = u16(gRoad.team[0]);
    s->teamId[1] = u16(gRoad.team[1]);
    gwbSetGameMode(GAME_MODE_EXHIBITION);
    s->matchCondition[0] = s->matchCondition[1] = 1;
    kitChooseOutfieldKits();
    mstSetUpModeMatch(s->teamId[0], s->teamId[1]);
    gRoad.chosen = 1;
    logf("setup: match chosen: %s v %s", dbTeamName(TeamId(s->teamId[0]), 0, 0), dbTeamName(TeamId(s->teamId[1]), 0, 0));
    if (gRoad.full) {
        mstMatchUsersAfterReset();
        gwbGet()->run.controlMode = 1;   // a human on side 0
        mstMenuExitSet(MST_EXIT_START_MATCH);
        return;
    }
    mnNowLoadingOpen(0);
    flowSetMode(0, FLOW_MATCH_PREP);
}

int teamStep(int side) {
    if (!gRoad.ts) {
        end("no team select");
        return 1;
    }
    const int r = Mn_Ts_PadStep(gRoad.ts);
    const u32 under = Mn_Ts_GetSlotTeam(gRoad.ts);
    if (under != gRoad.lastTeam) {
        gRoad.lastTeam = under;
        logf("team select: cursor on slot %d of category %d (%s)", gRoad.ts->cursor[0].slot, gRoad.ts->cursor[0].category,
             under == Mn_Ts_EmptyTeam() ? "-" : dbTeamName(TeamId(under), 0, 0));
    }
    if (r == 3) {
        end("left");
        return 1;
    }
    if (r != 2) return 1;
    if (dbSquadPlayerId(TeamId(under), 0, 0) == 0) {
        // A team without players cannot play: give it back.
        Mn_Ts_MarkTeam(gRoad.ts, under, 0);
        logf("team select: %s has no squad", dbTeamName(TeamId(under), 0, 0));
        return 1;
    }
    gRoad.team[side] = under;
    logf("team select: %s team %u decided (%s)", side ? "away" : "home", under, dbTeamName(TeamId(under), 0, 0));
    closeTeamSelect();
    if (side == 0) {
        openTeamSelect(1);
        gRoad.step = 2;
        return 1;
    } else {
        // The side select's runner brings the texts back with its own files.
        dropTexts();
        openSideSelect();
        gRoad.step = 3;
    }
    return 1;
}

}  // namespace

void mstSelectRoadSetOn(int on) { gRoad.on = on ? 1 : 0; }
int mstSelectRoadOn() { return gRoad.on; }
int mstSelectRoadStep() { return gRoad.step; }

int mstSelectRoadBegin(int full) {
    if (!gRoad.on || gRoad.step != 0) return 0;
    gRoad.chosen = 0;
    gRoad.full = full ? 1 : 0;
    if (!lytFind(kTeamLayout)) {
        const LayoutHeaps h{1, 1};
        lytLoad(kTeamLayout, &h);
    }
    // The screens' texts: category names, name lines, the side select's help.
    if (!msgFindTable(langFileId(kTextSlot))) {
        static constexpr s32 kHeaps[2] = {1, 1};
        msgLoad(langFileId(kTextSlot), kHeaps);
        gRoad.textsLoaded = 1;
    }
    gRoad.step = 1;
    gRoad.ts = nullptr;
    return 1;
}

int mstSelectRoadFrame() {
    switch (gRoad.step) {
    case 0:
    case 4: return 0;
    case 1:
        if (!gRoad.ts) {
            // A match chosen before the menu was up: the menu's fonts and parts come first.
            if (sysBootFinish() != 1 || mnFontSetSwitch(0) != 1 || !mnSampleMenuPrepare() || !fileAllDone()) return 1;
            openTeamSelect(0);
            return 1;
        }
        return teamStep(0);
    case 2: return teamStep(1);
    case 3: {
        // The side select runs through its runner: the cover, its own files
        // (texture, texts, layout) and the scene toolkit, and back.
        if (!mstSideSelectRunner()) return 1;
        // The screen's guide goes with it, as the menu's data unload takes it
        // before the match: its frames use the menu's textures.
        mstGuidePreset(40);
        const int r = cselWork()->result;
        dropNames();
        if (r != 2) {
            end("side select cancelled");
            return 1;
        }
        for (int i = 0; i < kCselUsers; ++i)
            if (cselUser(i)->side) logf("side select: pad %d side %d, level %d", i, cselUser(i)->side, cselUser(i)->level);
        gRoad.step = 4;
        dropTexts();
        startMatch();
        gRoad.step = 0;
        return 1;
    }
    }
    return 0;
}

void mstMatchUsersAfterReset() {
    if (!gRoad.chosen) {
        mchSetupDefaultUsers();
        return;
    }
    gRoad.chosen = 0;
    cselBuildMatchUsers(cselUsers());
    logf("setup: the match users come from the side select");
}
